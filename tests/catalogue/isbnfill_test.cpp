// Filling the book form by ISBN: when Enter asks, what a record fills, and
// the whole step against a real Zebra server with scripted choices.
#include "catalogue/isbnfill.h"
#include "store/bookstable.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "support/zebraserver.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Builds a form of kBookFieldCount empty values with only the given fields set.
QStringList form(std::initializer_list<std::pair<BookField, QString>> given)
{
    QStringList values(kBookFieldCount);
    for (const auto &[field, value] : given)
        values[fieldIndex(field)] = value;
    return values;
}

TEST(IsbnFill, EnterAsksOnlyForARightIsbnInAnOtherwiseEmptyForm)
{
    // Enter looks up a record only when the barcode is a valid ISBN, in 13 digits or a hyphenated
    // 10, and every other field is empty. A field of spaces counts as empty, while a filled book
    // number stops the lookup. A wrong check digit or the library's short barcode never asks.
    const struct
    {
        QStringList values;
        bool asks;
    } cases[] = {
        {form({{BookField::Barcode, u"9787532748624"_s}}), true},
        {form({{BookField::Barcode, u"7-5327-4862-6"_s}}), true},
        {form({{BookField::Barcode, u"9787532748625"_s}}), false}, // wrong check digit
        {form({{BookField::Barcode, u"0012345"_s}}), false}, // the library's own barcode
        {form({}), false},
        {form({{BookField::Barcode, u"9787532748624"_s}, {BookField::BookNumber, u"A1"_s}}), false},
        {form({{BookField::Barcode, u"9787532748624"_s}, {BookField::Shelf, u" "_s}}), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(looksUpOnEnter(c.values), c.asks) << c.values.join(u'|').toStdString();
}

TEST(IsbnFill, TheRecordFillsAllButTheLibrarysOwnTypedValues)
{
    const QStringList record = form({{BookField::Barcode, u"978-7-5327-4862-4"_s},
                                     {BookField::BookNumber, u"A00100"_s},
                                     {BookField::Title, u"挪威的森林"_s},
                                     {BookField::Shelf, u"文学"_s}});
    const QStringList typed = form({{BookField::Barcode, u" 978 7 5327 4862 4"_s},
                                    {BookField::BookNumber, u"B7"_s},
                                    {BookField::Title, u"挪威"_s},
                                    {BookField::Author, u"村上"_s}});
    // The typed barcode comes back as bare digits, 9787532748624. The typed book number B7 stays
    // over the record's A00100, and the record's full title replaces the typed part. The shelf
    // comes from the record, and the typed author stays because the record has none.
    EXPECT_EQ(filledFromRecord(typed, record),
              form({{BookField::Barcode, u"9787532748624"_s},
                    {BookField::BookNumber, u"B7"_s},
                    {BookField::Title, u"挪威的森林"_s},
                    {BookField::Author, u"村上"_s},
                    {BookField::Shelf, u"文学"_s}}));
    // The line for a hit is the title, a slash and the barcode as the record holds it.
    EXPECT_EQ(hitLine(record), u"挪威的森林 / 978-7-5327-4862-4"_s);
}

class IsbnFillOnZebra : public ::testing::Test
{
protected:
    // An empty error text from start means the server runs from the temporary folder.
    void SetUp() override { ASSERT_EQ(zebra.start(folder.path()), QString()); }

    test::TempFolder folder;
    test::ZebraServer zebra;
    test::ScriptedDialogs dialogs;
};

TEST_F(IsbnFillOnZebra, OneHitFillsSeveralAreChosenFromAndFailuresAreSaid)
{
    const QList<LookupServer> servers{zebra.target()};
    // A single matching record fills the form with no chooser shown.
    const IsbnFill one =
        fillByIsbn(form({{BookField::Barcode, u"9787532748624"_s}}), servers, dialogs);
    ASSERT_EQ(one.result, IsbnFillResult::Filled) << one.message.toStdString();
    EXPECT_EQ(one.values.at(fieldIndex(BookField::Title)), u"挪威的森林"_s);
    EXPECT_EQ(one.values.at(fieldIndex(BookField::Barcode)), u"9787532748624"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Two records hold 0306406152 in one form or the other: the second is
    // chosen; then the chooser is closed.
    dialogs.answerChoices({1});
    const QStringList scanned = form({{BookField::Barcode, u"0306406152"_s}});
    const IsbnFill chosen = fillByIsbn(scanned, servers, dialogs);
    ASSERT_EQ(chosen.result, IsbnFillResult::Filled);
    EXPECT_EQ(chosen.values.at(fieldIndex(BookField::Title)), u"Six easy pieces"_s);
    EXPECT_EQ(chosen.values.at(fieldIndex(BookField::Barcode)), u"0306406152"_s);
    // The chooser's text lists both records, so it names the one not picked.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown().at(0).text.contains(u"Relativity"_s));
    // This lookup meets a closed chooser and returns the scanned values untouched.
    const IsbnFill closed = fillByIsbn(scanned, servers, dialogs);
    EXPECT_EQ(closed.result, IsbnFillResult::Cancelled);
    EXPECT_EQ(closed.values, scanned);

    const struct
    {
        QString barcode;
        QList<LookupServer> servers;
        IsbnFillResult result;
    } failures[] = {
        {u"9787101000009"_s, servers, IsbnFillResult::NotFound},
        {u"0012345"_s, servers, IsbnFillResult::NotIsbn},
        {u"9787532748624"_s, {}, IsbnFillResult::NoServers},
    };
    // Each failure gives its own result with a message: an ISBN that no record holds, a barcode
    // that is not an ISBN, and an empty server list.
    for (const auto &c : failures) {
        const IsbnFill fill =
            fillByIsbn(form({{BookField::Barcode, c.barcode}}), c.servers, dialogs);
        EXPECT_EQ(fill.result, c.result) << c.barcode.toStdString();
        EXPECT_FALSE(fill.message.isEmpty());
    }
    // With the server stopped the lookup gets no answer, and the message names the server that
    // failed.
    zebra.stop();
    const IsbnFill stopped =
        fillByIsbn(form({{BookField::Barcode, u"9787532748624"_s}}), servers, dialogs);
    EXPECT_EQ(stopped.result, IsbnFillResult::NoAnswer);
    EXPECT_TRUE(stopped.message.contains(zebra.target().target)) << stopped.message.toStdString();
}

} // namespace
