/*
 * Checks windowStart, which reads the program's arguments and returns a WindowStart, holding a
 * data folder or a server address, only when the start should open the window. Any other argument
 * list gives no value.
 */
#include "app/windowstart.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Which starts open the window (and where), and which are left to the
// command line, which runs them or explains the mistake.
TEST(WindowStart, OnlyAPlaceForTheLibraryOpensTheWindow)
{
    const QString address = u"postgresql://desk1@server/library"_s;
    const QString folder = QDir::current().absoluteFilePath(u"elsewhere"_s);
    struct Case
    {
        QStringList arguments;
        std::optional<WindowStart> expected;
    };
    // The first field is the data folder and the second the server address, and --data resolves
    // its folder against the current directory. An extra word, a second option, an option with a
    // missing or blank value, an unknown option, --help or --version each give no window.
    const Case cases[] = {
        {{}, WindowStart{}},
        {{u"--database"_s, address}, WindowStart{{}, address}},
        {{u"--database="_s + address}, WindowStart{{}, address}},
        {{u"-database"_s, address}, WindowStart{{}, address}},
        {{u"--data"_s, u"elsewhere"_s}, WindowStart{folder, {}}},
        {{u"--database"_s, address, u"loans"_s, u"R1"_s}, std::nullopt},
        {{u"--data"_s, u"elsewhere"_s, u"check"_s}, std::nullopt},
        {{u"--database"_s, address, u"--data"_s, u"elsewhere"_s}, std::nullopt},
        {{u"--database"_s, address, u"--database"_s, address}, std::nullopt},
        {{u"--database"_s}, std::nullopt},
        {{u"--database"_s, u"  "_s}, std::nullopt},
        {{u"--data"_s, u""_s}, std::nullopt},
        {{u"--database"_s, address, u"--date"_s, u"2016-03-21"_s}, std::nullopt},
        {{u"--help"_s}, std::nullopt},
        {{u"--version"_s}, std::nullopt},
        {{u"books"_s}, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<WindowStart> got =
            windowStart(QStringList{u"songtao-library"_s} + c.arguments);
        const std::string label = c.arguments.join(u' ').toStdString();
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << label;
        if (got) {
            EXPECT_EQ(got->dataFolder, c.expected->dataFolder) << label;
            EXPECT_EQ(got->serverAddress, c.expected->serverAddress) << label;
        }
    }
}

} // namespace
