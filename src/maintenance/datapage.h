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

class CatalogueServer;
struct CatalogueServing;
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
    // Starts, moves or stops the catalogue served to browsers (网上书目) and
    // keeps the choice for this desk; what the page shows of it.
    QString serveCatalogue(const CatalogueServing &serving);
    const CatalogueServer *catalogueServer() const { return m_catalogueServer.get(); }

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
    QPushButton *m_webButton = nullptr;
    // Serves while the window runs, from the open library's index.
    std::unique_ptr<CatalogueServer> m_catalogueServer;
    QString m_catalogueStatus;
};

} // namespace songtao
