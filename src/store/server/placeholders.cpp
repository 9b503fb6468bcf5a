#include "store/server/placeholders.h"

namespace songtao {

QByteArray numberedPlaceholders(const QByteArray &statement, int *count)
{
    QByteArray numbered;
    numbered.reserve(statement.size() + 16);
    int parameters = 0;
    char quote = 0; // the quote character of the string or name we are in
    for (const char c : statement) {
        if (quote != 0) {
            // A doubled quote closes and reopens at once: the same result.
            if (c == quote)
                quote = 0;
            numbered += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            numbered += c;
        } else if (c == '?') {
            numbered += '$';
            numbered += QByteArray::number(++parameters);
        } else {
            numbered += c;
        }
    }
    if (count != nullptr)
        *count = parameters;
    return numbered;
}

} // namespace songtao
