// The command line as a script or the system's scheduler uses it: the built
// program in a child process, on a library in a fresh folder, its output,
// messages and exit status read from outside.
#include "store/database.h"
#include "store/schema.h"
#include "support/programrun.h"
#include "support/transferfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

// gtest prints QString values in failure messages through this overload, as UTF-8 text between
// quotes.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Outcome = test::ProgramOutcome;

// A library of three books (one lent), two readers and two report rows,
// kept open as the window keeps it while the commands run beside it.
class CommandLine : public test::LibraryFixture
{
protected:
    // A00003's title holds a tab that listings must not let split a column; A00001 is out to
    // 201409001 with an open report row, while A00002's lent row carries card "0" and its report
    // row is closed, so it counts as on the shelf.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addBook(u"A00001"_s, u"红楼梦"_s, u"978701"_s, u"曹雪芹"_s, u"文学"_s);
        addBook(u"A00002"_s, u"红楼梦新证"_s, {}, u"周汝昌"_s);
        addBook(u"A00003"_s, u"西游\t记"_s);
        addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s, u"A00001|"_s, u"2016年3月18日|"_s,
                  u"红楼梦|"_s);
        addReader(u"初二(1)班"_s, u"李四"_s, u"201409002"_s);
        ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A00001','201409001')"_s));
        ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A00002','0')"_s));
        ASSERT_TRUE(database.execute(
            u"insert into 借阅报表 values('2016','A00002','红楼梦新证','初二(1)班 李四','2016年3月1日','2016年3月5日')"_s));
        ASSERT_TRUE(database.execute(
            u"insert into 借阅报表 values('2016','A00001','红楼梦','初一(3)班 张三','2016年3月18日','')"_s));
    }

    // Runs the program with exactly these arguments; command below puts the fixture's --data
    // folder in front.
    Outcome run(const QStringList &arguments) const
    {
        return test::runProgram(QStringLiteral(LIBRARY_PROGRAM), arguments);
    }
    // A command on this fixture's library.
    Outcome command(const QStringList &arguments) const
    {
        return run(QStringList{u"--data"_s, folder.path()} + arguments);
    }
};

