#pragma once

#include <QString>
#include <QStringList>

namespace songtao {

// What a typed or imported barcode is, once hyphens and blanks are
// removed: an ISBN (ten characters [0-9]{9}[0-9X], or thirteen digits
// starting 978 or 979) with a right or a wrong check digit, or a library's
// own barcode (0012345), which is stored as it was given.
enum class IsbnKind { NotIsbn, Isbn10, Isbn13 };

struct IsbnCheck
{
    IsbnKind kind = IsbnKind::NotIsbn;
    bool checkDigitRight = false; // only for an ISBN
    QString stored; // what to store: the ISBN without separators, else the value as given

    bool isBadIsbn() const { return kind != IsbnKind::NotIsbn && !checkDigitRight; }
};

// The value without hyphens and blanks (half- and full-width), a final
// "x" made "X": the form every rule below reads.
QString compactIsbn(const QString &value);

IsbnCheck checkIsbn(const QString &value);

// The check digit an ISBN's first nine (ISBN-10) or twelve (ISBN-13)
// digits call for: '0'-'9' or 'X'. Empty for anything else.
QChar isbn10CheckDigit(QStringView firstNine);
QChar isbn13CheckDigit(QStringView firstTwelve);

// The same book's other form: an ISBN-10 as 978… with its check digit, and
// a 978 ISBN-13 as its ISBN-10 (979 has none). Empty when there is none.
QString isbn10To13(const QString &isbn10);
QString isbn13To10(const QString &isbn13);

// The barcodes a barcode search matches: the value as typed and, for an
// ISBN, its compact form and its other form (old books carry the ISBN-10
// that a scanner reads as 978…).
QStringList barcodeSearchForms(const QString &value);

// What the librarian is told of a wrong check digit, naming the ISBN.
QString badIsbnMessage(const QString &isbn);

} // namespace songtao

namespace songtao {

// The ISBN (either form, compact or not) with its hyphens where they are
// printed: "978-7-5327-4862-4", "7-5327-4862-6". By the registrant
// ranges ISBN International publishes (records/isbnranges.cpp); empty where
// the range is not yet given to anyone, and for anything that is no ISBN.
QString hyphenatedIsbn(const QString &isbn);

// The forms a catalogue server may hold an ISBN in: both forms compact and,
// where known, hyphenated (a server indexing the printed text matches only
// those). Empty for anything that is no ISBN.
QStringList isbnQueryForms(const QString &isbn);

} // namespace songtao
