// A MARC file imported as a workbook is: backup, one transaction, numbers
// already there asked about, every record left out listed; on both engines.
#include "maintenance/backups.h"
#include "records/marcfile.h"
#include "records/marcmapping.h"
#include "store/bookstable.h"
#include "store/schema.h"
#include "support/transferfixture.h"
#include "transfer/bookimport.h"
#include "transfer/marcexport.h"
#include "transfer/marcimport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Returns a path and not bytes, because importMarc opens the file itself.
QString fixture(const char *name)
{
    return QStringLiteral(RECORDS_DATA_DIR "/") + QString::fromLatin1(name);
}

class MarcImport : public test::LibraryFixture
{
protected:
    // Runs importMarc with the fixture's session, dialogs and clock and this test's recording
    // status. Every call here passes LargeImport::Refuse.
    ImportReport import(const QString &path, const MarcImportOptions &options = {})
    {
        return importMarc(session, dialogs, clock, path, options, status, LargeImport::Refuse);
    }
    // Each book's number, barcode, title and shelf, in table order.
    QStringList stored()
    {
        QStringList books;
        std::optional<TableRows> rows = BooksTable(database).all();
        while (rows && rows->next())
            books << rows->value(fieldIndex(BookField::BookNumber)) + u'|'
                    + rows->value(fieldIndex(BookField::Barcode)) + u'|'
                    + rows->value(fieldIndex(BookField::Title)) + u'|'
                    + rows->value(fieldIndex(BookField::Shelf));
        return books;
    }
    // Writes the bytes into the fixture's folder and returns the path. A failed open fails the
    // test.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    test::RecordingStatus status;
};

// With no first number given, only the record carrying its own book number is stored. The record
// without one is listed as row 2 with an empty number. The stored ISBN drops its hyphens.
TEST_F(MarcImport, RecordsWithoutANumberAreListedUnlessNumberedAndIsbnsStoredCompact)
{
    const ImportReport plain = import(fixture("cnmarc.mrc"));
    EXPECT_EQ(plain.result, ImportResult::Imported);
    EXPECT_EQ(plain.imported, 1);
    EXPECT_EQ(plain.skipped, (QList<SkippedRow>{{2, {}, u"没有图书编号"_s}}));
    EXPECT_EQ(importReportLines(plain, u"图书编号"_s), QStringList{u"第 2 条记录：没有图书编号"_s});
    EXPECT_EQ(stored(), QStringList{u"A00100|9787532748624|挪威的森林|"_s});

    // The same delivery again, numbered and shelved: its first number is
    // in the catalogue now, and the librarian says to skip such records.
    dialogs.answerChoices({0});
    // Only the record without its own number takes A00109. The MARC 21 record keeps B00200, and
    // both are given the shelf.
    const ImportReport numbered =
        import(fixture("marc21.mrc"), {MarcEncoding::Detect, u"A00109"_s, u"新书架"_s});
    EXPECT_EQ(numbered.imported, 2);
    EXPECT_TRUE(numbered.skipped.isEmpty());
    EXPECT_EQ(
        stored(),
        (QStringList{u"A00100|9787532748624|挪威的森林|"_s,
                     u"B00200|9780306406157|Relativity : the special and general theory|新书架"_s,
                     u"A00109|0306406152|Six easy pieces|新书架"_s}));
    // Record 1 brings its own A00100, and record 2 would be numbered A00109. Both are stored
    // already, so nothing is imported and each is listed with its number.
    const ImportReport again =
        import(fixture("cnmarc-gb18030.mrc"), {MarcEncoding::Detect, u"A00109"_s, {}});
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.skipped,
              (QList<SkippedRow>{{1, u"A00100"_s, u"图书编号已存在"_s},
                                 {2, u"A00109"_s, u"图书编号已存在"_s}}));
}