// The cases are --date with no command, an unknown command and option, report without or with a
// malformed year, export-report without its file, backup with an extra argument, a month 13 and a
// second --data with no value.
TEST_F(CommandLine, WrongUsageExitsTwoAndHelpNamesEveryCommand)
{
    // --data alone opens the window; with --date it is a command line
    // still, and one without a command.
    const QList<QStringList> wrong = {
        {u"--date"_s, u"2016-03-21"_s},
        {u"bogus"_s},
        {u"books"_s, u"--wat"_s},
        {u"report"_s},
        {u"report"_s, u"20x6"_s},
        {u"export-report"_s, u"2016"_s},
        {u"backup"_s, u"extra"_s},
        {u"--date"_s, u"2016-13-01"_s, u"books"_s},
        {u"--data"_s},
    };
    for (const QStringList &arguments : wrong) {
        const Outcome outcome = command(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(outcome.err.isEmpty()) << arguments.join(u' ').toStdString();
    }

    const Outcome help = run({u"--help"_s});
    EXPECT_EQ(help.status, 0);
    // Each command must start an indented line of the help, two spaces before its name and a space
    // after it.
    for (const QString &name : {u"check"_s, u"backup"_s, u"backups"_s, u"import-books"_s,
                                u"import-readers"_s, u"export-books"_s, u"export-readers"_s,
                                u"export-report"_s, u"books"_s, u"readers"_s, u"report"_s})
        EXPECT_TRUE(help.out.contains(u"\n  "_s + name + u' ')) << name.toStdString();
    const Outcome bookHelp = run({u"books"_s, u"--help"_s});
    EXPECT_EQ(bookHelp.status, 0);
    EXPECT_TRUE(bookHelp.out.contains(u"--title"_s));
    const QString version = run({u"--version"_s}).out;
    EXPECT_TRUE(version.startsWith(u"songtao-library " LIBRARY_VERSION "\n"_s))
        << version.toStdString();
    EXPECT_TRUE(version.contains(u"GPL-3.0-or-later"_s)) << version.toStdString();
}

TEST_F(CommandLine, BooksListEveryColumnWithStateAndHolder)
{
    const Outcome all = command({u"books"_s});
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    // The heading is the book columns plus state and card; the tab in A00003's title is printed as
    // a space so every line keeps its column count, and only the lent copy has a card.
    EXPECT_EQ(all.lines(),
              (QStringList{
                  bookColumns().join(u'\t') + u"\t状态\t借书证号"_s,
                  u"978701\tA00001\t\t\t\t红楼梦\t曹雪芹\t\t\t\t\t\t\t文学\t\t\t借出\t201409001"_s,
                  u"\tA00002\t\t\t\t红楼梦新证\t周汝昌\t\t\t\t\t\t\t\t\t\t在架\t"_s,
                  u"\tA00003\t\t\t\t西游 记\t\t\t\t\t\t\t\t\t\t\t在架\t"_s}));

    // The search page's rules: a part of the title, whole numbers and barcodes.
    const struct
    {
        QStringList options;
        QStringList numbers;
    } searches[] = {
        {{u"--title"_s, u"红楼"_s}, {u"A00001"_s, u"A00002"_s}},
        {{u"--title"_s, u"新_"_s}, {u"A00002"_s}},
        {{u"--number"_s, u"A00002"_s}, {u"A00002"_s}},
        {{u"--barcode"_s, u"978701"_s}, {u"A00001"_s}},
        {{u"--title"_s, u"红楼"_s, u"--number"_s, u"A00001"_s}, {u"A00001"_s}},
    };
    // "新_" is no literal part of any title yet finds A00002, so the underscore stands for any one
    // character; two options must both match.
    for (const auto &search : searches) {
        const Outcome found = command(QStringList{u"books"_s} + search.options);
        EXPECT_EQ(found.status, 0);
        QStringList numbers;
        // mid(1) skips the heading, and the second tab-separated field of each line is the book
        // number.
        for (const QString &line : found.lines().mid(1))
            numbers << line.section(u'\t', 1, 1);
        EXPECT_EQ(numbers, search.numbers) << search.options.join(u' ').toStdString();
    }

    // Book numbers compare with their case, so the lower-case form finds nothing: status 1, the
    // heading alone on standard output and the reason on standard error.
    const Outcome unknown = command({u"books"_s, u"--number"_s, u"a00001"_s});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.lines().size(), 1); // the heading alone
    EXPECT_EQ(unknown.err, u"无该图书编号！\n"_s);
}

TEST_F(CommandLine, ReadersAndTheYearlyReport)
{
    const Outcome readers = command({u"readers"_s});
    ASSERT_EQ(readers.status, 0);
    EXPECT_EQ(readers.lines(),
              (QStringList{u"班别\t姓名\t借书证号\t在借数量"_s, u"初一(3)班\t张三\t201409001\t1"_s,
                           u"初二(1)班\t李四\t201409002\t0"_s}));
    EXPECT_EQ(command({u"readers"_s, u"--class"_s, u"初二(1)班"_s}).lines().value(1),
              u"初二(1)班\t李四\t201409002\t0"_s);
    EXPECT_EQ(command({u"readers"_s, u"--class"_s, u"初三"_s}).lines().size(), 1);

    const Outcome report = command({u"report"_s, u"2016"_s});
    ASSERT_EQ(report.status, 0);
    // The report prints the stored Chinese-style dates as year-month-day and leaves the open
    // loan's return date empty; a year with no rows gives the heading alone.
    EXPECT_EQ(report.lines(),
              (QStringList{u"年份\t图书编号\t书名\t借阅者\t借书日期\t还书日期"_s,
                           u"2016\tA00002\t红楼梦新证\t初二(1)班 李四\t2016-03-01\t2016-03-05"_s,
                           u"2016\tA00001\t红楼梦\t初一(3)班 张三\t2016-03-18\t"_s}));
    EXPECT_EQ(command({u"report"_s, u"2015"_s}).lines().size(), 1);
}

