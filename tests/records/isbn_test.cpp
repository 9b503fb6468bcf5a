// ISBN rules: which barcodes are ISBNs, their check digits, and the two
// forms of one book.
#include "records/isbn.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

TEST(Isbn, BarcodesAreToldApartAndCheckedAsATable)
{
    // For ISBNs, hyphens, spaces and full-width hyphens are dropped and a lower-case x is raised,
    // even when the check digit is wrong; other barcodes, full-width digits, a 977 prefix or 14
    // digits are kept exactly as typed. Worked check for 0306406152: weights 10 down to 2 give
    // 130, plus the last digit 2 makes 132, a multiple of 11.
    const struct
    {
        QString typed;
        IsbnKind kind;
        bool right;
        QString stored;
    } cases[] = {
        {u"9787532748624"_s, IsbnKind::Isbn13, true, u"9787532748624"_s},
        {u"978-7-5327-4862-4"_s, IsbnKind::Isbn13, true, u"9787532748624"_s},
        {u"978 7 5327 4862 4"_s, IsbnKind::Isbn13, true, u"9787532748624"_s},
        {u"978－7－5327－4862－4"_s, IsbnKind::Isbn13, true, u"9787532748624"_s}, // full width
        {u"9787532748625"_s, IsbnKind::Isbn13, false, u"9787532748625"_s},
        {u"9791000000008"_s, IsbnKind::Isbn13, true, u"9791000000008"_s},
        {u"7-02-000220-X"_s, IsbnKind::Isbn10, true, u"702000220X"_s},
        {u"702000220x"_s, IsbnKind::Isbn10, true, u"702000220X"_s},
        {u"7020002201"_s, IsbnKind::Isbn10, false, u"7020002201"_s},
        {u"0306406152"_s, IsbnKind::Isbn10, true, u"0306406152"_s},
        {u"1010000002"_s, IsbnKind::Isbn10, false, u"1010000002"_s},
        // A library's own barcodes stay exactly as given.
        {u"0012345"_s, IsbnKind::NotIsbn, false, u"0012345"_s},
        {u"00-12345"_s, IsbnKind::NotIsbn, false, u"00-12345"_s},
        {u"9771234567003"_s, IsbnKind::NotIsbn, false, u"9771234567003"_s}, // an ISSN's EAN
        {u"X020002201"_s, IsbnKind::NotIsbn, false, u"X020002201"_s},
        {u"97875327486245"_s, IsbnKind::NotIsbn, false, u"97875327486245"_s},
        {u"９７８７５３２７４８６２４"_s, IsbnKind::NotIsbn, false,
         u"９７８７５３２７４８６２４"_s},
        {u""_s, IsbnKind::NotIsbn, false, u""_s},
    };
    for (const auto &c : cases) {
        const IsbnCheck check = checkIsbn(c.typed);
        EXPECT_EQ(check.kind, c.kind) << c.typed.toStdString();
        EXPECT_EQ(check.checkDigitRight, c.right) << c.typed.toStdString();
        EXPECT_EQ(check.stored, c.stored) << c.typed.toStdString();
        // isBadIsbn holds just for an ISBN of either length with a wrong check digit.
        EXPECT_EQ(check.isBadIsbn(), c.kind != IsbnKind::NotIsbn && !c.right);
    }
}

TEST(Isbn, TenAndThirteenAreOneBookAndBothAreSearched)
{
    // Conversion adds or drops 978 and recomputes the check digit; a 979 number or a non-ISBN
    // gives an empty string.
    EXPECT_EQ(isbn10To13(u"7-02-000220-X"_s), u"9787020002207"_s);
    EXPECT_EQ(isbn13To10(u"9787020002207"_s), u"702000220X"_s);
    EXPECT_EQ(isbn10To13(u"0306406152"_s), u"9780306406157"_s);
    EXPECT_EQ(isbn13To10(u"9780306406157"_s), u"0306406152"_s);
    EXPECT_EQ(isbn13To10(u"9791000000008"_s), QString()); // 979 has no ISBN-10
    EXPECT_EQ(isbn10To13(u"0012345"_s), QString());

    // The typed form comes first, then the stored form when it differs, then the other length; an
    // ISBN-13 typed plainly gives two forms and a library barcode only itself.
    EXPECT_EQ(barcodeSearchForms(u"7-02-000220-X"_s),
              (QStringList{u"7-02-000220-X"_s, u"702000220X"_s, u"9787020002207"_s}));
    EXPECT_EQ(barcodeSearchForms(u"9787020002207"_s),
              (QStringList{u"9787020002207"_s, u"702000220X"_s}));
    EXPECT_EQ(barcodeSearchForms(u"0012345"_s), QStringList{u"0012345"_s});
    EXPECT_TRUE(badIsbnMessage(u"9787532748625"_s).contains(u"9787532748625"_s));
}

} // namespace
