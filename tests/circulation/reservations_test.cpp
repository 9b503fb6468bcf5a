// Reserving a title, the queue, the hold at the return and its expiry.
#include "catalogue/titleindex.h"
#include "circulation/lendingrules.h"
#include "circulation/reservations.h"
#include "circulation/reserveprompt.h"
#include "circulationfixture.h"
#include "store/reservationstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// 红楼梦 has two copies, both out to 张 三; 王五 is a third reader.
class ReservationTest : public test::CirculationFixture
{
protected:
    // Every test starts with both copies of the title out to card 201409001 and none on the shelf,
    // the state in which a reservation is allowed; card 201409003 is added as a reader with no
    // loans.
    void SetUp() override
    {
        CirculationFixture::SetUp();
        // A00004 gets the same title as A00001, making the two copies of one title; reservations
        // are kept per title, so either book number reaches the same queue.
        addBook(u"A00004"_s, u"红楼梦"_s);
        addReader(u"初三(2)班"_s, u"王五"_s, u"201409003"_s);
        // A00002 stays on the shelf; the first refusal case relies on that.
        for (const QString &book : {u"A00001"_s, u"A00004"_s}) {
            circulation.lend(u"201409001"_s, book);
            // A fatal failure here ends SetUp, and gtest then skips the test body instead of
            // running it on a half-built library.
            ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
        }
    }
    ReservationOutcome reserve(const QString &card, const QString &book)
    {
        return reservations.reserve(card, book);
    }
    // Each reservation becomes card, title, state text and held book number joined by spaces; a
    // waiting reservation holds no book, so its line ends in a space, e.g. "201409002 红楼梦 等待 ".
    QStringList listed()
    {
        QStringList lines;
        const std::optional<QList<ReservationLine>> all = reservations.list();
        // If list() fails, this records it, and the empty fallback below makes the caller's
        // comparison fail too, without touching an empty optional.
        EXPECT_TRUE(all.has_value());
        for (const ReservationLine &line : all.value_or(QList<ReservationLine>()))
            lines << line.cardNumber + u' ' + line.title + u' ' + line.stateText() + u' '
                    + line.heldBook;
        return lines;
    }
    void setDay(int month, int day) { clock.set(QDateTime(QDate(2016, month, day), QTime(9, 0))); }

    // Built on the fixture's database and clock, so it reads what the circulation writes and moves
    // with setDay; the base subobject is constructed before this member, so both already exist.
    Reservations reservations{database, clock};
};

TEST_F(ReservationTest, ReservingIsRefusedWhereItMakesNoSense)
{
    // Card 201409002 reserves first so that its later try through A00004, the other copy, meets
    // the per-title duplicate refusal.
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
    // The cases are a title with a copy on the shelf, a reader already holding a copy of it, a
    // second reservation of the same title, an unknown card, an unknown book and card "0".
    for (const auto &c : cases) {
        const QStringList before = tableRows(kReservationsTable);
        const ReservationOutcome outcome = reserve(c.card, c.book);
        EXPECT_EQ(outcome.result, ReservationResult::Refused) << c.message.toStdString();
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(tableRows(kReservationsTable), before);
        // Every refusal path must end its transaction; one left open would hold the next write.
        EXPECT_FALSE(database.inTransaction());
    }
}

// Each path must leave the library as SetUp did, both copies lent to 201409001 and no reservation,
// because the next iteration starts from there.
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
             // returnSelected takes a row of the list last shown, so the loans are shown first and
             // the row holding A00001 is looked up rather than assumed.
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
        // Reserving through A00004 still joins the queue of A00001's title, so this reader is
        // second.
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
        // The hold runs from the return day for the rule's hold days: returned on day 21 with
        // three days, it is kept to 21 + 3 = 24, and the held book number ends the line.
        EXPECT_EQ(listed(),
                  (QStringList{u"201409002 红楼梦 保留至 2016-03-24 A00001"_s,
                               u"201409003 红楼梦 等待 "_s}));

        // Only its reader may take it; that ends the reservation.
        circulation.lend(u"201409003"_s, u"A00001"_s);
        // The held copy is refused even to the next reader in the queue, and the refusal repeats
        // the hold notice.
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
        // Cancelling frees the copy with nobody left waiting, so 201409001 can borrow it again and
        // the loop restarts from the SetUp state.
        ASSERT_EQ(reservations.cancel(u"201409003"_s, u"A00001"_s).result, ReservationResult::Done);
        EXPECT_EQ(listed(), QStringList());
        circulation.lend(u"201409001"_s, u"A00001"_s);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
    }
}

