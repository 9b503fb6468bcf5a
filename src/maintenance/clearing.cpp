/*
 * Empties the books, readers or loans table at the librarian's request. planClearing counts what
 * would go, clearingQuestion turns the counts into the confirmation text, and runClearing backs up
 * and then deletes in one transaction. clearTable chains these through the dialogs. A failed
 * backup stops everything before any deletion; a failed deletion is rolled back, and once a backup
 * exists every message names it.
 */
#include "maintenance/clearing.h"

#include "common/dialogs.h"
#include "common/numbertext.h"
#include "maintenance/backups.h"
#include "session/session.h"
#include "store/bookstable.h"
#include "store/database.h"
#include "store/duedatestable.h"
#include "store/lenttable.h"
#include "store/readerstable.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

struct ClearTexts
{
    QString table;
    QString failure;
    QString done; // followed by the number of rows deleted
};

ClearTexts clearTexts(ClearTarget target)
{
    switch (target) {
    case ClearTarget::Books:
        return {u"图书数据"_s, u"清空图书数据失败"_s, u"已清空图书数据，删除的图书行数："_s};
    case ClearTarget::Readers:
        return {u"读者数据"_s, u"删除读者数据失败"_s, u"已清空读者数据，删除的读者行数："_s};
    case ClearTarget::LentBooks:
        // LentBooks falls through to the return after the switch, so the loans texts are also what
        // any value outside the three cases gets.
        break;
    }
    return {u"借出数据"_s, u"删除借出数据失败"_s, u"已清空借出数据，删除的借出记录行数："_s};
}

// Empties the table in one transaction with whatever must go with it; the
// number of the table's rows deleted, or nothing when it failed (and
// nothing changed).
std::optional<qint64> emptyTable(ClearTarget target, Database &database)
{
    if (!database.beginWriteTransaction())
        return std::nullopt;
    bool done = false;
    switch (target) {
    case ClearTarget::Books:
        done = BooksTable(database).clear();
        break;
    case ClearTarget::Readers:
        done = ReadersTable(database).clear();
        break;
    case ClearTarget::LentBooks:
        done = LentTable(database).clear();
        break;
    }
    // This is read straight after the table's own clear, before the loan strings and due dates are
    // written, whose changes would otherwise be counted instead.
    const qint64 deleted = database.lastChangeCount();
    // Readers' loan strings and the due dates are cleared only when emptying the loans table
    // itself succeeded.
    if (done && target == ClearTarget::LentBooks)
        done = ReadersTable(database).clearAllLoans() && DueDatesTable(database).clear();
    // A failed commit is rolled back as well, so on any failure nothing changes and the caller
    // gets nullopt.
    if (!done || !database.commitTransaction()) {
        database.rollbackTransaction();
        return std::nullopt;
    }
    return deleted;
}

} // namespace

std::optional<ClearPlan> planClearing(ClearTarget target, Database &database)
{
    ClearPlan plan;
    plan.target = target;
    std::optional<qint64> rows;
    switch (target) {
    case ClearTarget::Books:
        rows = BooksTable(database).rowCount();
        break;
    case ClearTarget::Readers:
        rows = ReadersTable(database).count();
        break;
    case ClearTarget::LentBooks: {
        rows = LentTable(database).count();
        const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
        const std::optional<qint64> readers = ReadersTable(database).countWithLoans();
        // For loans, all three counts must succeed, while the rows count of the other targets is
        // checked below. openLoans is the number of entries in the map of books out.
        if (!out || !readers)
            return std::nullopt;
        plan.openLoans = out->size();
        plan.readersWithLoans = *readers;
        break;
    }
    }
    if (!rows)
        return std::nullopt;
    plan.rows = *rows;
    return plan;
}

QString clearingQuestion(const ClearPlan &plan)
{
    const ClearTexts texts = clearTexts(plan.target);
    QString text = u"确定要清空"_s + texts.table + u"吗？\n将删除"_s + texts.table + u"中的全部 "_s
        + integerText(plan.rows) + u" 行"_s;
    if (plan.target == ClearTarget::LentBooks) {
        text += u"（其中未还的图书 "_s + integerText(plan.openLoans) + u" 本），并把 "_s
            + integerText(plan.readersWithLoans)
            + u" 位读者的借书记录一并清除（这些图书从此不能再按借出还书）"_s;
    }
    text += u"。\n清空之前会先备份数据库，需要时可在“数据管理”中恢复该备份。"_s;
    return text;
}

ClearOutcome runClearing(ClearTarget target, Session &session, const Clock &clock)
{
    const ClearTexts texts = clearTexts(target);
    ClearOutcome outcome;
    // The backup comes before any deletion; without one the table is left untouched.
    outcome.backupPath = makeBackup(session, clock);
    if (outcome.backupPath.isEmpty()) {
        outcome.message = kBackupFailedText + u"，未清空"_s + texts.table;
        return outcome;
    }
    const QString backupLine =
        u"\n清空前的数据库已备份为："_s + QDir::toNativeSeparators(outcome.backupPath);
    const std::optional<qint64> deleted = emptyTable(target, session.database());
    if (!deleted) {
        outcome.message = texts.failure + backupLine;
        return outcome;
    }
    outcome.cleared = true;
    // For example: "已清空图书数据，删除的图书行数：120" followed by the backup line.
    outcome.message = texts.done + integerText(*deleted) + backupLine;
    return outcome;
}

bool clearTable(ClearTarget target, Session &session, Dialogs &dialogs, const Clock &clock)
{
    const std::optional<ClearPlan> plan = planClearing(target, session.database());
    // Counting failed, so the librarian is told before being asked anything.
    if (!plan) {
        dialogs.notify(u"无法读取"_s + clearTexts(target).table + u"，未清空"_s, kNoticeTitle,
                       MessageIcon::Error);
        return false;
    }
    // A cancel returns false without a further notice.
    if (!dialogs.confirmCancelByDefault(clearingQuestion(*plan), kWarningTitle))
        return false;
    const ClearOutcome outcome = runClearing(target, session, clock);
    dialogs.notify(outcome.message, kNoticeTitle,
                   outcome.cleared ? MessageIcon::None : MessageIcon::Error);
    return outcome.cleared;
}

} // namespace songtao
