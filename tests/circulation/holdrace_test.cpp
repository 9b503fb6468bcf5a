// Two desks lending one held copy at the same moment, the holder at one and
// another reader at the other: whatever the timing, only the holder gets it.
#include "circulation/circulation.h"
#include "circulation/reservations.h"
#include "store/lenttable.h"
#include "support/libraryfixture.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

constexpr int kRounds = 6;

class HoldRace : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addReader(u"初一(1)班"_s, u"甲"_s, u"R1"_s);
        addReader(u"初一(1)班"_s, u"乙"_s, u"R2"_s);
        addReader(u"初一(1)班"_s, u"丙"_s, u"R3"_s);
        addBook(u"B1"_s, u"哈利·波特"_s, {}, u"罗琳"_s);
    }

    // One desk in a process of its own, lending the book to `card`; its exit
    // status tells whether the lending went through.
    [[noreturn]] void runDesk(const QString &card)
    {
        Database own;
        const bool opened = openAnotherDesk(own);
        test::ScriptedDialogs quiet;
        KeptCirculationView view;
        Circulation circulation(own, quiet, clock, view);
        if (opened)
            circulation.lend(card, u"B1"_s);
        const bool lent = opened && circulation.lastOutcome() == CirculationOutcome::Done;
        own.close();
        _exit(!opened ? 2 : lent ? 0 : 1);
    }
};

TEST_F(HoldRace, TwoDesksNeverHandOneHeldCopyToTwoReaders)
{
    KeptCirculationView view;
    Circulation circulation(database, dialogs, clock, view);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        circulation.lend(u"R1"_s, u"B1"_s);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
        ASSERT_EQ(Reservations(database, clock).reserve(u"R2"_s, u"B1"_s).result,
                  ReservationResult::Done);
        circulation.returnFrom(u"R1"_s, u"B1"_s);
        ASSERT_FALSE(circulation.lastHoldNotice().isEmpty());

        session.close(); // a connection is never carried into a child
        // Which desk starts first alternates from round to round.
        const QString cards[2] = {round % 2 ? u"R3"_s : u"R2"_s, round % 2 ? u"R2"_s : u"R3"_s};
        pid_t desks[2];
        for (int desk = 0; desk < 2; ++desk) {
            desks[desk] = fork();
            ASSERT_GE(desks[desk], 0);
            if (desks[desk] == 0)
                runDesk(cards[desk]);
        }
        int lent = 0;
        for (int desk = 0; desk < 2; ++desk) {
            int status = 0;
            ASSERT_EQ(waitpid(desks[desk], &status, 0), desks[desk]);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_NE(WEXITSTATUS(status), 2);
            if (WEXITSTATUS(status) == 0) {
                ++lent;
                EXPECT_EQ(cards[desk], u"R2"_s);
            }
        }
        EXPECT_EQ(lent, 1);
        ASSERT_EQ(session.openLibrary(), QStringList());
        std::optional<LentRecord> record;
        ASSERT_TRUE(LentTable(database).find(u"B1"_s, record));
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->cardNumber, u"R2"_s);
        EXPECT_EQ(Reservations(database, clock).list().value_or(QList<ReservationLine>()).size(),
                  0);
        circulation.returnFrom(u"R2"_s, u"B1"_s);
        ASSERT_EQ(circulation.lastOutcome(), CirculationOutcome::Done);
    }
}

} // namespace
} // namespace songtao
