// The counter's safety and the school's rules: stale loans, the "0"
// marker, panels that describe the action just taken, lending rules and the
// scan desk.
#include "circulation/lendingrules.h"
#include "circulation/scandesk.h"
#include "circulationfixture.h"
#include "readers/readerregister.h"
#include "store/settingstable.h"
#include "support/scripteddialogs.h"
#include "support/testserver.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class DeskTest : public test::CirculationFixture
{ };

TEST_F(DeskTest, AReturnNeverClearsAnotherReadersLoan)
{
    // 201409001's list still names A00001, but 借出数据 says 201409002 has it.
    circulation.lend(u"201409002"_s, u"A00001"_s);
    ASSERT_TRUE(database.execute(
        u"update 读者数据 set 图书编号串='A00001|A00002|',日期编号串='2016年3月1日|2016年3月2日|',书名串='红楼梦|西游记|' where 借书证号='201409001'"_s));
    const QStringList reportBefore = tableRows(kReportTable);

    circulation.showReaderLoans(u"201409001"_s);
    dialogs.clear();
    circulation.returnSelected(u"201409001"_s, 0);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::StaleLoan);
    EXPECT_EQ(
        dialogs.noticeTexts(),
        QStringList{
            u"图书 A00001 现由借书证号 201409002 借出，已从本读者的借书记录中删去，该借阅未改动"_s});
    EXPECT_EQ(tableRows(kReaderTable).first(),
              u"初一(3)班|张 三|201409001|A00002||2016年3月2日||西游记|"_s);
    EXPECT_EQ(tableRows(kLentTable), QStringList{u"A00001|201409002"_s});
    EXPECT_EQ(tableRows(kReportTable), reportBefore);
    // The panel describes the reader acted on.
    EXPECT_EQ(view.readerText, u"班别：初一(3)班  姓名：张 三  已借图书：1 本"_s);
}

TEST_F(DeskTest, ZeroIsRefusedAsACardNumberWhenAReaderIsAdded)
{
    ReaderRegister readers(database, dialogs);
    readers.add(u"一班"_s, u"零"_s, u"0"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"借书证号不能为“0”！"_s});
    EXPECT_EQ(tableRows(kReaderTable).size(), 2);
}

TEST_F(DeskTest, ARefusedLendingShowsItsOwnReaderAndLog)
{
    circulation.lend(u"201409001"_s, u"A00001"_s);
    ASSERT_EQ(view.rows.size(), 1);
    // Another reader, a book that is out: the panel is that reader's.
    circulation.lend(u"201409002"_s, u"A00001"_s);
    EXPECT_EQ(view.readerText, u"班别：初二(1)班  姓名：李四  已借图书：0 本"_s);
    EXPECT_TRUE(view.rows.isEmpty());
    EXPECT_EQ(view.availability, (QStringList{u"查询图书是否可借。。。"_s, u"该图书已借出！"_s}));
    // An unknown card: no reader shown, no log of the earlier action.
    circulation.lend(u"999"_s, u"A00002"_s);
    EXPECT_EQ(view.readerText, u"无该借书证号！"_s);
    EXPECT_TRUE(view.availability.isEmpty());
    EXPECT_TRUE(view.borrower.isEmpty());
}

TEST_F(DeskTest, RulesLiveInTheirOwnTableMadeOnlyWhenFirstSaved)
{
    SKIP_ON_SERVER();
    const QString path = test::databaseFile();
    EXPECT_EQ(readLendingRules(database), LendingRules{});
    circulation.lend(u"201409001"_s, u"A00001"_s);
    circulation.showReaderLoans(u"201409001"_s);
    EXPECT_FALSE(database.tableExists(kSettingsTable));
    session.close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Opening, reading the rules and closing leaves the file as it was.
    ASSERT_TRUE(database.open(path, false));
    EXPECT_EQ(readLendingRules(database), LendingRules{});
    database.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();

    ASSERT_TRUE(database.open(path, false));
    const LendingRules rules{14, 3, false};
    ASSERT_TRUE(saveLendingRules(database, rules));
    EXPECT_EQ(readLendingRules(database), rules);
    // A value changed by hand to nonsense falls back to its default.
    ASSERT_TRUE(database.execute(u"update 系统设置 set 值='abc' where 名称='借期天数'"_s));
    EXPECT_EQ(readLendingRules(database).loanPeriodDays, kDefaultLoanPeriodDays);
}