TEST_F(CommandLine, CheckReportsWithoutChangingAnything)
{
    // With the fixture's session closed, the file bytes compared below change only if the command
    // writes.
    session.close();
    const QString file = test::databaseFile();
    const QByteArray before = test::readFileBytes(file);
    const Outcome sound = command({u"check"_s});
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.out, u"ok\n"_s);
    EXPECT_EQ(test::readFileBytes(file), before);

    // A table missing: reported, and not made again.
    Database direct;
    ASSERT_TRUE(direct.open(file, false));
    ASSERT_TRUE(direct.execute(u"DROP TABLE 借出数据"_s));
    direct.close();
    const QByteArray withoutTable = test::readFileBytes(file);
    // A dropped table gives status 3 and its name on standard output, and the file stays byte for
    // byte as it was, so check does not recreate what is missing.
    const Outcome missingTable = command({u"check"_s});
    EXPECT_EQ(missingTable.status, 3);
    EXPECT_EQ(missingTable.out, u"缺少数据表：借出数据\n"_s);
    EXPECT_EQ(test::readFileBytes(file), withoutTable);

    // Damaged inside: reported, left as it was.
    QByteArray damaged = before;
    // Overwriting 512 bytes from offset 4096 with one filler byte damages the contents while
    // keeping the file's length; check must report status 3 and leave the bytes as they are.
    damaged.replace(4096, 512, QByteArray(512, '\x5a'));
    ASSERT_TRUE(test::writeFileBytes(file, damaged));
    const Outcome broken = command({u"check"_s});
    EXPECT_EQ(broken.status, 3);
    EXPECT_FALSE(broken.out.isEmpty());
    EXPECT_EQ(test::readFileBytes(file), damaged);

    // No file at all: reported, and none is made.
    const QString empty = folder.file(u"empty"_s);
    // A folder without the library file is reported with status 3, and check creates no file
    // there.
    const Outcome missing = run({u"--data"_s, empty, u"check"_s});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(missing.err.contains(u"数据库文件不存在"_s));
    EXPECT_FALSE(QFileInfo::exists(empty));
}

// An empty or partial file is refused by every command, reading or writing,
// and nothing is made in the folder: only a missing file starts a library.
TEST_F(CommandLine, AnEmptyOrPartialLibraryIsRefusedAndLeftAsItWas)
{
    session.close();
    const QString file = test::databaseFile();
    const QByteArray whole = test::readFileBytes(file);
    const struct
    {
        const char *what;
        QStringList drop;
        QString told;
    } cases[] = {
        {"empty", {}, u"数据库文件已损坏：文件是空的（0 字节）"_s},
        {"one table missing", {kLentTable}, u"数据库文件已损坏：缺少数据表：借出数据"_s},
        {"all missing",
         {kReaderTable, kBookTable, kLentTable, kReportTable},
         u"数据库文件已损坏：缺少数据表：读者数据、图书数据、借出数据、借阅报表"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The empty case writes a zero-byte file; the others restore the whole file and then drop
        // the listed tables through a direct connection.
        ASSERT_TRUE(test::writeFileBytes(file, c.drop.isEmpty() ? QByteArray() : whole));
        if (!c.drop.isEmpty()) {
            Database direct;
            ASSERT_TRUE(direct.open(file, false));
            for (const QString &table : c.drop)
                ASSERT_TRUE(direct.execute(u"DROP TABLE "_s + table));
        }
        const QByteArray before = test::readFileBytes(file);
        // Hidden files are listed too, so any file a refused command left behind in the folder
        // would show as a change.
        const QStringList entries = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        // One reading and one writing command: both must exit 3, start standard error with the
        // case's message and a newline, and print nothing on standard output.
        for (const QStringList &arguments :
             {QStringList{u"books"_s}, QStringList{u"lend"_s, u"201409002"_s, u"A00003"_s}}) {
            const Outcome outcome = command(arguments);
            EXPECT_EQ(outcome.status, 3) << arguments.join(u' ').toStdString();
            EXPECT_TRUE(outcome.err.startsWith(c.told + u'\n')) << outcome.err.toStdString();
            EXPECT_TRUE(outcome.out.isEmpty());
        }
        EXPECT_EQ(test::readFileBytes(file), before);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), entries);
    }
}

