#include "maintenance/serverstart.h"

#include "common/dialogs.h"
#include "maintenance/damagedlibrary.h"
#include "session/session.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

StartOutcome openServerAtStart(Session &session, Dialogs &dialogs)
{
    for (;;) {
        const QStringList problems = session.openLibrary();
        if (session.database().isOpen())
            return {problems, false};
        // The connection's message begins "无法连接图书馆服务器：" and names
        // the cause; the address shown never carries a password.
        const QString text = problems.join(u'\n') + u"\n\n服务器："_s + session.location()
            + u"\n\n请检查网络和服务器后重试。"_s;
        const int chosen =
            dialogs.choose(text, u"无法连接图书馆服务器"_s, {kRetryOption, kQuitOption});
        if (chosen != 0)
            return {{}, true};
    }
}

} // namespace songtao