TEST_F(DeskTest, LendingObeysEachRuleAndSaysWhich)
{
    addBook(u"A00004"_s, u"水浒传"_s);
    ASSERT_TRUE(saveLendingRules(database, {10, 2, false}));
    circulation.lend(u"201409001"_s, u"A00001"_s);
    EXPECT_EQ(view.rows.value(0).dueDate, u"2016年3月31日"_s); // ten days
    EXPECT_EQ(view.rows.value(0).daysLeft, u"10"_s);
    circulation.lend(u"201409001"_s, u"A00002"_s);
    ASSERT_EQ(view.rows.size(), 2);

    dialogs.clear();
    const QStringList before = allTables();
    circulation.lend(u"201409001"_s, u"A00004"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Refused);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"该读者已借 2 本，按规定每人最多可借 2 本，不能再借！"_s});
    EXPECT_EQ(allTables(), before);

    // Eleven days on, both loans are overdue: listed first, and they block.
    ASSERT_TRUE(saveLendingRules(database, {10, 0, false}));
    clock.advanceSeconds(11 * 86400);
    dialogs.clear();
    circulation.lend(u"201409001"_s, u"A00004"_s);
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"该读者有超期未还的图书，按规定须先还书才能再借！"_s});
    EXPECT_EQ(allTables(), before);
    EXPECT_TRUE(isOverdue(view.rows.value(0)));

    // The defaults let the same lending through.
    ASSERT_TRUE(saveLendingRules(database, {}));
    dialogs.clear();
    circulation.lend(u"201409001"_s, u"A00004"_s);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(view.rows.size(), 3);
}

TEST_F(DeskTest, OverdueLoansAreListedFirstAndReturnedByTheirOwnRow)
{
    ASSERT_TRUE(database.execute(
        u"update 读者数据 set 图书编号串='A00001|A00002|',日期编号串='2016年3月20日|2016年3月1日|',书名串='红楼梦|西游记|' where 借书证号='201409001'"_s));
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A00001','201409001')"_s));
    ASSERT_TRUE(database.execute(u"insert into 借出数据 values('A00002','201409001')"_s));
    circulation.showReaderLoans(u"201409001"_s);
    ASSERT_EQ(view.rows.size(), 2);
    EXPECT_EQ(view.rows[0].bookNumber, u"A00002"_s);
    EXPECT_EQ(view.rows[0].daysLeft, u"-15"_s);
    // Row 1 as shown is A00001: it goes, and the stored order stays.
    circulation.returnSelected(u"201409001"_s, 1);
    EXPECT_EQ(tableRows(kReaderTable).first(),
              u"初一(3)班|张 三|201409001|A00002||2016年3月1日||西游记|"_s);
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00001|0"_s, u"A00002|201409001"_s}));
}

class ScanDeskTest : public test::CirculationFixture
{
protected:
    void SetUp() override
    {
        CirculationFixture::SetUp();
        addBook(u"B00001"_s, u"三国演义"_s, u"9787000000001"_s);
        addBook(u"B00002"_s, u"论语"_s, u"9787000000002"_s);
        addBook(u"B00003"_s, u"论语"_s, u"9787000000002"_s); // two copies, one barcode
        addBook(u"201409002"_s, u"撞号的书"_s); // a book numbered as a card
    }
    KeptCirculationView deskView;
    test::ScriptedDialogs questions;
    ScanDesk desk{database, clock, deskView, questions};
};