TEST_F(CommandLine, BackupMakesAVerifiedCopyAndBackupsListsThemNewestFirst)
{
    // The backup prints the copy's absolute path; its name starts with the --date day in the
    // library's Chinese date style.
    const Outcome first = command({u"--date"_s, u"2016-03-21"_s, u"backup"_s});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const QString path = first.out.trimmed();
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"数据库2016年3月21日"_s));
    Database copy;
    ASSERT_TRUE(copy.openReadOnly(path));
    EXPECT_EQ(copy.queryInteger(u"select count(*) from 图书数据"_s), 3);
    EXPECT_EQ(copy.integrityProblems(), QStringList());
    // A copy named for a later hour; the listing below shows it with the time its name gives and
    // puts it first.
    ASSERT_TRUE(QFile::copy(path, folder.file(u"数据库2017年1月2日8时.sdb"_s))); // a later one

    // A second backup in the same second gets a name of its own.
    const Outcome second = command({u"--date"_s, u"2016-03-21"_s, u"backup"_s});
    ASSERT_EQ(second.status, 0);

    const Outcome listed = command({u"backups"_s});
    ASSERT_EQ(listed.status, 0);
    const QStringList lines = listed.lines();
    // A heading and three files, newest first: the later-named copy, the second backup, then the
    // first.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], u"文件\t大小\t时间"_s);
    EXPECT_EQ(lines[1].section(u'\t', 0, 0), folder.file(u"数据库2017年1月2日8时.sdb"_s));
    EXPECT_EQ(lines[1].section(u'\t', 2), u"2017-01-02 08:00:00"_s);
    EXPECT_EQ(lines[2].section(u'\t', 0, 0), second.out.trimmed());
    EXPECT_EQ(lines[3].section(u'\t', 0, 0), path);
    EXPECT_NE(path, second.out.trimmed());
    // The size column is the file's size in bytes.
    EXPECT_EQ(lines[3].section(u'\t', 1, 1),
              QString::number(QFileInfo(lines[3].section(u'\t', 0, 0)).size()));
}

