#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class BooksPage;
}

namespace songtao {

struct PageContext;

// "图书管理": book import with its preview, and the book export.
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

    std::unique_ptr<Ui::BooksPage> m_ui;
    PageContext &m_context;
};

} // namespace songtao
