#pragma once

#include "store/readerrecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace songtao {

class Clock;
class Database;
class Session;

// What the top year of a school becomes.
inline const QString kGraduatedClass = QStringLiteral("毕业");

struct ClassSuggestion
{
    QString next; // the class a year later; the class itself when unknown
    bool recognised = false; // false: the name follows none of the known patterns
};

// The class a year later, by the usual Chinese class names: 一年级…六年级
// (六年级 is the top of a primary school), 七年级…九年级, 初一…初三 and
// 高一…高三, any suffix ("1班", "(3)班") kept; the top year becomes 毕业.
// Any other name is kept as it is and not recognised.
ClassSuggestion suggestNextClass(const QString &className);

// One line of the new school year's plan.
struct ClassMove
{
    QString from; // 原班别
    QString to; // 新班别, as suggested or changed by hand
    bool recognised = false;
    qint64 readers = 0; // 人数
    qint64 booksOut = 0; // 在借数量: books the class's readers hold
};

// Every class of the register, in the order it first appears, with its
// suggestion; nothing when the register cannot be read.
std::optional<QList<ClassMove>> planSchoolYear(Database &database);

enum class SchoolYearResult {
    Applied,
    NothingToChange,
    EmptyClass,
    ForbiddenClass, // a new class with a control character, or too long
    BackupFailed,
    Stale, // the classes changed since the plan was made: nothing written
    WriteFailed
};

struct SchoolYearOutcome
{
    SchoolYearResult result = SchoolYearResult::WriteFailed;
    bool applied = false;
    QString backupPath; // the backup made first
    QString message;
};

// Makes a backup, then renames every class of the plan at once in one
// transaction (a chain 一年级→二年级→三年级 never merges two classes). The
// lending history keeps the classes it recorded; the renames are recorded
// with the day (班级变更) for the statistics. Refused (nothing changed)
// when a new class is empty or not clean (textRefusal()) or the backup
// cannot be made.
SchoolYearOutcome applySchoolYear(Session &session, const Clock &clock,
                                  const QList<ClassMove> &plan);

struct GraduatesOutcome
{
    bool done = false;
    qint64 deleted = 0;
    QList<ReaderRecord> kept; // graduates still holding books
    QString message;
};

// The readers of class 毕业 who hold no book, deleted in one transaction;
// those still holding books are kept and listed.
GraduatesOutcome deleteGraduates(Database &database);
// The same without deleting: who would be deleted, who kept.
std::optional<GraduatesOutcome> findGraduates(Database &database);

} // namespace songtao
