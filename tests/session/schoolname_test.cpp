/*
 * Checks the library's school name through its save and read calls: empty before any save, stored
 * without leading or trailing blanks, and replaced by each later save.
 */
#include "session/schoolname.h"
#include "store/settingstable.h"
#include "support/libraryfixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class SchoolName : public test::LibraryFixture
{ };

TEST_F(SchoolName, IsEmptyUntilSavedAndKeptWithoutOuterBlanks)
{
    EXPECT_EQ(readSchoolName(database), QString());
    // A file gains the table only when a setting is first saved.
    EXPECT_EQ(database.tableExists(kSettingsTable), database.isServer());

    // Two leading blanks and one trailing blank go in; the read below must give the bare name.
    ASSERT_TRUE(saveSchoolName(database, u"  松涛小学 "_s));
    EXPECT_EQ(readSchoolName(database), u"松涛小学"_s);
    // A second save replaces the first, so only the newest name is read back.
    ASSERT_TRUE(saveSchoolName(database, u"实验中学"_s));
    EXPECT_EQ(readSchoolName(database), u"实验中学"_s);
}

} // namespace
