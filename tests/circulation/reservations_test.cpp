// Reserving a title, the queue, the hold at the return and its expiry.
#include "circulation/lendingrules.h"
#include "circulation/reservations.h"
#include "circulationfixture.h"
#include "store/reservationstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// 红楼梦 has two copies, both out to 张 三; 王五 is a third reader.
class ReservationTest : public test::CirculationFixture
{
protected:
    void SetUp() override
    {
        CirculationFixture::SetUp();
        addBook(u"A00004"_s, u"红楼梦"_s);
        addReader(u"初三(2)班"_s, u"王五"_s, u"201409003"_s);
        for (const QString &book : {u"A00001"_s, u"A00004"_s}) {
            circulation.lend(u"201409001"_s, book);
            ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
        }
    }
    ReservationOutcome reserve(const QString &card, const QString &book)
    {
        return reservations.reserve(card, book);
    }
    QStringList listed()
    {
        QStringList lines;
        const std::optional<QList<ReservationLine>> all = reservations.list();
        EXPECT_TRUE(all.has_value());
        for (const ReservationLine &line : all.value_or(QList<ReservationLine>()))
            lines << line.cardNumber + u' ' + line.title + u' ' + line.stateText() + u' '
                    + line.heldBook;
        return lines;
    }
    void setDay(int month, int day) { clock.set(QDateTime(QDate(2016, month, day), QTime(9, 0))); }

    Reservations reservations{database, clock};
};

TEST_F(ReservationTest, ReservingIsRefusedWhereItMakesNoSense)
{
    ASSERT_EQ(reserve(u"201409002"_s, u"A00001"_s).result, ReservationResult::Done);
    const struct
    {
        QString card;
        QString book;
        QString message;
    } cases[] = {
        {u"201409002"_s, u"A00002"_s, u"此书有在架的图书（图书编号 A00002），请直接借阅！"_s},
        {u"201409001"_s, u"A00004"_s, u"该读者已借有此书（图书编号 A00001），不能预约！"_s},
        {u"201409002"_s, u"A00004"_s, u"该读者已预约此书！"_s},
        {u"999"_s, u"A00001"_s, u"无该借书证号"_s},
        {u"201409002"_s, u"Z9"_s, u"无该图书编号！"_s},
        {u"0"_s, u"A00001"_s, kZeroCardNumberText},
    };
    for (const auto &c : cases) {
        const QStringList before = tableRows(kReservationsTable);
        const ReservationOutcome outcome = reserve(c.card, c.book);
        EXPECT_EQ(outcome.result, ReservationResult::Refused) << c.message.toStdString();
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(tableRows(kReservationsTable), before);
        EXPECT_FALSE(database.inTransaction());
    }
}