TEST_F(CommandLine, ImportsListWhatTheyLeaveOutAndExportsWriteTheirFile)
{
    // Data rows start at workbook row 2; only 201409003 there is new, while row 3 reuses a stored
    // card, row 4 repeats a card of this sheet and row 5 has none, each listed with its row number
    // and reason.
    const QString readers = folder.file(u"readers.xls"_s);
    test::writeWorkbook(readers, u"Sheet1"_s, {u"班别"_s, u"姓名"_s, u"借书证号"_s},
                        {{u"初三(2)班"_s, u"王五"_s, u"201409003"_s},
                         {u"初三(2)班"_s, u"重名"_s, u"201409001"_s},
                         {u"初三(2)班"_s, u"再来"_s, u"201409003"_s},
                         {u"初三(2)班"_s, u"无证"_s, QString()}});
    const Outcome imported = command({u"import-readers"_s, readers});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.lines(),
              (QStringList{u"共导入 1 个读者信息"_s, u"行号\t借书证号\t原因"_s,
                           u"3\t201409001\t借书证号已存在"_s, u"4\t201409003\t借书证号在表中重复"_s,
                           u"5\t\t没有借书证号"_s}));
    // The window's connection sees the command's work at once.
    EXPECT_EQ(tableRows(kReaderTable).size(), 3);

    const QString books = folder.file(u"books.xls"_s);
    test::writeWorkbook(books, u"Sheet1"_s, {u"图书编号"_s, u"书名"_s},
                        {{u"B1"_s, u"水浒传"_s}, {u"B2"_s, u"三国演义"_s}});
    const Outcome bookImport = command({u"import-books"_s, books});
    ASSERT_EQ(bookImport.status, 0) << bookImport.err.toStdString();
    EXPECT_EQ(bookImport.lines(), (QStringList{u"共导入 2 本图书"_s, u"行号\t图书编号\t原因"_s}));
    // After both imports exactly one file in the folder matches the backup name pattern.
    EXPECT_EQ(QDir(folder.path()).entryList({u"数据库*年*.sdb"_s}).size(), 1); // its backup

    // The path passes through a folder "out" that was never made; the export writes to the cleaned
    // path and prints it.
    const QString exported = folder.file(u"out/../books-out.xls"_s);
    const Outcome bookExport = command({u"export-books"_s, exported});
    ASSERT_EQ(bookExport.status, 0) << bookExport.err.toStdString();
    EXPECT_EQ(bookExport.out, folder.file(u"books-out.xls"_s) + u'\n');
    // 3 fixture books + 2 imported = 5 data rows.
    EXPECT_EQ(test::readWorkbook(folder.file(u"books-out.xls"_s), u"sheet1"_s, u"图书编号"_s,
                                 {u"图书编号"_s})
                  .size(),
              5);
    const Outcome reportExport =
        command({u"export-report"_s, u"2016"_s, folder.file(u"report.xls"_s)});
    ASSERT_EQ(reportExport.status, 0) << reportExport.err.toStdString();
    // The exported report keeps the stored Chinese-style dates, unlike the report command, which
    // prints them as year-month-day.
    EXPECT_EQ(test::readWorkbook(folder.file(u"report.xls"_s), u"Sheet1"_s, u"图书编号"_s,
                                 {u"借书日期"_s}),
              (QList<QStringList>{{u"2016年3月1日"_s}, {u"2016年3月18日"_s}}));

    // Nothing to export is a refusal.
    ASSERT_TRUE(database.execute(u"delete from 读者数据"_s));
    // With no readers left the export is refused with status 1 and a message on standard error.
    const Outcome nothing = command({u"export-readers"_s, folder.file(u"r.xls"_s)});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, u"没有读者数据可导出！\n"_s);
}

// A path that names no file is a wrong argument (exit 2) and says so, not
// "数据库连接失败！"; a file that is no workbook it can read is a data fault
// that says why. Neither makes a backup first, and a pipe keeps nobody
// waiting.
TEST_F(CommandLine, AnImportOfSomethingThatIsNoWorkbookSaysWhatItIs)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"folder.xls"_s));
    // A named pipe; the test would hang if an import opened it to read, so it must be turned away
    // as not a file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file(u"pipe.xls"_s)).constData(), 0600), 0);
    ASSERT_TRUE(test::writeFileBytes(folder.file(u"text.xls"_s), "name,number\n"));
    const struct
    {
        QString name;
        int status;
        QString err;
    } cases[] = {
        {u"missing.xls"_s, 2, u"文件不存在："_s},
        {u"folder.xls"_s, 2, u"不是文件："_s},
        {u"pipe.xls"_s, 2, u"不是文件："_s},
        {u"text.xls"_s, 3, u"数据库连接失败！\n文件不是 Excel 工作簿（.xls 或 .xlsx）："_s},
    };
    // Both import commands meet the same cases: a missing path, a folder or a pipe exits 2, a text
    // file exits 3 with two lines; every message ends with the path and a newline, and standard
    // output stays empty.
    for (const QString &command : {u"import-books"_s, u"import-readers"_s}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(QString(command + u' ' + c.name).toStdString());
            const Outcome outcome = this->command({command, folder.file(c.name)});
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_EQ(outcome.err, c.err + folder.file(c.name) + u'\n');
            EXPECT_TRUE(outcome.out.isEmpty());
        }
    }
    // None of these refused imports made a backup.
    EXPECT_TRUE(QDir(folder.path()).entryList({u"数据库*年*.sdb"_s}).isEmpty());
}

