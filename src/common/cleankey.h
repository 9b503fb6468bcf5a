#pragma once

#include <QString>

namespace songtao {

// Why `key` (a book number or card number, named `keyName` in the message)
// cannot be stored or looked up, or the empty text when it can. Blanks at
// either end make " C1 " a different key from "C1" that looks the same on
// every list; a lone surrogate cannot be stored at all and would come back
// as a replacement byte, so two such keys would become one.
QString keyRefusal(const QString &key, const QString &keyName);

} // namespace songtao
