#pragma once

#include <QStringList>

namespace songtao {

class Dialogs;
class Session;

struct StartOutcome;

// Connects the window to its library on a server. An unreachable server (or
// one refusing this desk) is said with the connection's own cause and the
// choice to try again or to quit; each try gives up within the
// connection's timeout, so the window never hangs on a server that is gone.
// A server that answers but holds no library says what is missing, as a
// file's table check does, and the window opens on what there is.
StartOutcome openServerAtStart(Session &session, Dialogs &dialogs);

// The buttons of the unreachable-server question, in order.
inline const QString kRetryOption = QStringLiteral("重试");
inline const QString kQuitOption = QStringLiteral("退出");

} // namespace songtao
