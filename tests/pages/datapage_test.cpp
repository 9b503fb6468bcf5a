#include "maintenance/datapage.h"
#include "pagefixture.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

class DataPageTest : public test::PageFixture<DataPage>
{
protected:
    QStringList backups() const
    {
        QStringList entries;
        const auto *list = test::control<QListWidget>(page.get(), u"列表框1"_s);
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        return entries;
    }
};

TEST_F(DataPageTest, BackupIsListedAndConfirmed)
{
    click(u"按钮_备份数据库"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"备份数据库成功"_s});
    EXPECT_EQ(dialogs.shown().at(0).title, u"提示"_s);
    EXPECT_EQ(backups(), QStringList{folder.path() + u"/数据库2016年3月21日15时40分6秒.sdb"_s});

    // A backup that cannot be made says so; the list is refreshed all the same.
    session.close();
    ASSERT_TRUE(QFile::remove(test::databaseFile()));
    dialogs.clear();
    clock.advanceSeconds(1);
    click(u"按钮_备份数据库"_s);
    EXPECT_EQ(dialogs.noticeTexts(), QStringList{u"备份数据库失败"_s});
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(DataPageTest, ClearingAsksThenBacksUpAndEmpties)
{
    addBook(u"A1"_s, u"书"_s);
    dialogs.answerConfirmations({false, true});
    click(u"按钮_清空图书数据"_s);
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(tableRows(kBookTable).size(), 1);
    click(u"按钮_清空图书数据"_s);
    EXPECT_EQ(backups().size(), 1);
    EXPECT_TRUE(tableRows(kBookTable).isEmpty());
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"已清空图书数据，删除的图书行数：1\n清空前的数据库已备份为："_s
                          + QDir::toNativeSeparators(backups().at(0))});
    EXPECT_TRUE(dialogs.shown().at(0).cancelByDefault);
}

TEST_F(DataPageTest, RestoreAChosenBackupAfterSeeingWhatItHolds)
{
    addBook(u"A1"_s, u"书"_s);
    addReader(u"初一(1)班"_s, u"甲"_s, u"1"_s);
    click(u"按钮_备份数据库"_s);
    addBook(u"A2"_s, u"书二"_s);
    clock.advanceSeconds(60);
    dialogs.clear();

    auto *list = test::control<QListWidget>(page.get(), u"列表框1"_s);
    QPushButton *restore = button(u"按钮_恢复备份"_s);
    EXPECT_FALSE(restore->isEnabled()); // nothing chosen yet
    list->setCurrentRow(0);
    EXPECT_TRUE(restore->isEnabled());

    dialogs.answerConfirmations({false, true});
    click(u"按钮_恢复备份"_s);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown().at(0).text.contains(
        u"备份时间：2016年3月21日15时40分6秒，图书 1 本，读者 1 人，在借 0 本"_s));
    EXPECT_EQ(tableRows(kBookTable).size(), 2); // cancelled: nothing changed

    list->setCurrentRow(0);
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(tableRows(kBookTable).size(), 1);
    EXPECT_FALSE(restore->isEnabled()); // the list was read anew: nothing chosen
    ASSERT_EQ(dialogs.noticeTexts().size(), 1);
    EXPECT_TRUE(dialogs.noticeTexts().at(0).startsWith(
        u"数据库已恢复为 2016年3月21日15时40分6秒 的备份"_s));
    // The backup made before the restore heads the list.
    EXPECT_EQ(backups().size(), 2);
    EXPECT_TRUE(backups().at(0).endsWith(u"数据库2016年3月21日15时41分6秒.sdb"_s));
}

TEST_F(DataPageTest, KeepsTheNewestBackupsItIsSetTo)
{
    auto *keep = test::control<QSpinBox>(page.get(), u"数字框_保留备份份数"_s);
    EXPECT_EQ(keep->value(), 0);
    EXPECT_EQ(keep->text(), u"全部"_s);
    for (int i = 0; i < 3; ++i) {
        click(u"按钮_备份数据库"_s);
        clock.advanceSeconds(1);
    }
    keep->setValue(2);
    Q_EMIT keep->editingFinished();
    click(u"按钮_备份数据库"_s);
    EXPECT_EQ(backups().size(), 2);
    EXPECT_TRUE(backups().at(0).endsWith(u"15时40分9秒.sdb"_s));
}

TEST_F(DataPageTest, SaysWhereTheLibraryLives)
{
    const QLabel *where = label(u"标签_数据位置"_s);
    const QString text = u"数据库及其备份所在的文件夹："_s + folder.path();
    EXPECT_EQ(where->toolTip(), text);
    // A long path is shortened in the middle, never cut off unseen.
    EXPECT_TRUE(where->text() == text || where->text().contains(QChar(0x2026)));
    EXPECT_LE(where->fontMetrics().horizontalAdvance(where->text()), where->width());
    // In the form's empty band: no control of the form is covered.
    for (const QWidget *control : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control == where)
            continue;
        EXPECT_FALSE(control->geometry().intersects(where->geometry()))
            << control->objectName().toStdString();
    }
}

} // namespace
