#include "maintenance/datapage.h"
#include "maintenance/lookupserverspage.h"
#include "maintenance/serveraddresspage.h"
#include "pagefixture.h"
#include "records/lookupservers.h"
#include "session/deskserver.h"
#include "store/schema.h"
#include "support/testserver.h"
#include "web/catalogueserver.h"
#include "web/catalogueserving.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpServer>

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

// The desk's own settings keep the address; a password never goes there
// (nor a text that is no address), and the desk can go back to its file.
TEST_F(DataPageTest, TheServerAddressIsKeptForThisDeskNeverAPassword)
{
    EXPECT_EQ(button(u"connectServerButton"_s)->text(), u"连接图书馆服务器…"_s);
    ServerAddressPage box(dialogs, session.location());
    box.show();
    const QSignalSpy accepted(&box, &QDialog::accepted);
    auto *address = test::control<QLineEdit>(&box, u"编辑框_服务器地址"_s);
    const auto save = [&box] {
        QTest::mouseClick(test::control<QPushButton>(&box, u"按钮_保存服务器地址"_s),
                          Qt::LeftButton);
    };
    const struct
    {
        QString address;
        QString because;
    } refused[] = {
        {u"postgresql://desk1:secret@server/library"_s, u"密码"_s},
        {u"postgresql://desk1@server/library?password=secret"_s, u"密码"_s},
        {u"host=server dbname=library password=secret"_s, u"密码"_s},
        {u"host=server dbname='library"_s, u"写法"_s},
        {u"  "_s, u"请填写"_s},
    };
    for (const auto &c : refused) {
        dialogs.clear();
        address->setText(c.address);
        save();
        ASSERT_EQ(dialogs.noticeTexts().size(), 1) << c.address.toStdString();
        EXPECT_TRUE(dialogs.noticeTexts().constFirst().contains(c.because))
            << dialogs.noticeTexts().constFirst().toStdString();
        EXPECT_FALSE(QSettings().contains(u"library/serverAddress"_s)) << c.address.toStdString();
        EXPECT_EQ(accepted.count(), 0);
        EXPECT_TRUE(box.isVisible());
    }

    dialogs.clear();
    address->setText(u" postgresql://desk1@server/library "_s);
    save();
    EXPECT_EQ(dialogs.noticeTexts(),
              QStringList{u"已保存。下次启动程序时打开这个服务器上的图书馆。"_s});
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(QSettings().value(u"library/serverAddress"_s).toString(),
              u"postgresql://desk1@server/library"_s);
    EXPECT_EQ(startServerAddress({}), u"postgresql://desk1@server/library"_s);
    // The command line's address wins over the desk's.
    EXPECT_EQ(startServerAddress(u"postgresql:///other"_s), u"postgresql:///other"_s);

    ServerAddressPage again(dialogs, session.location());
    EXPECT_EQ(test::control<QLineEdit>(&again, u"编辑框_服务器地址"_s)->text(),
              u"postgresql://desk1@server/library"_s);
    QPushButton *local = test::control<QPushButton>(&again, u"按钮_改用本机文件"_s);
    ASSERT_TRUE(local->isEnabled());
    QTest::mouseClick(local, Qt::LeftButton);
    EXPECT_FALSE(QSettings().contains(u"library/serverAddress"_s));
    EXPECT_EQ(startServerAddress({}), QString());
}

TEST_F(DataPageTest, TheConnectionTestSaysWhetherTheServerHoldsALibrary)
{
    test::TestServer &server = test::TestServer::instance();
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    const QString library = server.createLibrary();
    ServerAddressPage box(dialogs, session.location());
    auto *address = test::control<QLineEdit>(&box, u"编辑框_服务器地址"_s);
    const auto *result = test::control<QLabel>(&box, u"标签_连接结果"_s);
    const auto tryAddress = [&](const QString &text) {
        address->setText(text);
        QTest::mouseClick(test::control<QPushButton>(&box, u"按钮_测试连接"_s), Qt::LeftButton);
        return result->text();
    };
    EXPECT_EQ(tryAddress(library), u"连接成功，服务器上的图书馆可以使用。"_s);
    const QString empty = tryAddress(server.address(server.createDatabase()));
    EXPECT_TRUE(empty.contains(u"图书数据"_s)) << empty.toStdString();
    const QString nowhere = tryAddress(u"postgresql://desk@/library?host=/nonexistent&port=1"_s);
    EXPECT_TRUE(nowhere.startsWith(u"无法连接图书馆服务器："_s)) << nowhere.toStdString();
    // Testing keeps nothing.
    EXPECT_FALSE(QSettings().contains(u"library/serverAddress"_s));

    // A window on the server says where its library is, and where the
    // desk's backups go.
    session.close();
    session.setServerAddress(library);
    ASSERT_EQ(session.openLibrary(), QStringList());
    page->refreshBackupList();
    const QString where = label(u"标签_数据位置"_s)->toolTip();
    EXPECT_TRUE(where.startsWith(u"图书馆服务器："_s + library + u"；本机备份所在的文件夹："_s
                                 + folder.path()))
        << where.toStdString();
}

