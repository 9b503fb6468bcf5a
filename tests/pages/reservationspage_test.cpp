// The reservations page: the queue as `reservations` lists it, the copies
// to put aside, read again when the library or the day changed, and
// cancelling with a question first.
#include "circulation/circulation.h"
#include "circulation/reservations.h"
#include "circulation/reservationspage.h"
#include "pagefixture.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// 红楼梦 (one copy) is out to 张三; 李四 and then 王五 reserve it.
class ReservationsPageTest : public test::PageFixture<ReservationsPage>
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        addReader(u"初一(3)班"_s, u"张三"_s, u"201409001"_s);
        addReader(u"初一(4)班"_s, u"李四"_s, u"201409002"_s);
        addReader(u"初二(1)班"_s, u"王五"_s, u"201409003"_s);
        addBook(u"A00001"_s, u"红楼梦"_s, {}, u"曹雪芹"_s);
        circulation.lend(u"201409001"_s, u"A00001"_s);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
        for (const QString &card : {u"201409002"_s, u"201409003"_s})
            ASSERT_EQ(Reservations(database, clock).reserve(card, u"A00001"_s).result,
                      ReservationResult::Done);
        page->show();
    }
    // Each shown line: card, class, name, title, author, day, state, held copy.
    QStringList shown() const
    {
        QStringList lines;
        const QAbstractItemModel *model = list(u"列表_预约"_s)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList fields;
            for (int column = 0; column < model->columnCount(); ++column)
                fields << model->index(row, column).data().toString();
            lines << fields.join(u'|');
        }
        return lines;
    }
    // What a tab change does: the page hidden and shown again.
    void showAgain() const
    {
        page->hide();
        page->show();
    }
    QString summary() const { return label(u"标签_预约合计"_s)->text(); }

    KeptCirculationView view;
    Circulation circulation{database, dialogs, clock, view};
};

TEST_F(ReservationsPageTest, ShowsTheQueueAndTheCopyToPutAsideAfterTheReturn)
{
    EXPECT_EQ(shown(),
              (QStringList{u"201409002|初一(4)班|李四|红楼梦|曹雪芹|2016-03-21|等待|"_s,
                           u"201409003|初二(1)班|王五|红楼梦|曹雪芹|2016-03-21|等待|"_s}));
    EXPECT_EQ(summary(), u"预约 2 条：等待 2 条，保留待取 0 本"_s);

    // Returned at this desk while another page was in front.
    clock.set(QDateTime(QDate(2016, 3, 23), QTime(9, 0)));
    page->hide();
    ASSERT_EQ(circulation.returnFrom(u"201409001"_s, u"A00001"_s), CirculationOutcome::Done);
    page->show();
    EXPECT_EQ(shown(),
              (QStringList{
                  u"201409002|初一(4)班|李四|红楼梦|曹雪芹|2016-03-21|保留至 2016-03-26|A00001"_s,
                  u"201409003|初二(1)班|王五|红楼梦|曹雪芹|2016-03-21|等待|"_s}));
    EXPECT_EQ(summary(), u"预约 2 条：等待 1 条，保留待取 1 本"_s);
    EXPECT_TRUE(list(u"列表_预约"_s)->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(list(u"列表_预约"_s)->model()->index(1, 0).data(Qt::BackgroundRole).isValid());

    // No write at all: a new day past the hold passes the copy to 王五.
    clock.set(QDateTime(QDate(2016, 3, 27), QTime(9, 0)));
    showAgain();
    EXPECT_EQ(
        shown(),
        (QStringList{
            u"201409003|初二(1)班|王五|红楼梦|曹雪芹|2016-03-21|保留至 2016-03-30|A00001"_s}));

    // Lent to its reader, the reservation ends.
    circulation.lend(u"201409003"_s, u"A00001"_s);
    ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
    showAgain();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(summary(), u"没有预约"_s);
}

TEST_F(ReservationsPageTest, CancellingAsksFirstAndPassesAHeldCopyOn)
{
    click(u"按钮_取消预约"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"请先选择一条预约"_s});

    ASSERT_EQ(circulation.returnFrom(u"201409001"_s, u"A00001"_s), CirculationOutcome::Done);
    click(u"按钮_刷新预约"_s);
    selectRow(u"列表_预约"_s, 0);
    dialogs.answerConfirmations({false, true});
    const QStringList before = tableRows(kReservationsTable);
    click(u"按钮_取消预约"_s);
    EXPECT_EQ(tableRows(kReservationsTable), before);
    EXPECT_EQ(shown().size(), 2);

    click(u"按钮_取消预约"_s);
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown().constLast().text,
              u"取消 初一(4)班 李四（201409002）对《红楼梦》的预约？\n"
              "为其保留的图书 A00001 将留给下一位预约的读者，无人预约则放回书架。"_s);
    EXPECT_EQ(
        shown(),
        (QStringList{
            u"201409003|初二(1)班|王五|红楼梦|曹雪芹|2016-03-21|保留至 2016-03-24|A00001"_s}));
    EXPECT_EQ(dialogs.noticeTexts().size(), 1);
}

// Another desk's or a command's reservation shows when the window is told
// of it (a server's announcement) or at the next showing (a file).
TEST_F(ReservationsPageTest, AnotherDesksChangeShowsWhenTheWindowHearsOfIt)
{
    Database other;
    ASSERT_TRUE(openAnotherDesk(other));
    addReader(u"初三(1)班"_s, u"赵六"_s, u"201409004"_s);
    ASSERT_EQ(Reservations(other, clock).reserve(u"201409004"_s, u"A00001"_s).result,
              ReservationResult::Done);
    page->refreshIfChanged();
    ASSERT_EQ(shown().size(), 3);
    EXPECT_TRUE(shown().constLast().startsWith(u"201409004|初三(1)班|赵六|红楼梦"_s));

    // The librarian's chosen line stays chosen when the list is read again.
    selectRow(u"列表_预约"_s, 1);
    ASSERT_EQ(Reservations(other, clock).cancel(u"201409002"_s, u"A00001"_s).result,
              ReservationResult::Done);
    page->refreshIfChanged();
    ASSERT_EQ(shown().size(), 2);
    const QModelIndexList selected = list(u"列表_预约"_s)->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.constFirst().row(), 0);
}

} // namespace