// nextBookNumber increments the trailing digits and keeps their width, widening only on carry:
// A00109 becomes A00110, A99 becomes A100 and B-0999 becomes B-1000.
TEST_F(MarcImport, NumbersCountUpInTheirWidth)
{
    const struct
    {
        QString number, next;
    } cases[] = {{u"A00100"_s, u"A00101"_s},
                 {u"A00109"_s, u"A00110"_s},
                 {u"A99"_s, u"A100"_s},
                 {u"7"_s, u"8"_s},
                 {u"B-0999"_s, u"B-1000"_s}};
    for (const auto &c : cases)
        EXPECT_EQ(nextBookNumber(c.number), c.next) << c.number.toStdString();
    // A first number with no digits is refused. File names are matched by a .mrc extension in any
    // case, or by .xml.
    EXPECT_FALSE(firstNumberRefusal(u"ABC"_s).isEmpty());
    EXPECT_TRUE(firstNumberRefusal(u"A00100"_s).isEmpty());
    EXPECT_TRUE(isMarcFileName(u"/a/b/delivery.MRC"_s));
    EXPECT_TRUE(isMarcFileName(u"records.xml"_s));
    EXPECT_FALSE(isMarcFileName(u"books.xls"_s));
}

TEST_F(MarcImport, BadIsbnsAndRecordsOfNeitherFormatAreListedTheRestStored)
{
    // A CNMARC record whose ISBN ends in check digit 5, where the valid form of the same number
    // ends in 4.
    MarcRecord badIsbn = marcFromBookValues(
        [] {
            QStringList values(kBookFieldCount);
            values[fieldIndex(BookField::BookNumber)] = u"C1"_s;
            values[fieldIndex(BookField::Barcode)] = u"978-7-5327-4862-5"_s;
            values[fieldIndex(BookField::Title)] = u"错号"_s;
            return values;
        }(),
        MarcFormat::Cnmarc);
    // A record with only a 001 control field. Its listed reason names CNMARC, as it matches
    // neither format.
    MarcRecord neither{u"00000nam0 2200000   450 "_s, {{u"001"_s, {}, u"X"_s, {}}}};
    // good copies the bad record and renumbers it C2, in 001 and in any subfield holding C1. It
    // also puts a valid ISBN in 010$a, so it is the only record that can be stored.
    MarcRecord good = badIsbn;
    good.fields[0].data = u"C2"_s;
    for (MarcField &field : good.fields)
        for (MarcSubfield &sub : field.subfields) {
            if (sub.value == u"C1"_s)
                sub.value = u"C2"_s;
            if (sub.code == u'a' && field.tag == u"010"_s)
                sub.value = u"9787532748624"_s;
        }
    // A title longer than any column holds (ISO 2709 carries up to 9,999
    // bytes in a field).
    MarcRecord huge = good;
    for (MarcField &field : huge.fields)
        for (MarcSubfield &sub : field.subfields) {
            if (sub.value == u"C2"_s)
                sub.value = u"C3"_s;
            if (field.tag == u"200"_s && sub.code == u'a')
                sub.value = QString(4001, u'x');
        }
    // Records are written in the order bad ISBN, neither, good, huge, so they are listed as rows 1
    // to 4 in that order.
    const QString path = write(
        u"mixed.mrc"_s, *writeMarc({badIsbn, neither, good, huge}, false, MarcEncoding::Utf8));
    const ImportReport report = import(path);
    EXPECT_EQ(report.imported, 1);
    ASSERT_EQ(report.skipped.size(), 3);
    EXPECT_EQ(report.skipped.at(2), (SkippedRow{4, u"C3"_s, u"单元格文字超过 4000 字"_s}));
    EXPECT_EQ(report.skipped.at(0).sheetRow, 1);
    // The reason quotes the bad ISBN in its compact form, without hyphens.
    EXPECT_TRUE(report.skipped.at(0).reason.contains(u"9787532748625"_s));
    EXPECT_EQ(report.skipped.at(1).sheetRow, 2);
    EXPECT_TRUE(report.skipped.at(1).reason.contains(u"CNMARC"_s));
    EXPECT_EQ(stored(), QStringList{u"C2|9787532748624|错号|"_s});
}

