#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace songtao {

// One book's sixteen fields of 图书数据, to add a book or change one. The
// save step is the page's: the dialog closes only once it succeeded, so a
// refused value can be put right in place.
class BookFormDialog final : public QDialog
{
    Q_OBJECT
public:
    using SaveStep = std::function<bool(const QStringList &values)>;

    BookFormDialog(const QString &title, const QStringList &values, SaveStep save,
                   QWidget *parent = nullptr);

    // The sixteen values as typed, blanks at their ends dropped.
    QStringList values() const;
    QLineEdit *field(int index) const { return m_fields.value(index); }

private:
    void save();

    QList<QLineEdit *> m_fields;
    SaveStep m_save;
};

} // namespace songtao