// Once every table failing to open, line by line.
TEST_F(CommandLine, ALibraryPathThatIsNoFolderOrNoFileIsSaid)
{
    // A named pipe given as --data is no folder; a directory where the library file should be is
    // no file; both exit 3 naming the path.
    const QString pipe = folder.file(u"pipe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString taken = folder.file(u"taken"_s);
    ASSERT_TRUE(QDir().mkpath(taken + u"/数据库.sdb"_s));
    const Outcome notFolder = run({u"--data"_s, pipe, u"backup"_s});
    EXPECT_EQ(notFolder.status, 3);
    EXPECT_EQ(notFolder.err, u"不是文件夹："_s + pipe + u'\n');
    const Outcome notFile = run({u"--data"_s, taken, u"books"_s});
    EXPECT_EQ(notFile.status, 3);
    EXPECT_EQ(notFile.err, u"数据库文件不是文件："_s + taken + u"/数据库.sdb\n"_s);
}

TEST_F(CommandLine, AMisnamedWorkbookIsNotedOnStandardError)
{
    const QString books = folder.file(u"books.xlsx"_s);
    // A test workbook whose .xlsx name does not match its .xls content; the import reads it as
    // .xls, notes that on standard error and still exits 0.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/xls_renamed.xlsx"), books));
    const Outcome imported = command({u"import-books"_s, books});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.err, u"文件扩展名与内容不符：按 Excel 97-2003（.xls）格式读取\n"_s);
    // Two of its three numbers are in the fixture's catalogue already, and a
    // command skips such rows.
    EXPECT_EQ(imported.lines().value(0), u"共导入 1 本图书"_s);
}

TEST_F(CommandLine, ACommandWaitsForTheWindowsWriteThenSaysTheLibraryIsInUse)
{
    // The window in the middle of a write: the file is locked for everyone.
    ASSERT_TRUE(database.execute(u"BEGIN EXCLUSIVE"_s));
    QElapsedTimer waited;
    waited.start();
    const Outcome blocked = command({u"books"_s});
    // The command keeps waiting for at least two seconds before exiting 3 with the in-use message.
    EXPECT_GE(waited.elapsed(), 2000); // it waited before giving up
    EXPECT_EQ(blocked.status, 3);
    EXPECT_TRUE(blocked.err.contains(u"图书馆数据正被另一个程序使用"_s))
        << blocked.err.toStdString();
    // Rolling back releases the lock; an open connection alone does not stop a command.
    ASSERT_TRUE(database.execute(u"ROLLBACK"_s));

    // The same once the write is over, with the window still open.
    EXPECT_EQ(command({u"books"_s}).status, 0);
}

} // namespace

