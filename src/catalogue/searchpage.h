#pragma once

#include "catalogue/booksearch.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QCheckBox;

namespace Ui {
class SearchPage;
}

namespace songtao {

struct PageContext;
class BookResultsModel;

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
    // The book numbers "打印条码标签…" takes: the selected rows, or every
    // row shown when none is selected.
    QStringList bookNumbersForLabels() const;
    // Looks the shown results up again when the library changed since they
    // were read (another desk lent, returned or edited a book).
    void refreshIfChanged();

Q_SIGNALS:
    // "打印条码标签…" on the result list (its context menu, or Ctrl+P).
    void labelsRequested(const QStringList &bookNumbers);

private:
    SearchKind kind() const;
    void search();
    // The title box as it is typed: lists the matches at once.
    void typed(const QString &text);
    void showPagePosition();
    void showDetails(const QModelIndex &index);
    void kindChanged();
    void copyBookNumber();
    // "导出为MARC记录…": the same rows as the labels, as CNMARC or MARC 21.
    void exportMarcOfResults();
    // "预约…" on the result list: the current row's title for a card asked for.
    void reserveCurrent();
    // The 繁简通查 and 拼音首字母 boxes: kept in the library's settings and
    // applied to the list shown at once.
    void optionsChanged();
    void showEvent(QShowEvent *event) override;

    void clearRows() override;
    void appendRow(const BookListRow &row) override;
    void appendHits(const TitleHits &hits) override;
    void showStatus(const QString &text) override;

    std::unique_ptr<Ui::SearchPage> m_ui;
    QCheckBox *m_acrossScripts;
    QCheckBox *m_initials;
    bool m_optionsRead = false;
    PageContext &m_context;
    BookResultsModel *m_results;
    BookSearch m_search;
    QElapsedTimer m_sinceRedraw;
    // Rows of a typed search are shown, with "第 x / y 页，共 n 本".
    bool m_showingTyped = false;
    // The library as the shown results were read (a change stamp); -1
    // while none are shown.
    qint64 m_resultsStamp = -1;
};

} // namespace songtao
