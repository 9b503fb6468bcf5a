#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;

namespace Ui {
class DataPage;
}

namespace songtao {

struct PageContext;

// "数据管理": backups of the database file, restoring one, and the emptying
// of tables.
class DataPage final : public QWidget
{
    Q_OBJECT
public:
    explicit DataPage(PageContext &context, QWidget *parent = nullptr);
    ~DataPage() override;

    // Fills the list of backup files anew; run on every visit to the page.
    void refreshBackupList();

Q_SIGNALS:
    // The library file was replaced by a backup: every page's lists are stale.
    void libraryReplaced();

private:
    void showDataFolder();
    void addRestoreRow();
    void restoreSelected();
    void showKeptBackups();

    std::unique_ptr<Ui::DataPage> m_ui;
    PageContext &m_context;
    QLabel *m_folderLabel = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_serverButton = nullptr;
    QSpinBox *m_keptBackups = nullptr;
};

} // namespace songtao
