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
    EXPECT_FALSE(database.tableExists(kSettingsTable));

    ASSERT_TRUE(saveSchoolName(database, u"  松涛小学 "_s));
    EXPECT_EQ(readSchoolName(database), u"松涛小学"_s);
    ASSERT_TRUE(saveSchoolName(database, u"实验中学"_s));
    EXPECT_EQ(readSchoolName(database), u"实验中学"_s);
}

} // namespace
