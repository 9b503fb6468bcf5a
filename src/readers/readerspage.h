#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QPushButton;

namespace Ui {
class ReadersPage;
}

namespace songtao {

struct PageContext;
struct ReaderListRow;
struct RegisterOutcome;
class ProgressiveTable;
class ReaderRegister;

// "读者管理": the reader register, editing a reader, the new school year and
// the import and export of readers.
class ReadersPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ReadersPage(PageContext &context, QWidget *parent = nullptr);
    ~ReadersPage() override;

    // Fills the reader list from the reader table; run on the first visit
    // to the page after login and after every change of the table.
    void fillReaderList();

private:
    void refresh();
    // Lists the readers the search box's text finds, from the list read last.
    void showMatches();
    void rowSelected(int row);
    void viewReader();
    void apply(const RegisterOutcome &outcome);
    void chooseImportFile();
    void importReaders();
    void exportReaders();
    // The class filter, the edit and the new school year, in the group's
    // free room beside the search box.
    void addUpkeepControls();
    void letFormGrow();
    void fillClassFilter();
    void editSelectedReader();
    void startSchoolYear();
    // The edit fields show a reader's record: what was put there, so that a
    // change of the record under them is noticed.
    void showInForm(const QString &className, const QString &name, const QString &cardNumber);
    // After the data changed: fields the librarian has not edited since show
    // the record as it is now; with `force`, edited ones too.
    void reloadForm(bool force);

    std::unique_ptr<Ui::ReadersPage> m_ui;
    PageContext &m_context;
    std::unique_ptr<ProgressiveTable> m_readers;
    std::unique_ptr<ReaderRegister> m_register;
    QList<ReaderListRow> m_allReaders;
    QComboBox *m_classFilter = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_schoolYearButton = nullptr;
    struct FormRecord
    {
        QString className;
        QString name;
        QString cardNumber;
    };
    std::optional<FormRecord> m_formRecord;
};

} // namespace songtao
