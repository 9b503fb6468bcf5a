#include "support/libraryfixture.h"

#include "store/recordset.h"
#include "store/schema.h"
#include "support/testserver.h"

#include <QSettings>

using namespace Qt::Literals::StringLiterals;

namespace songtao::test {

void LibraryFixture::SetUp()
{
    QSettings().clear(); // no folder remembered from an earlier test
    // The same tests run on a library of their own on the test server.
    if (testingServer()) {
        TestServer &server = TestServer::instance();
        ASSERT_TRUE(server.running()) << server.failure().toStdString();
        const QString library = server.createLibrary();
        ASSERT_FALSE(library.isEmpty());
        session.setServerAddress(library);
    }
    ASSERT_EQ(session.openLibrary(), QStringList());
}

void LibraryFixture::addBook(const QString &bookNumber, const QString &title,
                             const QString &barcode, const QString &author, const QString &shelf)
{
    QStringList row(16, QString());
    row[0] = barcode;
    row[1] = bookNumber;
    row[5] = title;
    row[6] = author;
    row[13] = shelf;
    ASSERT_TRUE(
        database.execute(u"insert into 图书数据 values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s, row));
}

void LibraryFixture::addReader(const QString &className, const QString &name,
                               const QString &cardNumber, const QString &books,
                               const QString &dates, const QString &titles)
{
    ASSERT_TRUE(database.execute(u"insert into 读者数据 values(?,?,?,?,?,?)"_s,
                                 {className, name, cardNumber, books, dates, titles}));
}

QStringList LibraryFixture::tableRows(const QString &table)
{
    QStringList rows;
    RecordSet records(database);
    EXPECT_TRUE(records.query(u"select * from "_s + table + u" order by rowid"_s));
    const QStringList columns = records.columnNames();
    while (records.step()) {
        QStringList values;
        for (int i = 0; i < columns.size(); ++i)
            values << records.readColumn(i);
        rows << values.join(u'|');
    }
    return rows;
}

void LibraryFixture::failWrites(const QString &event, const QString &table)
{
    if (!database.isServer()) {
        ASSERT_TRUE(database.execute(u"CREATE TRIGGER fault BEFORE "_s + event + u" ON "_s + table
                                     + u" BEGIN SELECT RAISE(ABORT, 'fault'); END"_s));
        return;
    }
    ASSERT_TRUE(database.execute(u"create or replace function test_fault() returns trigger "
                                 "language plpgsql as $$ begin raise exception 'fault'; end $$"_s));
    ASSERT_TRUE(database.execute(u"create trigger fault before "_s + event + u" on "_s + table
                                 + u" for each row execute function test_fault()"_s));
}

void LibraryFixture::healWrites(const QString &table)
{
    if (!database.isServer())
        ASSERT_TRUE(database.execute(u"DROP TRIGGER fault"_s));
    else
        ASSERT_TRUE(database.execute(u"drop trigger fault on "_s + table));
}

void LibraryFixture::failCommitsAfterInsert(const QString &table)
{
    if (!database.isServer()) {
        // A deferred foreign key is checked only at the commit.
        ASSERT_TRUE(database.execute(u"PRAGMA foreign_keys = ON"_s));
        ASSERT_TRUE(database.execute(u"CREATE TABLE parent (id INTEGER PRIMARY KEY)"_s));
        ASSERT_TRUE(database.execute(
            u"CREATE TABLE child (id REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"_s));
        ASSERT_TRUE(database.execute(u"CREATE TRIGGER orphan AFTER INSERT ON "_s + table
                                     + u" BEGIN INSERT INTO child VALUES (999); END"_s));
        return;
    }
    // A deferred constraint trigger runs only at the commit.
    ASSERT_TRUE(database.execute(u"create or replace function test_fault() returns trigger "
                                 "language plpgsql as $$ begin raise exception 'fault'; end $$"_s));
    ASSERT_TRUE(database.execute(u"create constraint trigger orphan after insert on "_s + table
                                 + u" deferrable initially deferred for each row "
                                   "execute function test_fault()"_s));
}

bool LibraryFixture::openAnotherDesk(Database &other)
{
    if (session.onServer())
        return other.openServer(session.serverAddress());
    return other.open(session.databasePath(), false);
}

void LibraryFixture::reopen()
{
    session.close();
    ASSERT_EQ(session.openLibrary(), QStringList());
}

} // namespace songtao::test
