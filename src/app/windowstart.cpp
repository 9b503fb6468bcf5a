/*
 * Decides whether the program opens its window directly, and where. With only the program name it
 * opens the usual library. With exactly one of --data or --database, given once and with nothing
 * else, it opens that folder or server. Any other form returns nothing, so command-line handling
 * takes over.
 */
#include "app/windowstart.h"

#include <QCommandLineParser>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

std::optional<WindowStart> windowStart(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return WindowStart{};
    // Spelled as the command line spells them, so that the same options
    // mean the same with or without a command.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption data(u"data"_s, {}, u"文件夹"_s);
    const QCommandLineOption server(u"database"_s, {}, u"地址"_s);
    parser.addOptions({data, server});
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty())
        return std::nullopt;
    // The equality test refuses both neither option and both options at once.
    if (parser.isSet(data) == parser.isSet(server))
        return std::nullopt;
    if (parser.values(data).size() > 1 || parser.values(server).size() > 1)
        return std::nullopt;
    WindowStart start;
    if (parser.isSet(data)) {
        if (parser.value(data).isEmpty())
            return std::nullopt;
        // A relative folder is made absolute here, against the current directory.
        start.dataFolder = QFileInfo(parser.value(data)).absoluteFilePath();
    } else {
        start.serverAddress = parser.value(server).trimmed();
        if (start.serverAddress.isEmpty())
            return std::nullopt;
    }
    return start;
}

} // namespace songtao