namespace {

// lend, return and loans run the lending page's operations and rules.
TEST_F(CommandLine, LendReturnAndLoansFollowTheCountersRules)
{
    const QStringList heading{u"图书编号\t书名\t借书日期\t应还书日期\t剩余天数"_s};
    // A00001, lent on day 18, is due 18 + 5 = 23; on day 25 that leaves 23 − 25 = −2 days,
    // negative once overdue.
    const Outcome loans = command({u"--date"_s, u"2016-03-25"_s, u"loans"_s, u"201409001"_s});
    EXPECT_EQ(loans.status, 0);
    EXPECT_EQ(loans.lines(),
              heading + QStringList{u"A00001\t红楼梦\t2016-03-18\t2016-03-23\t-2"_s});

    const struct
    {
        QStringList arguments;
        int status;
        QString err;
    } refusals[] = {
        {{u"lend"_s, u"201409002"_s, u"A00001"_s}, 1, u"该图书已借出！\n"_s},
        {{u"lend"_s, u"201409002"_s, u"0"_s}, 1, u"图书编号不能为“0”！\n"_s},
        {{u"lend"_s, u"999"_s, u"A00002"_s}, 1, u"无该借书证号\n"_s},
        {{u"return"_s, u"201409002"_s, u"A00001"_s}, 1, u"该读者没有借阅此图书：A00001\n"_s},
        {{u"loans"_s, u"999"_s}, 1, u"无该借书证号：999\n"_s},
        {{u"lend"_s, u"201409002"_s}, 2, {}},
    };
    // Refusals exit 1 with their message on standard error; a lend without a book number is wrong
    // usage, exit 2, whose message is not compared.
    for (const auto &c : refusals) {
        const Outcome outcome = command(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(u' ').toStdString();
        if (!c.err.isEmpty()) {
            EXPECT_EQ(outcome.err, c.err) << c.arguments.join(u' ').toStdString();
        }
    }

    // Lent on day 25: due 25 + 5 = 30 with 5 days left; the output is the reader's loans after the
    // lend.
    const Outcome lent =
        command({u"--date"_s, u"2016-03-25"_s, u"lend"_s, u"201409002"_s, u"A00002"_s});
    EXPECT_EQ(lent.status, 0) << lent.err.toStdString();
    EXPECT_EQ(lent.lines(),
              heading + QStringList{u"A00002\t红楼梦新证\t2016-03-25\t2016-03-30\t5"_s});
    const Outcome back =
        command({u"--date"_s, u"2016-03-26"_s, u"return"_s, u"201409001"_s, u"A00001"_s});
    EXPECT_EQ(back.status, 0) << back.err.toStdString();
    // 201409001 had only A00001, so after the return its listing is the heading alone.
    EXPECT_EQ(back.lines(), heading);
    // The returned copy's row stays with card "0" rather than being deleted, and A00002's row,
    // which held "0", now holds 201409002.
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00001|0"_s, u"A00002|201409002"_s}));
    // The new loan adds a report row, last, with no return date yet.
    EXPECT_EQ(tableRows(kReportTable).constLast(),
              u"2016|A00002|红楼梦新证|初二(1)班 李四|2016年3月25日|"_s);
}

} // namespace

namespace {

// Nobody at a command line can answer the question a window asks before an
// import that would swell the library's file: it is refused. Rows with keys
// that cannot be stored are listed with their reasons.
TEST_F(CommandLine, ImportsRefuseSwollenWorkbooksAndListUncleanKeys)
{
    // 900 rows of 16 columns, each filled with 4000 copies of one character except the book number
    // B0 to B899: nearly 900 × 15 × 4000 = 54 million characters, which the import refuses with a
    // message naming 100 MB.
    const QString books = folder.file(u"in/swollen.xls"_s);
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"in"_s));
    QList<QStringList> rows;
    for (int i = 0; i < 900; ++i) {
        QStringList row(bookColumns().size(), QString(4000, u'书'));
        row[1] = u"B"_s + QString::number(i);
        rows << row;
    }
    test::writeWorkbook(books, u"Sheet1"_s, bookColumns(), rows);
    const QStringList before = tableRows(u"图书数据"_s);
    const Outcome swollen = command({u"import-books"_s, books});
    EXPECT_EQ(swollen.status, 1) << swollen.err.toStdString();
    EXPECT_TRUE(swollen.err.contains(u"超过 100 MB"_s)) << swollen.err.toStdString();
    // The refusal covers the whole workbook: not one book was added.
    EXPECT_EQ(tableRows(u"图书数据"_s), before);

    const QString readers = folder.file(u"in/readers.xls"_s);
    test::writeWorkbook(readers, u"Sheet1"_s, {u"借书证号"_s, u"姓名"_s},
                        {{u" C1"_s, u"甲"_s}, {u"C2"_s, u"乙"_s}});
    const Outcome listed = command({u"import-readers"_s, readers});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    // The card with a leading space is listed with its workbook row 2 and the reason, while C2 is
    // imported.
    EXPECT_EQ(listed.lines(),
              (QStringList{u"共导入 1 个读者信息"_s, u"行号\t借书证号\t原因"_s,
                           u"2\t C1\t借书证号的首尾不能有空格"_s}));
}

} // namespace
