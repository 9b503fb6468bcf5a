#include "common/gbk.h"
#include "store/recordset.h"
#include "store/rescuecopy.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

constexpr int kPageSize = 4096;

// Rows of one table as stored bytes, by rowid: the rescue must give back
// the very bytes (GBK, rare characters in GB18030) it read.
QMap<qint64, QByteArray> storedRows(const QString &path, const QString &table)
{
    QMap<qint64, QByteArray> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(db);
        return rows;
    }
    sqlite3_stmt *select = nullptr;
    const QByteArray sql = "select rowid, * from \"" + toGbk(table) + '"';
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr) == SQLITE_OK) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            QByteArray row;
            for (int i = 1; i < sqlite3_column_count(select); ++i) {
                row += QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(select, i)),
                                  sqlite3_column_bytes(select, i))
                    + '\x1f';
            }
            rows.insert(sqlite3_column_int64(select, 0), row);
        }
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    return rows;
}

class RescueTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        SKIP_ON_SERVER();
        // Lendings and books written in turn, as a school year writes them,
        // so that the tables' pages lie mixed through the file.
        ASSERT_TRUE(database.beginTransaction());
        for (int i = 0; i < 1500; ++i) {
            addBook(u"A%1"_s.arg(i, 5, 10, QLatin1Char('0')),
                    u"书名𠀾"_s + u"松涛竹韵"_s.repeated(i % 7 + 1));
            if (i % 3 == 0) {
                ASSERT_TRUE(database.execute(
                    u"insert into 借阅报表 values('2016',?,?,?,?,'')"_s,
                    {u"A%1"_s.arg(i), u"书"_s, u"初一(1)班 张三"_s, u"2016年3月1日"_s}));
            }
            if (i % 5 == 0)
                addReader(u"初一(1)班"_s, u"读者%1"_s.arg(i), QString::number(i));
            if (i % 4 == 0) {
                ASSERT_TRUE(
                    database.execute(u"insert into 借出数据 values(?,'0')"_s, {u"A%1"_s.arg(i)}));
            }
        }
        ASSERT_TRUE(database.commitTransaction());
        session.close();
        original = folder.file(u"original.sdb"_s);
        ASSERT_TRUE(QFile::copy(test::databaseFile(), original));
        ASSERT_GT(QFileInfo(original).size(), 40 * kPageSize);
    }

public: // for the table of damages
    void overwritePage(int number, char byte)
    {
        QFile file(test::databaseFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(number - 1) * kPageSize));
        ASSERT_EQ(file.write(QByteArray(kPageSize, byte)), kPageSize);
    }

    // The root page of the book table's tree.
    int bookRootPage()
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(original).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt *root = nullptr;
        int page = 0;
        const QByteArray sql = "select rootpage from sqlite_master where name = ?";
        const QByteArray name = toGbk(kBookTable);
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &root, nullptr) == SQLITE_OK
            && sqlite3_bind_text(root, 1, name.constData(), int(name.size()), SQLITE_STATIC)
                == SQLITE_OK
            && sqlite3_step(root) == SQLITE_ROW)
            page = sqlite3_column_int(root, 0);
        sqlite3_finalize(root);
        sqlite3_close_v2(db);
        return page;
    }

protected:
    QString original;
    const QString rescued = folder.file(u"rescued.sdb"_s);
};

// Each rescued row is a row of the original, byte for byte, in its own
// table; what the damage spared comes back.
TEST_F(RescueTest, EveryRowThatStillReadsComesBackAsItWas)
{
    const struct
    {
        const char *what;
        std::function<void(RescueTest &)> damage;
        qint64 minBooks; // at least this many books come back
        bool readersWhole;
    } cases[] = {
        // SQLite refuses a file shorter than its header says: nothing read
        // through it, every row on the 24 pages left read here.
        {"cut after 24 pages",
         [](RescueTest &) { ASSERT_TRUE(QFile::resize(test::databaseFile(), 24 * kPageSize)); },
         300, false},
        // Without the root of their tree, the books' leaves are placed by
        // their columns (16: books alone).
        {"the books' root page lost",
         [](RescueTest &t) { t.overwritePage(t.bookRootPage(), '\0'); }, 1400, true},
        // Without the schema, the books (16 columns) and the loans (2) are
        // still told by their columns.
        {"the first page lost", [](RescueTest &t) { t.overwritePage(1, '\xff'); }, 1400, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(test::databaseFile()));
        ASSERT_TRUE(QFile::copy(original, test::databaseFile()));
        QFile::remove(rescued);
        c.damage(*this);

        const RescueReport report = rescueLibrary(test::databaseFile(), rescued);
        ASSERT_TRUE(report.made);
        EXPECT_FALSE(report.byVacuum);
        ASSERT_GE(report.tables.size(), 4);
        qint64 placedAndUnplaced = report.unplacedRows;
        for (qsizetype i = 0; i < 4; ++i) {
            const RescuedTable &table = report.tables[i];
            EXPECT_EQ(table.name, libraryTables()[i].name);
            const QMap<qint64, QByteArray> before = storedRows(original, table.name);
            const QMap<qint64, QByteArray> after = storedRows(rescued, table.name);
            EXPECT_EQ(after.size(), table.rows) << table.name.toStdString();
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                EXPECT_EQ(it.value(), before.value(it.key(), "missing")) << it.key();
            placedAndUnplaced += after.size();
        }
        EXPECT_GE(report.tables[1].rows, c.minBooks);
        EXPECT_EQ(report.tables[0].whole, c.readersWhole);
        EXPECT_GT(placedAndUnplaced, 0);

        Database check;
        ASSERT_TRUE(check.open(rescued, false));
        EXPECT_EQ(check.integrityProblems(), QStringList());
    }
}

// Readers and the report both have six columns: rows of a page whose tree
// is lost with the schema cannot be told apart, and are kept aside.
TEST_F(RescueTest, RowsWhoseTableCannotBeToldAreKeptAside)
{
    overwritePage(1, '\xff');
    const RescueReport report = rescueLibrary(test::databaseFile(), rescued);
    ASSERT_TRUE(report.made);
    const qint64 sixColumnRows =
        storedRows(original, kReaderTable).size() + storedRows(original, kReportTable).size();
    EXPECT_GT(report.unplacedRows, 0);
    EXPECT_LE(report.unplacedRows, sixColumnRows);
    Database check;
    ASSERT_TRUE(check.open(rescued, false));
    EXPECT_EQ(check.queryInteger(u"select count(*) from "_s + kUnplacedRowsTable),
              report.unplacedRows);
    EXPECT_EQ(report.tables[2].rows, storedRows(original, kLentTable).size());
}

// A deleted table's freed pages give nothing back.
TEST_F(RescueTest, DeletedRowsStayDeleted)
{
    Database direct;
    ASSERT_TRUE(direct.open(test::databaseFile(), false));
    ASSERT_TRUE(direct.execute(u"delete from 图书数据"_s));
    direct.close();
    ASSERT_TRUE(QFile::resize(test::databaseFile(), QFileInfo(test::databaseFile()).size() - 1));
    const RescueReport report = rescueLibrary(test::databaseFile(), rescued);
    ASSERT_TRUE(report.made);
    EXPECT_EQ(report.tables[1].rows, 0);
    EXPECT_EQ(report.unplacedRows, 0);
}

} // namespace