TEST_F(ScanDeskTest, EachCodeDoesWhatItNames)
{
    const struct
    {
        QString code;
        ScanKind kind;
        QString message;
        QString current; // the current reader afterwards
    } cases[] = {
        {u"A00001"_s, ScanKind::Refused, u"请先扫描借书证"_s, {}},
        {u"201409001"_s, ScanKind::Reader, u"当前读者：初一(3)班 张 三"_s, u"201409001"_s},
        {u"A00001"_s, ScanKind::Lent, u"《红楼梦》借给 初一(3)班 张 三"_s, u"201409001"_s},
        {u"9787000000001"_s, ScanKind::Lent, u"《三国演义》借给 初一(3)班 张 三"_s, u"201409001"_s},
        {u"A00001"_s, ScanKind::Returned, u"《红楼梦》已由 初一(3)班 张 三（201409001）归还"_s,
         u"201409001"_s},
        {u"9787000000002"_s, ScanKind::Refused,
         u"条形码 9787000000002 印在多本图书上，请扫描图书编号"_s, u"201409001"_s},
        {u"201409002"_s, ScanKind::Refused,
         u"201409002 既是借书证号又是图书编号，无法判断，未做任何操作"_s, u"201409001"_s},
        {u"X9"_s, ScanKind::Refused, u"无此借书证号或图书编号：X9"_s, u"201409001"_s},
        {u"0"_s, ScanKind::Refused, u"“0”不是借书证号，也不是图书编号"_s, u"201409001"_s},
        {u"  "_s, ScanKind::Ignored, {}, u"201409001"_s},
    };
    for (const auto &c : cases) {
        const ScanResult result = desk.scan(c.code);
        EXPECT_EQ(result.kind, c.kind) << c.code.toStdString();
        EXPECT_EQ(result.message, c.message) << c.code.toStdString();
        EXPECT_EQ(desk.currentCard(), c.current) << c.code.toStdString();
    }
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00001|0"_s, u"B00001|201409001"_s}));
    EXPECT_EQ(deskView.rows.size(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty()); // nothing ever opens a box
    EXPECT_TRUE(questions.shown().isEmpty());
}

TEST_F(ScanDeskTest, ABookIsReturnedFromWhoeverHoldsItAndRulesStillApply)
{
    circulation.lend(u"201409001"_s, u"A00001"_s);
    ASSERT_TRUE(saveLendingRules(database, {5, 1, true}));
    // Reader 201409001 holds one book: the limit refuses a second.
    desk.scan(u"201409001"_s);
    const ScanResult refused = desk.scan(u"B00002"_s);
    EXPECT_EQ(refused.kind, ScanKind::Refused);
    EXPECT_EQ(refused.message, u"该读者已借 1 本，按规定每人最多可借 1 本，不能再借！"_s);
    // Returning their book frees the place.
    EXPECT_EQ(desk.scan(u"A00001"_s).kind, ScanKind::Returned);
    EXPECT_EQ(desk.scan(u"B00002"_s).kind, ScanKind::Lent);

    // Ending the reader: the next book on the shelf is refused again.
    desk.endReader();
    EXPECT_EQ(desk.scan(u"A00002"_s).message, u"请先扫描借书证"_s);
}

TEST_F(ScanDeskTest, ABookOutToAnotherPupilAsksBeforeItChangesHands)
{
    // 李四 has 红楼梦; 张 三 is at the counter with it in hand.
    circulation.lend(u"201409002"_s, u"A00001"_s);
    circulation.lend(u"201409002"_s, u"A00002"_s);
    desk.scan(u"201409001"_s);
    const QString question =
        u"《红楼梦》借给了 初二(1)班 李四（201409002）。还书后借给 初一(3)班 张 三？"_s;
    const QString options = u"\n还书并借给 初一(3)班 张 三（Enter）\n只还书（Esc）"_s;

    // Enter: back from 李四, lent to 张 三.
    questions.answerChoices({0});
    const ScanResult passed = desk.scan(u"A00001"_s);
    ASSERT_EQ(questions.shown().size(), 1);
    EXPECT_EQ(questions.shown().constLast().text, question + options);
    EXPECT_EQ(passed.kind, ScanKind::Lent);
    EXPECT_EQ(passed.message,
              u"《红楼梦》已由 初二(1)班 李四（201409002）归还，借给 初一(3)班 张 三"_s);
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00001|201409001"_s, u"A00002|201409002"_s}));
    EXPECT_EQ(deskView.readerText, u"班别：初一(3)班  姓名：张 三  已借图书：1 本"_s);

    // Esc: only back from 李四; 张 三 stays current and on the panel.
    questions.answerChoices({-1});
    const ScanResult back = desk.scan(u"A00002"_s);
    EXPECT_EQ(back.kind, ScanKind::Returned);
    EXPECT_EQ(back.cardNumber, u"201409002"_s);
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00001|201409001"_s, u"A00002|0"_s}));
    EXPECT_EQ(desk.currentCard(), u"201409001"_s);
    EXPECT_EQ(deskView.readerText, u"班别：初一(3)班  姓名：张 三  已借图书：1 本"_s);

    // Enter, but the rules refuse 张 三 a second book: back from 李四 all
    // the same, and the message says why it was not lent on.
    ASSERT_TRUE(saveLendingRules(database, {5, 1, true}));
    circulation.lend(u"201409002"_s, u"A00002"_s);
    questions.answerChoices({0});
    const ScanResult refused = desk.scan(u"A00002"_s);
    EXPECT_EQ(refused.kind, ScanKind::Refused);
    EXPECT_EQ(refused.message,
              u"《西游记》已由 初二(1)班 李四（201409002）归还；未能借给 初一(3)班 张 三："
              "该读者已借 1 本，按规定每人最多可借 1 本，不能再借！"_s);
    EXPECT_EQ(tableRows(kLentTable), (QStringList{u"A00001|201409001"_s, u"A00002|0"_s}));

    // With no current reader the book is returned without a question, and
    // the panel shows nobody.
    circulation.lend(u"201409002"_s, u"A00002"_s);
    desk.endReader();
    const qsizetype asked = questions.shown().size();
    EXPECT_EQ(desk.scan(u"A00002"_s).kind, ScanKind::Returned);
    EXPECT_EQ(questions.shown().size(), asked);
    EXPECT_TRUE(deskView.readerText.isEmpty());
}

TEST_F(ScanDeskTest, AFailedWriteIsRolledBackAndReported)
{
    desk.scan(u"201409001"_s);
    const QStringList before = allTables();
    failWrites(u"INSERT"_s, u"借阅报表"_s);
    const ScanResult result = desk.scan(u"A00002"_s);
    EXPECT_EQ(result.kind, ScanKind::Failed);
    EXPECT_EQ(result.message, u"记录借阅报表失败"_s);
    EXPECT_FALSE(database.inTransaction());
    healWrites(u"借阅报表"_s);
    EXPECT_EQ(allTables(), before);
}

// A desk whose server went away mid-session: a card that cannot be read is
// no unknown card, and every message says the connection broke. The next
// action once the server is back finds the library as it was.
TEST_F(DeskTest, AServerGoneAwaySaysSoInsteadOfNoSuchCard)
{
    if (!database.isServer())
        GTEST_SKIP() << "a server library only";
    const QString name = session.serverAddress().section(u'/', 3).section(u'?', 0, 0);
    test::TestServer &server = test::TestServer::instance();
    const auto allowConnections = [&](bool allow) {
        return server.run(u"postgres"_s,
                          u"alter database \""_s + name + u"\" allow_connections "_s
                              + (allow ? u"true"_s : u"false"_s));
    };
    const QStringList before = allTables();
    ASSERT_TRUE(allowConnections(false));
    ASSERT_TRUE(server.run(u"postgres"_s,
                           u"select pg_terminate_backend(pid) from pg_stat_activity where "
                           "datname = '"_s
                               + name + u"'"_s));
    const QString broken = u"与图书馆服务器的连接中断，这次操作没有写入任何内容："_s;

    EXPECT_FALSE(circulation.showReaderLoans(u"201409001"_s));
    EXPECT_TRUE(view.readerText.startsWith(u"读取读者数据失败\n"_s + broken))
        << view.readerText.toStdString();

    dialogs.clear();
    circulation.lend(u"201409001"_s, u"A00001"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Failed);
    ASSERT_EQ(dialogs.noticeTexts().size(), 1);
    EXPECT_TRUE(dialogs.noticeTexts().first().contains(broken));

    KeptCirculationView deskView;
    ScanDesk desk{database, clock, deskView, dialogs};
    const ScanResult scanned = desk.scan(u"201409001"_s);
    EXPECT_EQ(scanned.kind, ScanKind::Failed);
    EXPECT_TRUE(scanned.message.contains(broken)) << scanned.message.toStdString();

    ASSERT_TRUE(allowConnections(true));
    EXPECT_TRUE(circulation.showReaderLoans(u"201409001"_s));
    EXPECT_EQ(view.readerText, u"班别：初一(3)班  姓名：张 三  已借图书：0 本"_s);
    EXPECT_EQ(allTables(), before);
}

} // namespace