TEST_F(DataPageTest, WebCatalogueServesAsChosenAndIsRememberedByTheDesk)
{
    EXPECT_EQ(page->catalogueServer(), nullptr);
    EXPECT_FALSE(savedCatalogueServing().on);
    const QString serving = page->serveCatalogue({true, 0, false});
    ASSERT_NE(page->catalogueServer(), nullptr);
    const quint16 port = page->catalogueServer()->port();
    EXPECT_TRUE(page->catalogueServer()->isListening());
    EXPECT_EQ(page->catalogueServer()->address(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(serving, u"正在提供网上书目：http://127.0.0.1:%1/（只有本机能打开）"_s.arg(port));
    EXPECT_TRUE(savedCatalogueServing().on);

    // Reachable from the school network: every interface.
    page->serveCatalogue({true, 0, true});
    ASSERT_NE(page->catalogueServer(), nullptr);
    EXPECT_EQ(page->catalogueServer()->address(), QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_TRUE(savedCatalogueServing().reachable);

    // A port another program holds is said, and nothing serves.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    const QString taken = page->serveCatalogue({true, other.serverPort(), false});
    EXPECT_TRUE(taken.startsWith(u"无法在端口 %1 上提供网上书目："_s.arg(other.serverPort())))
        << taken.toStdString();
    EXPECT_EQ(page->catalogueServer(), nullptr);

    EXPECT_EQ(page->serveCatalogue({false, 8080, false}), u"未提供网上书目"_s);
    EXPECT_EQ(page->catalogueServer(), nullptr);
    EXPECT_FALSE(savedCatalogueServing().on);
    EXPECT_EQ(savedCatalogueServing().port, 8080);
}

// The servers are edited row by row and saved only when every row is
// right; the library keeps them, so the box shows them again.
TEST_F(DataPageTest, CatalogueServersAreEditedAndKeptInTheLibrary)
{
    const QPushButton *open = button(u"按钮_编目服务器"_s);
    EXPECT_EQ(open->text(), u"编目服务器…"_s);
    for (const QWidget *control : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(control == open || !control->geometry().intersects(open->geometry()))
            << control->objectName().toStdString();
    const auto cell = [](LookupServersPage &box, int row, int column) {
        return qobject_cast<QComboBox *>(box.table()->cellWidget(row, column));
    };
    {
        LookupServersPage box(database, dialogs);
        EXPECT_EQ(box.table()->rowCount(), 0);
        box.addRow();
        box.table()->item(0, 0)->setText(u"z3950.example.cn 210"_s);
        box.addRow();
        box.table()->item(1, 0)->setText(u"tcp:127.0.0.1:9999/Default"_s);
        box.addRow(); // left empty: no server
        box.save();
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(dialogs.shown().at(0).text.contains(u"z3950.example.cn 210"_s));
        EXPECT_NE(box.result(), QDialog::Accepted);
        EXPECT_EQ(readLookupServers(database), QList<LookupServer>{});

        box.table()->item(0, 0)->setText(u" tcp:z3950.example.cn:210/UCS01 "_s);
        cell(box, 0, 1)->setCurrentText(u"unimarc"_s);
        cell(box, 0, 2)->setCurrentText(u"gb18030"_s);
        box.save();
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
    const QList<LookupServer> saved = {
        {u"tcp:z3950.example.cn:210/UCS01"_s, u"unimarc"_s, MarcEncoding::Gb18030},
        {u"tcp:127.0.0.1:9999/Default"_s, u"usmarc"_s, MarcEncoding::Detect},
    };
    EXPECT_EQ(readLookupServers(database), saved);

    LookupServersPage again(database, dialogs);
    ASSERT_EQ(again.table()->rowCount(), 2);
    EXPECT_EQ(cell(again, 0, 1)->currentText(), u"unimarc"_s);
    EXPECT_EQ(cell(again, 0, 2)->currentText(), u"gb18030"_s);
    again.table()->setCurrentCell(0, 0);
    again.removeSelectedRow();
    again.save();
    EXPECT_EQ(readLookupServers(database), saved.mid(1));
}

} // namespace
