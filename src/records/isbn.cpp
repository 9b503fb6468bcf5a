/*
 * Recognises ISBN-10 and ISBN-13 barcodes and derives the other forms they may be searched or
 * queried under. compactIsbn strips separators, checkIsbn classifies the compact text by length
 * and digits and checks it with the two check-digit functions, and the conversions reuse
 * checkIsbn. barcodeSearchForms and isbnQueryForms gather distinct, non-empty forms in a fixed
 * order.
 */
#include "records/isbn.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Empty text counts as all digits. Callers here pass fixed lengths only.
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
        // Every lowercase x becomes X wherever it stands, so checkIsbn compares the tenth
        // character with X alone.
        compact += c == u'x' ? QChar(u'X') : c;
    }
    return compact;
}

// Weights run 10 down to 2. For 030640615 the sum is 130, 130 % 11 = 9 and 11 - 9 = 2, giving
// 0306406152. The outer % 11 turns a remainder of 0 into digit 0 rather than 11.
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

// Weights alternate 1 and 3. For 978030640615 the sum is 93, and (10 - 3) % 10 = 7, giving
// 9780306406157.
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
    // X is allowed only as the tenth character.
    if (compact.size() == 10 && allDigits(QStringView(compact).first(9))
        && (compact[9] == u'X' || allDigits(QStringView(compact).last(1)))) {
        check.kind = IsbnKind::Isbn10;
        check.checkDigitRight = isbn10CheckDigit(QStringView(compact).first(9)) == compact[9];
    } else if (compact.size() == 13 && allDigits(compact)
               && (compact.startsWith(u"978"_s) || compact.startsWith(u"979"_s))) {
        check.kind = IsbnKind::Isbn13;
        check.checkDigitRight = isbn13CheckDigit(QStringView(compact).first(12)) == compact[12];
    } else {
        // A non-ISBN keeps `stored` as given, blanks and hyphens included. An ISBN stores the
        // compact form, whether or not its check digit is right.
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
    // The ISBN-10's old check digit is dropped and a new one is computed for the 978 prefix.
    const QString twelve = u"978"_s + QStringView(check.stored).first(9);
    return twelve + isbn13CheckDigit(twelve);
}

QString isbn13To10(const QString &isbn13)
{
    const IsbnCheck check = checkIsbn(isbn13);
    // A 979 ISBN-13 has no ten-character form.
    if (check.kind != IsbnKind::Isbn13 || !check.stored.startsWith(u"978"_s))
        return {};
    const QStringView nine = QStringView(check.stored).sliced(3, 9);
    return nine.toString() + isbn10CheckDigit(nine);
}

QStringList barcodeSearchForms(const QString &value)
{
    // The typed value always comes first. An empty other form, such as for 979, is skipped by
    // `add`.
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

// Order is compact, other form, then their hyphenated forms. hyphenatedIsbn's empty results are
// skipped.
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
