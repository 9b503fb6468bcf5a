#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ReportPage;
}

namespace songtao {

struct PageContext;
class ProgressiveTable;

// "开放记录": the lending report of one year.
class ReportPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPage(PageContext &context, QWidget *parent = nullptr);
    ~ReportPage() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString yearText() const;
    void view();
    void showYear(const QString &year);
    void exportReport();

    std::unique_ptr<Ui::ReportPage> m_ui;
    PageContext &m_context;
    std::unique_ptr<ProgressiveTable> m_rows;
    // The year shown and the library as it was read (a change stamp).
    QString m_shownYear;
    qint64 m_shownStamp = -1;
};

} // namespace songtao