TEST_F(ReservationTest, AReturnHoldsTheCopyForTheFirstInTheQueueOnEveryReturnPath)
{
    const struct
    {
        const char *path;
        std::function<void(Circulation &)> returnIt;
    } paths[] = {
        {"scan page",
         [](Circulation &c) {
             QString holder;
             c.returnBook(u"A00001"_s, holder);
         }},
        {"command",
         [](Circulation &c) {
             c.returnFrom(u"201409001"_s, u"A00001"_s);
         }},
        {"lending page",
         [](Circulation &c) {
             c.showReaderLoans(u"201409001"_s);
             const QList<LoanRow> shown = c.shownRows();
             for (int row = 0; row < shown.size(); ++row)
                 if (shown[row].bookNumber == u"A00001"_s)
                     c.returnSelected(u"201409001"_s, row);
         }},
    };
    for (const auto &path : paths) {
        SCOPED_TRACE(path.path);
        ASSERT_EQ(reserve(u"201409002"_s, u"A00001"_s).result, ReservationResult::Done);
        const ReservationOutcome second = reserve(u"201409003"_s, u"A00004"_s);
        EXPECT_EQ(second.message, u"已预约《红楼梦》，排在第 2 位"_s);
        EXPECT_EQ(listed(),
                  (QStringList{u"201409002 红楼梦 等待 "_s, u"201409003 红楼梦 等待 "_s}));

        path.returnIt(circulation);
        EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
        const QString notice = u"预约：请留给 初二(1)班 李四（201409002）"_s;
        EXPECT_EQ(circulation.lastHoldNotice(), notice);
        EXPECT_TRUE(view.availability.contains(notice))
            << view.availability.join(u'/').toStdString();
        EXPECT_EQ(listed(),
                  (QStringList{u"201409002 红楼梦 保留至 2016-03-24 A00001"_s,
                               u"201409003 红楼梦 等待 "_s}));

        // Only its reader may take it; that ends the reservation.
        circulation.lend(u"201409003"_s, u"A00001"_s);
        EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Refused);
        EXPECT_EQ(
            circulation.lastMessage(),
            u"该图书已为预约的读者保留，不能借给其他读者（预约：请留给 初二(1)班 李四（201409002））"_s);
        circulation.lend(u"201409002"_s, u"A00001"_s);
        EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
        EXPECT_EQ(listed(), QStringList{u"201409003 红楼梦 等待 "_s});

        // Back to where the path started: 张 三 holds both copies again.
        QString holder;
        circulation.returnBook(u"A00001"_s, holder);
        EXPECT_EQ(circulation.lastHoldNotice(), u"预约：请留给 初三(2)班 王五（201409003）"_s);
        ASSERT_EQ(reservations.cancel(u"201409003"_s, u"A00001"_s).result, ReservationResult::Done);
        EXPECT_EQ(listed(), QStringList());
        circulation.lend(u"201409001"_s, u"A00001"_s);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
    }
}

TEST_F(ReservationTest, AnExpiredHoldGoesToTheNextReaderThenBackToTheShelf)
{
    ASSERT_TRUE(saveLendingRules(database, LendingRules{5, 0, true, 60, 1, 2}));
    reserve(u"201409002"_s, u"A00001"_s);
    reserve(u"201409003"_s, u"A00001"_s);
    circulation.returnFrom(u"201409001"_s, u"A00001"_s); // 21 March: kept to the 23rd
    EXPECT_EQ(listed().constFirst(), u"201409002 红楼梦 保留至 2016-03-23 A00001"_s);

    setDay(3, 23); // the last day of the hold: still kept
    circulation.lend(u"201409003"_s, u"A00001"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Refused);

    setDay(3, 24);
    EXPECT_EQ(listed(), QStringList{u"201409003 红楼梦 保留至 2016-03-26 A00001"_s});
    setDay(3, 27);
    // Nobody waits any more: the copy is on the shelf, for anyone.
    circulation.lend(u"201409002"_s, u"A00001"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Done)
        << circulation.lastMessage().toStdString();
    EXPECT_EQ(listed(), QStringList());
}

TEST_F(ReservationTest, CancellingAHoldPassesTheCopyOn)
{
    reserve(u"201409002"_s, u"A00001"_s);
    reserve(u"201409003"_s, u"A00001"_s);
    circulation.returnFrom(u"201409001"_s, u"A00004"_s);
    EXPECT_EQ(reservations.cancel(u"201409003"_s, u"A00002"_s).message, u"该读者没有预约此书"_s);
    EXPECT_EQ(reservations.cancel(u"201409002"_s, u"A00001"_s).result, ReservationResult::Done);
    EXPECT_EQ(listed(), QStringList{u"201409003 红楼梦 保留至 2016-03-24 A00004"_s});
    EXPECT_EQ(heldCopies(database, clock.now().date()).value_or(QHash<QString, QString>()),
              (QHash<QString, QString>{{u"A00004"_s, u"201409003"_s}}));
}

TEST_F(ReservationTest, AFileThatWasOnlyReadGetsNoTable)
{
    SKIP_ON_SERVER();
    EXPECT_EQ(listed(), QStringList());
    circulation.returnFrom(u"201409001"_s, u"A00001"_s);
    EXPECT_TRUE(circulation.lastHoldNotice().isEmpty());
    EXPECT_FALSE(database.tableExists(kReservationsTable));
}

} // namespace
} // namespace songtao
