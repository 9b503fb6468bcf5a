#pragma once

#include "catalogue/isbnfill.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
template<typename T> class QFutureWatcher;

namespace songtao {

// One book's sixteen fields of 图书数据, to add a book or change one. The
// save step is the page's: the dialog closes only once it succeeded, so a
// refused value can be put right in place.
class BookFormDialog final : public QDialog
{
    Q_OBJECT
public:
    using SaveStep = std::function<bool(const QStringList &values)>;
    // The page's part of looking the barcode's ISBN up, both run on the GUI
    // thread: what to ask the servers (nothing: the step said why), and
    // the values to show once they answered (nothing: leave the form as it
    // is). The servers are asked on another thread meanwhile.
    struct LookupSteps
    {
        std::function<std::optional<IsbnQuestion>(const QStringList &values)> ask;
        std::function<std::optional<QStringList>(
            const QStringList &values, const IsbnQuestion &question, const LookupOutcome &outcome)>
            fill;
        int timeoutSeconds = kLookupSeconds;
    };

    BookFormDialog(const QString &title, const QStringList &values, SaveStep save,
                   QWidget *parent = nullptr);
    ~BookFormDialog() override;

    // Gives the form its 按ISBN查询 button and Enter after an ISBN scanned
    // into the empty form. While the servers are asked the window stays
    // usable and the button cancels the question.
    void setLookupSteps(LookupSteps steps);
    QPushButton *lookupButton() const { return m_lookupButton; }
    bool isLookingUp() const { return m_lookupWatcher != nullptr; }

    // The sixteen values as typed, blanks at their ends dropped.
    QStringList values() const;
    QLineEdit *field(int index) const { return m_fields.value(index); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void lookUp();
    void cancelLookUp();
    void showAsking(bool asking);
    void showFilled(const QStringList &filled);

    QList<QLineEdit *> m_fields;
    SaveStep m_save;
    LookupSteps m_lookup;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_lookupButton = nullptr;
    QLabel *m_asking = nullptr;
    // The question on its way, and its flag that tells the thread to ask
    // no further server.
    QFutureWatcher<LookupOutcome> *m_lookupWatcher = nullptr;
    std::shared_ptr<std::atomic<bool>> m_lookupCancelled;
};

} // namespace songtao
