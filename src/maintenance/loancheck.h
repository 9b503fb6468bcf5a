#pragma once

#include <QStringList>

#include <optional>

namespace songtao {

class Database;

// Where the readers' loan strings and 借出数据 disagree: a book out to a card
// whose reader's book numbers do not name it (or no reader has that card),
// and a book a reader's strings name that 借出数据 has not out to that card.
// One line each; nothing when the tables cannot be read.
std::optional<QStringList> loanMismatches(Database &database);

} // namespace songtao
