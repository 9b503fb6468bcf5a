// The catalogue servers kept in the library's settings, on either engine.
#include "records/lookupservers.h"
#include "store/settingstable.h"
#include "support/libraryfixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

using LookupServers = test::LibraryFixture;

// Each save replaces the whole stored list. After three servers are saved, saving just the third
// leaves only that one, both before and after reopen(), and saving an empty list leaves none. Each
// read must return the servers in the order they were saved.
TEST_F(LookupServers, AreKeptInOrderAndAShorterListLeavesNoneBehind)
{
    // An earlier file has no settings at all: no servers, nothing made.
    EXPECT_EQ(readLookupServers(database), QList<LookupServer>{});
    const QList<LookupServer> three = {
        {u"tcp:z3950.example.cn:210/UCS01"_s, u"unimarc"_s, MarcEncoding::Gb18030},
        {u"localhost:9999/Default"_s, u"usmarc"_s, MarcEncoding::Detect},
        {u"tcp:lx2.loc.gov:210/LCDB"_s, u"usmarc"_s, MarcEncoding::Utf8},
    };
    ASSERT_TRUE(saveLookupServers(database, three));
    EXPECT_EQ(readLookupServers(database), three);
    ASSERT_TRUE(saveLookupServers(database, {three.at(2)}));
    EXPECT_EQ(readLookupServers(database), QList<LookupServer>{three.at(2)});
    // reopen() comes from the fixture. The read after it shows the one-server list outlasting it,
    // as well as being returned right after the save.
    reopen();
    EXPECT_EQ(readLookupServers(database), QList<LookupServer>{three.at(2)});
    ASSERT_TRUE(saveLookupServers(database, {}));
    EXPECT_EQ(readLookupServers(database), QList<LookupServer>{});
}

// A server counts as right exactly when lookupServerRefusal returns an empty text.
TEST(LookupServerRefusal, NamesWhatIsWrong)
{
    const struct
    {
        QString target, syntax;
        bool right;
    } cases[] = {
        {u"tcp:z3950.example.cn:210/UCS01"_s, u"unimarc"_s, true},
        {u"127.0.0.1:21000/Default"_s, u"usmarc"_s, true},
        {u"tcp:host:210"_s, u"usmarc"_s, true},
        {u"tcp:host"_s, u"usmarc"_s, false},
        {u"tcp:host:0/db"_s, u"usmarc"_s, false},
        {u"tcp:host:70000/db"_s, u"usmarc"_s, false},
        {u"tcp:host:210/a|b"_s, u"usmarc"_s, false}, // the settings' separator
        {u"http://host:210/db"_s, u"usmarc"_s, false},
        {u"tcp:host:210/db"_s, u"sutrs"_s, false},
    };
    // A target with no database part, or without the tcp: prefix, is accepted. A target with no
    // port, port 0, port 70000, a '|' in it, or an http scheme is refused, and so is the sutrs
    // syntax.
    for (const auto &c : cases)
        EXPECT_EQ(lookupServerRefusal({c.target, c.syntax, MarcEncoding::Detect}).isEmpty(),
                  c.right)
            << c.target.toStdString() << " " << c.syntax.toStdString();
}

} // namespace
