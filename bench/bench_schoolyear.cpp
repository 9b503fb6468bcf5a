// The new school year of a large school: every class moves up and the
// graduates who hold no book are deleted, both under the write lock.
#include "benchmark.h"
#include "synthetic.h"

#include "common/clock.h"
#include "readers/schoolyear.h"
#include "session/session.h"
#include "store/database.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

constexpr int kReaders = 50000;

// The synthetic classes are written with Arabic numerals, which the
// suggestion leaves alone: each moves up a grade by hand, as a librarian
// would type it, and grade 6 graduates.
QList<ClassMove> movedUp(QList<ClassMove> plan)
{
    for (ClassMove &move : plan) {
        const int grade = move.from.left(1).toInt();
        if (grade >= 6)
            move.to = u"毕业"_s;
        else
            move.to = QString::number(grade + 1) + move.from.mid(1);
    }
    return plan;
}

std::vector<BenchResult> schoolYearCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    if (!session.openLibrary().isEmpty())
        return {{u"school year set-up"_s, -1, 0, {}}};
    ManualClock clock(QDateTime(QDate(2017, 8, 30), QTime(9, 0)));
    qint64 graduates = 0;
    const double promotion = medianMs(
        context.runs,
        [&] {
            // The same register each time: the seed makes it.
            database.execute(u"delete from 读者数据"_s);
            SyntheticLibrary(7).addReaders(database, kReaders);
        },
        [&] {
            const std::optional<QList<ClassMove>> plan = planSchoolYear(database);
            if (!plan)
                return false;
            const SchoolYearOutcome applied = applySchoolYear(session, clock, movedUp(*plan));
            if (applied.result != SchoolYearResult::Applied)
                return false;
            const GraduatesOutcome deleted = deleteGraduates(database);
            graduates = deleted.deleted;
            return deleted.done && deleted.deleted > 0;
        });
    return {{u"new school year: promotion of 50,000 readers, graduates deleted"_s, promotion, 2000,
             u"%1 graduates deleted; includes the backup made first"_s.arg(graduates)}};
}

const Registration registration("school year", schoolYearCases);

} // namespace
} // namespace songtao::bench
