// A file chosen in the window to save to is never one of the library's own.
#include "common/filechoice.h"
#include "support/libraryfixture.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class SaveChoice : public test::LibraryFixture
{ };

TEST_F(SaveChoice, TheLibraryAndItsBackupsAreRefusedWithTheReason)
{
    SKIP_ON_SERVER();
    const QString library = session.databasePath();
    const QString backup = folder.file(u"数据库2016-03-21 15-40-06.sdb"_s);
    ASSERT_TRUE(QFile::copy(library, backup));
    dialogs.answerFileChoices({library, backup, folder.file(u"统计.xlsx"_s)});
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(
            chooseFileOf(dialogs, FileKind::ReportExport, FileChoiceMode::Save, folder.path())
                .isEmpty());
    EXPECT_EQ(dialogs.noticeTexts(),
              (QStringList{u"不能写到图书馆的数据文件上，请另选文件："_s + library,
                           u"不能写到图书馆的备份文件上，请另选文件："_s + backup}));
    EXPECT_EQ(chooseFileOf(dialogs, FileKind::ReportExport, FileChoiceMode::Save, folder.path()),
              folder.file(u"统计.xlsx"_s));
    // Opening a backup (to restore it, say) is no output.
    dialogs.answerFileChoices({backup});
    EXPECT_EQ(chooseFileOf(dialogs, FileKind::ReportExport, FileChoiceMode::Open, folder.path()),
              backup);
}

} // namespace
