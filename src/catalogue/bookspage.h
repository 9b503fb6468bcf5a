#pragma once

#include "catalogue/bookformpage.h"

#include <QWidget>

#include <QStringList>

#include <memory>
#include <optional>

class QLineEdit;

namespace Ui {
class BooksPage;
}

namespace songtao {

struct PageContext;

// "图书管理": book import with its preview, the book export, and adding,
// changing or deleting one book by hand.
class BooksPage final : public QWidget
{
    Q_OBJECT
public:
    explicit BooksPage(PageContext &context, QWidget *parent = nullptr);
    ~BooksPage() override;

    // Gives the preview list its 26 columns "A" to "Z"; run at the main
    // window's set-up.
    void prepareImportPreview();

private:
    void chooseAndPreview();
    void importBooks();
    void exportBooks();
    // One book by hand, in the free band between the sample list and the
    // import row: its number, then add, change or delete.
    void addBookRow();
    void addOneBook();
    void changeOneBook();
    void deleteOneBook();
    // Runs an add or a change, asking once when the number is taken; false
    // when nothing was stored (the message was shown).
    bool store(const QString &bookNumber, QStringList values, const QStringList &seen);
    // 按ISBN查询 of the form: the library's catalogue servers, what they are
    // asked and what the form shows of their answer.
    BookFormDialog::LookupSteps isbnLookupSteps();

    std::unique_ptr<Ui::BooksPage> m_ui;
    PageContext &m_context;
    QLineEdit *m_bookNumber = nullptr;
};

} // namespace songtao
