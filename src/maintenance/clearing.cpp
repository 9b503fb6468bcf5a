#include "maintenance/clearing.h"

#include "common/dialogs.h"
#include "common/numbertext.h"
#include "maintenance/backups.h"
#include "session/session.h"
#include "store/bookstable.h"
#include "store/lenttable.h"
#include "store/readerstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

struct ClearStep
{
    QString question;
    QString failure;
    QString done; // followed by the number of rows deleted
};

ClearStep clearStep(ClearTarget target)
{
    switch (target) {
    case ClearTarget::Books:
        return {u"确定要清空图书数据吗？"_s, u"清空图书数据失败"_s,
                u"已清空图书数据，删除的图书行数："_s};
    case ClearTarget::Readers:
        return {u"确定要清空读者数据吗？"_s, u"删除读者数据失败"_s,
                u"已清空读者数据，删除的读者行数："_s};
    case ClearTarget::LentBooks:
        break;
    }
    return {u"确定要清空借出数据吗？"_s, u"删除借出数据失败"_s,
            u"已清空借出数据，删除的借出记录行数："_s};
}

bool emptyTable(ClearTarget target, Database &database)
{
    switch (target) {
    case ClearTarget::Books:
        return BooksTable(database).clear();
    case ClearTarget::Readers:
        return ReadersTable(database).clear();
    case ClearTarget::LentBooks:
        break;
    }
    return LentTable(database).clear();
}

} // namespace

bool clearTable(ClearTarget target, Session &session, Dialogs &dialogs, const Clock &clock)
{
    const ClearStep step = clearStep(target);
    if (!dialogs.confirm(step.question, kWarningTitle))
        return false;
    if (!backupDatabase(session, clock)) {
        dialogs.notify(kBackupFailedText, kNoticeTitle, MessageIcon::Error);
        return false;
    }
    if (!emptyTable(target, session.database())) {
        dialogs.notify(step.failure, kNoticeTitle);
        return false;
    }
    dialogs.notify(step.done + integerText(session.database().lastChangeCount()), kNoticeTitle);
    return true;
}

} // namespace songtao
