#include "common/classorder.h"

#include <QStringView>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kGraduated = u"毕业"_s;
const QString kChineseDigits = u"〇一二三四五六七八九"_s;
const QChar kTen = u'十';

struct YearSeries
{
    QString prefix; // before the year's numeral
    QString after; // after it
    QString numerals; // the years of the series in order
    int firstYear; // the school year of its first numeral
};

// The names the new school year knows how to move on, as school years.
// "初中" stands before "初", so that 初中一年级 is read whole.
const std::array<YearSeries, 5> kSeries = {{
    {{}, u"年级"_s, u"一二三四五六七八九"_s, 1},
    {u"初中"_s, u"年级"_s, u"一二三"_s, 7},
    {u"初"_s, {}, u"一二三"_s, 7},
    {u"高中"_s, u"年级"_s, u"一二三"_s, 10},
    {u"高"_s, {}, u"一二三"_s, 10},
}};

enum Group { Year, OtherName, Graduated, Blank };

struct ClassKey
{
    Group group = OtherName;
    int year = 0;
    quint64 number = 0; // of the class within its year: the first number after it
    QStringView rest; // compared after the year and the number
};

qsizetype numberAt(QStringView text, quint64 &value);

// The first number of `text`, whether written 1班, (1)班 or 一班; 0 for none.
quint64 firstNumber(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        quint64 value = 0;
        if (numberAt(text.sliced(i), value) > 0)
            return value;
    }
    return 0;
}

ClassKey keyOf(const QString &className)
{
    const QStringView name = QStringView(className).trimmed();
    if (name.isEmpty())
        return {Blank, 0, 0, {}};
    if (name == kGraduated)
        return {Graduated, 0, 0, {}};
    for (const YearSeries &series : kSeries) {
        if (!name.startsWith(series.prefix) || name.size() <= series.prefix.size())
            continue;
        const qsizetype at = series.prefix.size();
        const qsizetype year = series.numerals.indexOf(name.at(at));
        if (year < 0 || !name.sliced(at + 1).startsWith(series.after))
            continue;
        const QStringView rest = name.sliced(at + 1 + series.after.size());
        return {Year, series.firstYear + int(year), firstNumber(rest), rest};
    }
    return {OtherName, 0, 0, name};
}

bool isChineseNumeral(QChar c)
{
    return c == kTen || kChineseDigits.contains(c);
}

// The length of the number at the start of `text` (a run of digits of any
// script, or of Chinese numerals), and its value; 0 when none starts there.
qsizetype numberAt(QStringView text, quint64 &value)
{
    value = 0;
    if (text.isEmpty())
        return 0;
    qsizetype length = 0;
    if (text.front().isDigit()) {
        while (length < text.size() && text.at(length).isDigit()) {
            // Past 18 digits the value would overflow: no class has such a
            // number, and the texts still decide between them.
            if (length < 18)
                value = value * 10 + quint64(text.at(length).digitValue());
            ++length;
        }
        return length;
    }
    // 十二 is 12, 二十 is 20, 二十三 is 23; 一〇 (without 十) is 10.
    quint64 tens = 0;
    bool sawTen = false;
    while (length < text.size() && isChineseNumeral(text.at(length)) && length < 18) {
        const QChar c = text.at(length);
        if (c == kTen) {
            if (sawTen)
                break;
            sawTen = true;
            tens = (value == 0 ? 1 : value) * 10;
            value = 0;
        } else {
            value = value * 10 + quint64(kChineseDigits.indexOf(c));
        }
        ++length;
    }
    value += tens;
    return length;
}

// Texts with the numbers in them compared by their values.
int compareNaturally(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        quint64 x = 0;
        quint64 y = 0;
        const qsizetype xLength = numberAt(a.sliced(i), x);
        const qsizetype yLength = numberAt(b.sliced(j), y);
        if (xLength > 0 && yLength > 0) {
            if (x != y)
                return x < y ? -1 : 1;
            i += xLength;
            j += yLength;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

int compareClasses(const QString &a, const QString &b)
{
    const ClassKey x = keyOf(a);
    const ClassKey y = keyOf(b);
    if (x.group != y.group)
        return x.group < y.group ? -1 : 1;
    if (x.year != y.year)
        return x.year < y.year ? -1 : 1;
    if (x.number != y.number)
        return x.number < y.number ? -1 : 1;
    if (const int byRest = compareNaturally(x.rest, y.rest))
        return byRest;
    // Texts that read alike ("1班" and "01班", a blank at an end) still
    // keep one order.
    return a.compare(b);
}

void sortClasses(QStringList &classes)
{
    std::sort(classes.begin(), classes.end(), classBefore);
}

} // namespace songtao
