#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace songtao {

// One book's sixteen fields of 图书数据, to add a book or change one. The
// save step is the page's: the dialog closes only once it succeeded, so a
// refused value can be put right in place.
class BookFormDialog final : public QDialog
{
    Q_OBJECT
public:
    using SaveStep = std::function<bool(const QStringList &values)>;
    // Looks the barcode's ISBN up: the values to show, or nothing to leave
    // the form as it is (the step said why).
    using LookupStep = std::function<std::optional<QStringList>(const QStringList &values)>;

    BookFormDialog(const QString &title, const QStringList &values, SaveStep save,
                   QWidget *parent = nullptr);

    // Gives the form its 按ISBN查询 button and Enter after an ISBN scanned
    // into the empty form.
    void setLookupStep(LookupStep lookup);
    QPushButton *lookupButton() const { return m_lookupButton; }

    // The sixteen values as typed, blanks at their ends dropped.
    QStringList values() const;
    QLineEdit *field(int index) const { return m_fields.value(index); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void lookUp();

    QList<QLineEdit *> m_fields;
    SaveStep m_save;
    LookupStep m_lookup;
    QPushButton *m_lookupButton = nullptr;
};

} // namespace songtao
