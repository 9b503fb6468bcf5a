#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class DataPage;
}

namespace songtao {

struct PageContext;

// "数据管理": backups of the database file and the emptying of tables.
class DataPage final : public QWidget
{
    Q_OBJECT
public:
    explicit DataPage(PageContext &context, QWidget *parent = nullptr);
    ~DataPage() override;

    // Fills the list of backup files anew; run on every visit to the page.
    void refreshBackupList();

private:
    void showDataFolder();

    std::unique_ptr<Ui::DataPage> m_ui;
    PageContext &m_context;
    QLabel *m_folderLabel = nullptr;
};

} // namespace songtao