TEST_F(ReservationTest, AnExpiredHoldGoesToTheNextReaderThenBackToTheShelf)
{
    // Under these rules a hold ends two days after the return day, as the expectations below show:
    // 21 + 2 = 23.
    ASSERT_TRUE(saveLendingRules(database, LendingRules{5, 0, true, 60, 1, 2}));
    reserve(u"201409002"_s, u"A00001"_s);
    reserve(u"201409003"_s, u"A00001"_s);
    circulation.returnFrom(u"201409001"_s, u"A00001"_s); // 21 March: kept to the 23rd
    EXPECT_EQ(listed().constFirst(), u"201409002 红楼梦 保留至 2016-03-23 A00001"_s);

    // The last day still belongs to the hold, so the copy stays refused to the second reader.
    setDay(3, 23); // the last day of the hold: still kept
    circulation.lend(u"201409003"_s, u"A00001"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Refused);

    // On day 24 the first hold has lapsed: that reservation is gone and the copy is held for the
    // next reader, from 24 for two days to 26.
    setDay(3, 24);
    EXPECT_EQ(listed(), QStringList{u"201409003 红楼梦 保留至 2016-03-26 A00001"_s});
    // The second hold ended on 26; on 27 the copy is lendable to anyone, including the reader
    // whose hold lapsed.
    setDay(3, 27);
    // Nobody waits any more: the copy is on the shelf, for anyone.
    circulation.lend(u"201409002"_s, u"A00001"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Done)
        << circulation.lastMessage().toStdString();
    EXPECT_EQ(listed(), QStringList());
}

// Search results and `books` read alone, never writing: a hold that ran
// out shows passed on from the day it did, before any lending settles it.
TEST_F(ReservationTest, AHoldThatRanOutShowsPassedOnInTheSearchResults)
{
    ASSERT_TRUE(saveLendingRules(database, LendingRules{5, 0, true, 60, 1, 2}));
    reserve(u"201409002"_s, u"A00001"_s);
    reserve(u"201409003"_s, u"A00001"_s);
    circulation.returnFrom(u"201409001"_s, u"A00001"_s); // 21 March: kept to the 23rd
    TitleIndexKeeper keeper(database);
    // Looks up A00001 among the title's matches in the index for today's date and returns its
    // state text and card, or "missing" if the index or the book is not found.
    const auto stateOfA00001 = [&]() -> QString {
        const std::shared_ptr<const TitleIndex> index = keeper.current(clock.now().date());
        EXPECT_TRUE(index);
        for (int position : index ? index->matchTitle(u"红楼梦"_s) : std::vector<int>())
            if (index->book(position).bookNumber == u"A00001"_s) {
                const BookWhereabouts where = index->whereabouts(position);
                return where.stateText() + u' ' + where.cardNumber;
            }
        return u"missing"_s;
    };
    // Stored rows before the day loop; the comparison after it shows that neither the index nor
    // heldCopies wrote while working out the lapsed holds.
    const QStringList stored = tableRows(kReservationsTable);
    const struct
    {
        int day;
        QString state;
        QHash<QString, QString> held;
    } days[] = {
        {23, u"预约保留 201409002"_s, {{u"A00001"_s, u"201409002"_s}}},
        {24, u"预约保留 201409003"_s, {{u"A00001"_s, u"201409003"_s}}}, // the next in the queue
        {26, u"预约保留 201409003"_s, {{u"A00001"_s, u"201409003"_s}}},
        {27, u"在架 "_s, {}}, // nobody waits any more
    };
    for (const auto &d : days) {
        setDay(3, d.day);
        EXPECT_EQ(stateOfA00001(), d.state) << d.day;
        // heldCopies maps each held book number to the card it is kept for on the given date; once
        // every hold has lapsed the map is empty.
        EXPECT_EQ(heldCopies(database, clock.now().date()).value_or(QHash<QString, QString>()),
                  d.held)
            << d.day;
    }
    EXPECT_EQ(tableRows(kReservationsTable), stored);
    // The counter's next write stores what the lists showed; the reader
    // whose hold ran out has no reservation left to cancel.
    setDay(3, 24);
    // The stored rows still name 201409002 as holder, but cancelling goes by today's date, on
    // which that hold has already lapsed.
    EXPECT_EQ(reservations.cancel(u"201409002"_s, u"A00001"_s).message, u"该读者没有预约此书"_s);
    circulation.lend(u"201409002"_s, u"A00001"_s);
    EXPECT_EQ(circulation.lastOutcome(), CirculationOutcome::Refused);
    EXPECT_EQ(listed(), QStringList{u"201409003 红楼梦 保留至 2016-03-26 A00001"_s});
    EXPECT_EQ(tableRows(kReservationsTable).size(), 1);
}

