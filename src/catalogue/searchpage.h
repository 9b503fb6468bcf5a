#pragma once

#include "catalogue/booksearch.h"

#include <QWidget>

#include <memory>

namespace Ui {
class SearchPage;
}

namespace songtao {

struct PageContext;
class ProgressiveTable;

// "搜索图书": book search and paging through the catalogue.
class SearchPage final : public QWidget, private BookListSink
{
    Q_OBJECT
public:
    explicit SearchPage(PageContext &context, QWidget *parent = nullptr);
    ~SearchPage() override;

    // Browsing starts with the page size the rows-per-page box shows at the
    // main window's set-up.
    void startBrowsing();
    const BookSearch &bookSearch() const { return m_search; }

private:
    SearchKind kind() const;
    void search();
    void kindChanged();
    void copyBookNumber();

    void clearRows() override;
    void appendRow(const BookListRow &row) override;
    void showStatus(const QString &text) override;

    std::unique_ptr<Ui::SearchPage> m_ui;
    PageContext &m_context;
    std::unique_ptr<ProgressiveTable> m_results;
    BookSearch m_search;
};

} // namespace songtao
