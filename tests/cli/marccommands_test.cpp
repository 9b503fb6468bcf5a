// import-marc and export-marc as a script runs them: the built program in a
// child process on a library in a fresh folder.
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/libraryfixture.h"
#include "support/programrun.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using Outcome = test::ProgramOutcome;

// Runs the built program on this test's library folder. fixture() builds paths into the records
// test data folder, found relative to TEST_DATA_DIR.
class MarcCommands : public test::LibraryFixture
{
protected:
    Outcome command(const QStringList &arguments) const
    {
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM),
                                QStringList{u"--data"_s, folder.path()} + arguments);
    }
    static QString fixture(const char *name)
    {
        return QStringLiteral(TEST_DATA_DIR "/../records/data/") + QString::fromLatin1(name);
    }
};

TEST_F(MarcCommands, ImportListsRecordsLeftOutAndExportWritesWhatImportReads)
{
    // Without --first-number, a record that has no 图书编号 is not imported. It is listed under the
    // header line with its record number (2 here), an empty number and the reason.
    const Outcome plain = command({u"import-marc"_s, fixture("cnmarc.mrc")});
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, u"共导入 1 本图书\n记录号\t图书编号\t原因\n2\t\t没有图书编号\n"_s);

    // --first-number M001 numbers the records that lack a number, so both records of the file go
    // in with an empty left-out table, and --shelf fills the shelf of each.
    const Outcome numbered =
        command({u"import-marc"_s, fixture("marc21.mrc"), u"--encoding"_s, u"utf-8"_s,
                 u"--first-number"_s, u"M001"_s, u"--shelf"_s, u"外文"_s});
    ASSERT_EQ(numbered.status, 0) << numbered.err.toStdString();
    EXPECT_EQ(numbered.out, u"共导入 2 本图书\n记录号\t图书编号\t原因\n"_s);
    const QStringList rows = tableRows(kBookTable);
    ASSERT_EQ(rows.size(), 3);
    // The third row comes from the second import. It is stored under its ISBN-10 and the number
    // M001 given by --first-number.
    EXPECT_TRUE(rows.at(2).startsWith(u"0306406152|M001|O4-49||"_s)) << rows.at(2).toStdString();
    EXPECT_TRUE(rows.at(2).contains(u"|外文|"_s));

    // An unknown encoding and a first number with no digits are usage errors (2). A file with no
    // MARC in it is status 3, and the dc format is refused for export.
    const struct
    {
        QStringList arguments;
        int status;
    } refusals[] = {
        {{u"import-marc"_s, fixture("cnmarc.mrc"), u"--encoding"_s, u"latin1"_s}, 2},
        {{u"import-marc"_s, fixture("cnmarc.mrc"), u"--first-number"_s, u"ABC"_s}, 2},
        {{u"import-marc"_s, fixture("make_records.sh")}, 3}, // no MARC at all
        {{u"export-marc"_s, folder.file(u"x.mrc"_s), u"--format"_s, u"dc"_s}, 2},
    };
    for (const auto &c : refusals)
        EXPECT_EQ(command(c.arguments).status, c.status) << c.arguments.join(u' ').toStdString();
    // None of the refused runs added or removed a book.
    EXPECT_EQ(tableRows(kBookTable).size(), 3);

    // Written as MARC 21 in GB18030 MARCXML, read back into a fresh library.
    const QString exported = folder.file(u"all.xml"_s);
    const Outcome written = command({u"export-marc"_s, exported, u"--format"_s, u"marc21"_s,
                                     u"--xml"_s, u"--encoding"_s, u"gb18030"_s});
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_TRUE(written.err.contains(u"共导出 3 条"_s)) << written.err.toStdString();
    // The table is emptied in this same library, so the import without --encoding must yield the
    // very rows read earlier.
    ASSERT_TRUE(database.execute(u"delete from 图书数据"_s));
    const Outcome again = command({u"import-marc"_s, exported});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // Every column the mapping carries comes back; the shelf is no field.
    const auto withoutShelf = [](QStringList books) {
        for (QString &book : books) {
            QStringList values = book.split(u'|');
            values[fieldIndex(BookField::Shelf)].clear();
            book = values.join(u'|');
        }
        return books;
    };
    EXPECT_EQ(tableRows(kBookTable), withoutShelf(rows));
}

} // namespace