// Reserving from the search results asks for the card, then answers as a
// reservation anywhere else does.
TEST_F(ReservationTest, AskingForTheCardReservesOrSaysWhyNot)
{
    const struct
    {
        std::optional<QString> typed;
        QString notice; // empty: nothing is tried, nothing said
    } cases[] = {
        {std::nullopt, {}}, // cancelled
        {u"  "_s, {}},
        {u" 201409002\n"_s, u"已预约《红楼梦》，排在第 1 位"_s},
        {u"201409002"_s, u"该读者已预约此书！"_s},
        {u"201409001"_s, u"该读者已借有此书（图书编号 A00001），不能预约！"_s},
        {u"999"_s, u"无该借书证号"_s},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        // The scripted input dialog returns this answer; nullopt stands for a cancelled dialog.
        dialogs.answerInputs({c.typed});
        // No outcome comes back when nothing was tried, for a cancelled dialog or a card of
        // blanks; a typed card is trimmed, so " 201409002\n" reserves.
        const std::optional<ReservationOutcome> outcome =
            reserveWithCardAsked(dialogs, reservations, u"A00004"_s, u"红楼梦"_s);
        ASSERT_FALSE(dialogs.shown().isEmpty());
        EXPECT_EQ(dialogs.shown()[0].kind, test::ScriptedDialogs::Shown::Kind::Input);
        EXPECT_EQ(dialogs.shown()[0].title, u"预约《红楼梦》"_s);
        // Success and refusal alike show the outcome's message as a notice, so an outcome and a
        // notice always come together.
        EXPECT_EQ(outcome.has_value(), !c.notice.isEmpty());
        EXPECT_EQ(dialogs.noticeTexts(),
                  c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
    }
    EXPECT_EQ(listed(), QStringList{u"201409002 红楼梦 等待 "_s});
}

TEST_F(ReservationTest, CancellingAHoldPassesTheCopyOn)
{
    reserve(u"201409002"_s, u"A00001"_s);
    reserve(u"201409003"_s, u"A00001"_s);
    // Returning A00004 rather than A00001 still serves the title's queue, so the first reader gets
    // A00004 held.
    circulation.returnFrom(u"201409001"_s, u"A00004"_s);
    EXPECT_EQ(reservations.cancel(u"201409003"_s, u"A00002"_s).message, u"该读者没有预约此书"_s);
    // The list's line names the title, as the reservations page cancels it.
    const std::optional<QList<ReservationLine>> lines = reservations.list();
    ASSERT_TRUE(lines && lines->size() == 2);
    EXPECT_EQ(reservations.cancel(lines->at(0)).result, ReservationResult::Done);
    // The freed copy passes to the next reader with a fresh hold from today: 21 + 3 = 24.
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
    // Neither listing nor a return created the reservations table on a file that lacked it.
    EXPECT_FALSE(database.tableExists(kReservationsTable));
}

} // namespace
} // namespace songtao