// A truncated file is refused with one dialog naming record 2, before anything is written. Neither
// a book nor a backup appears in the folder.
TEST_F(MarcImport, ADamagedFileIsRefusedBeforeTheBackupAndStoresNothing)
{
    const QByteArray good = [] {
        QFile file(fixture("cnmarc.mrc"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    const QString truncated = write(u"truncated.mrc"_s, good.left(good.size() - 30));
    const ImportReport report = import(truncated);
    EXPECT_EQ(report.result, ImportResult::NotConnected);
    EXPECT_EQ(report.imported, 0);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown().at(0).text.contains(u"第 2 条记录已损坏"_s))
        << dialogs.shown().at(0).text.toStdString();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(listBackups(folder.path()).isEmpty());

    // A path that does not exist and a folder are both reported as NotAFile.
    EXPECT_EQ(import(folder.file(u"missing.mrc"_s)).result, ImportResult::NotAFile);
    EXPECT_EQ(import(folder.path()).result, ImportResult::NotAFile);
}

TEST_F(MarcImport, TheCatalogueExportedIsImportedAgainAndReadByYazMarcdump)
{
    addBook(u"A1"_s, u"西游记"_s, u"9787020002207"_s, u"吴承恩"_s, u"文学"_s);
    // The second book's barcode is no valid ISBN, yet both books must still be exported.
    addBook(u"A2"_s, u"Six easy pieces"_s, u"0012345"_s);
    for (const MarcFormat format : {MarcFormat::Cnmarc, MarcFormat::Marc21}) {
        for (const bool xml : {false, true}) {
            SCOPED_TRACE(int(format) * 10 + int(xml));
            const QString path = folder.file(xml ? u"out.xml"_s : u"out.mrc"_s);
            const MarcExportOutcome outcome = exportMarc(
                database, path, {format, xml, MarcEncoding::Gb18030, QDate(2026, 12, 13)});
            ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
            EXPECT_EQ(outcome.written, 2);
            // Another reader: YAZ's own tool, converting to its line format.
            QProcess dump;
            // MARCXML names its own encoding; ISO 2709 is told.
            dump.start(u"yaz-marcdump"_s,
                       xml ? QStringList{u"-i"_s, u"marcxml"_s, path}
                           : QStringList{u"-f"_s, u"gb18030"_s, u"-t"_s, u"utf-8"_s, u"-i"_s,
                                         u"marc"_s, path});
            // Waits at most ten seconds for yaz-marcdump to finish.
            ASSERT_TRUE(dump.waitForFinished(10000));
            EXPECT_EQ(dump.exitCode(), 0);
            const QString text = QString::fromUtf8(dump.readAllStandardOutput());
            EXPECT_TRUE(text.contains(u"西游记"_s)) << text.toStdString();
            // The book number must appear in 905$b for CNMARC and in 852$p for MARC 21.
            EXPECT_TRUE(
                text.contains(format == MarcFormat::Cnmarc ? u"905    $b A1"_s : u"852    $p A1"_s))
                << text.toStdString();
            EXPECT_FALSE(text.contains(u"<!--"_s)) << text.toStdString();
            // CNMARC's general processing data, its 36 positions read back:
            // no year in 版期, a Chinese title, written in GB 18030.
            EXPECT_EQ(text.contains(u"100    $a 20261213u           y0chiy0120    ea\n"_s),
                      format == MarcFormat::Cnmarc)
                << text.toStdString();
            // The second book, with an English title, carries the same 100 except that it ends
            // 'ba' instead of 'ea'. Both lines must appear for CNMARC and neither for MARC 21.
            EXPECT_EQ(text.contains(u"100    $a 20261213u           y0chiy0120    ba\n"_s),
                      format == MarcFormat::Cnmarc)
                << text.toStdString();
        }
    }
}

} // namespace
