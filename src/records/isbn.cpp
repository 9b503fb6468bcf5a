#include "records/isbn.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

bool allDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QString compactIsbn(const QString &value)
{
    QString compact;
    compact.reserve(value.size());
    for (const QChar c : value) {
        // Hyphens of every width a scanner or a pasted text brings, blanks
        // of both widths.
        if (c == u'-' || c == u'\u2010' || c == u'\u2011' || c == u'\u2012' || c == u'\u2013'
            || c == u'\uFF0D' || c.isSpace())
            continue;
        compact += c == u'x' ? QChar(u'X') : c;
    }
    return compact;
}

QChar isbn10CheckDigit(QStringView firstNine)
{
    if (firstNine.size() != 9 || !allDigits(firstNine))
        return {};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * (firstNine[i].unicode() - u'0');
    const int digit = (11 - sum % 11) % 11;
    return digit == 10 ? QChar(u'X') : QChar(u'0' + digit);
}

QChar isbn13CheckDigit(QStringView firstTwelve)
{
    if (firstTwelve.size() != 12 || !allDigits(firstTwelve))
        return {};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 ? 3 : 1) * (firstTwelve[i].unicode() - u'0');
    return QChar(u'0' + (10 - sum % 10) % 10);
}

IsbnCheck checkIsbn(const QString &value)
{
    const QString compact = compactIsbn(value);
    IsbnCheck check;
    check.stored = value;
    if (compact.size() == 10 && allDigits(QStringView(compact).first(9))
        && (compact[9] == u'X' || allDigits(QStringView(compact).last(1)))) {
        check.kind = IsbnKind::Isbn10;
        check.checkDigitRight = isbn10CheckDigit(QStringView(compact).first(9)) == compact[9];
    } else if (compact.size() == 13 && allDigits(compact)
               && (compact.startsWith(u"978"_s) || compact.startsWith(u"979"_s))) {
        check.kind = IsbnKind::Isbn13;
        check.checkDigitRight = isbn13CheckDigit(QStringView(compact).first(12)) == compact[12];
    } else {
        return check;
    }
    check.stored = compact;
    return check;
}

QString isbn10To13(const QString &isbn10)
{
    const IsbnCheck check = checkIsbn(isbn10);
    if (check.kind != IsbnKind::Isbn10)
        return {};
    const QString twelve = u"978"_s + QStringView(check.stored).first(9);
    return twelve + isbn13CheckDigit(twelve);
}

QString isbn13To10(const QString &isbn13)
{
    const IsbnCheck check = checkIsbn(isbn13);
    if (check.kind != IsbnKind::Isbn13 || !check.stored.startsWith(u"978"_s))
        return {};
    const QStringView nine = QStringView(check.stored).sliced(3, 9);
    return nine.toString() + isbn10CheckDigit(nine);
}

QStringList barcodeSearchForms(const QString &value)
{
    QStringList forms{value};
    const IsbnCheck check = checkIsbn(value);
    if (check.kind == IsbnKind::NotIsbn)
        return forms;
    const auto add = [&forms](const QString &form) {
        if (!form.isEmpty() && !forms.contains(form))
            forms << form;
    };
    add(check.stored);
    add(check.kind == IsbnKind::Isbn10 ? isbn10To13(check.stored) : isbn13To10(check.stored));
    return forms;
}

QString badIsbnMessage(const QString &isbn)
{
    return u"条形码 "_s + isbn + u" 是 ISBN，但校验位不对（请核对是否输错）"_s;
}

} // namespace songtao

namespace songtao {
namespace {

// One registrant range of a group: the first digits after the group
// (seven read), and the registrant's length for them.
struct RegistrantRange
{
    int from;
    int to;
    int length;
};

// The published ranges of the groups known here (978 prefix).
const RegistrantRange *rangesOf(QChar group, qsizetype &count)
{
    static constexpr RegistrantRange kGroup0[] = {
        {0, 1999999, 2},       {2000000, 6999999, 3}, {7000000, 8499999, 4},
        {8500000, 8999999, 5}, {9000000, 9499999, 6}, {9500000, 9999999, 7},
    };
    static constexpr RegistrantRange kGroup1[] = {
        {0, 999999, 2},        {1000000, 3999999, 3}, {4000000, 5499999, 4},
        {5500000, 8697999, 5}, {8698000, 9989999, 6}, {9990000, 9999999, 7},
    };
    static constexpr RegistrantRange kGroup7[] = {
        {0, 999999, 2},        {1000000, 4999999, 3}, {5000000, 7999999, 4},
        {8000000, 8999999, 5}, {9000000, 9999999, 6},
    };
    if (group == u'0') {
        count = std::size(kGroup0);
        return kGroup0;
    }
    if (group == u'1') {
        count = std::size(kGroup1);
        return kGroup1;
    }
    if (group == u'7') {
        count = std::size(kGroup7);
        return kGroup7;
    }
    count = 0;
    return nullptr;
}

} // namespace

QString hyphenatedIsbn(const QString &isbn)
{
    const IsbnCheck check = checkIsbn(isbn);
    if (check.kind == IsbnKind::NotIsbn)
        return {};
    const QString thirteen = check.kind == IsbnKind::Isbn13 ? check.stored : isbn10To13(isbn);
    if (!thirteen.startsWith(u"978"_s))
        return {};
    // Group, registrant, publication and check digit of the 978 form.
    const QChar group = thirteen.at(3);
    qsizetype count = 0;
    const RegistrantRange *ranges = rangesOf(group, count);
    const int seven = QStringView(thirteen).sliced(4, 7).toInt();
    int length = 0;
    for (qsizetype i = 0; i < count; ++i)
        if (seven >= ranges[i].from && seven <= ranges[i].to)
            length = ranges[i].length;
    if (length == 0)
        return {};
    const QString registrant = thirteen.sliced(4, length);
    const QString publication = thirteen.sliced(4 + length, 8 - length);
    const QString rest = group + u'-' + registrant + u'-' + publication + u'-';
    const QString hyphenated = rest + check.stored.back();
    return check.kind == IsbnKind::Isbn13 ? u"978-"_s + hyphenated : hyphenated;
}

QStringList isbnQueryForms(const QString &isbn)
{
    const IsbnCheck check = checkIsbn(isbn);
    if (check.kind == IsbnKind::NotIsbn)
        return {};
    QStringList forms;
    const auto add = [&forms](const QString &form) {
        if (!form.isEmpty() && !forms.contains(form))
            forms << form;
    };
    const QString other =
        check.kind == IsbnKind::Isbn10 ? isbn10To13(check.stored) : isbn13To10(check.stored);
    add(check.stored);
    add(other);
    add(hyphenatedIsbn(check.stored));
    add(hyphenatedIsbn(other));
    return forms;
}

} // namespace songtao
