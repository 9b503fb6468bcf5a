#pragma once

#include <QByteArray>

namespace songtao {

// The store writes one SQL text for both engines with "?" for each value;
// PostgreSQL numbers its parameters ("$1", "$2", ...). Question marks inside
// quoted strings and quoted names stay as they are. `count` receives how
// many parameters the text holds.
QByteArray numberedPlaceholders(const QByteArray &statement, int *count = nullptr);

} // namespace songtao
