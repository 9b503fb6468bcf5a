#pragma once

namespace songtao {

class Clock;
class Dialogs;
class Session;

enum class ClearTarget { Books, Readers, LentBooks };

// Empties one table after a confirmation and a fresh backup. Shows the
// confirmation, then what was cleared and how many rows, or the failure
// message; returns true when the table was emptied.
bool clearTable(ClearTarget target, Session &session, Dialogs &dialogs, const Clock &clock);

} // namespace songtao
