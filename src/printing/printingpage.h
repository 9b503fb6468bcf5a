#pragma once

#include "printing/printsheets.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QSpinBox;

namespace songtao {

struct PageContext;

// "打印标签": barcode labels for chosen books on A4 label sheets, and the
// library cards of a class; shown before printing, or written to a PDF.
class PrintingPage final : public QWidget
{
    Q_OBJECT
public:
    explicit PrintingPage(PageContext &context, QWidget *parent = nullptr);

    // Adds book numbers to the list of labels (from a search result).
    void addBookNumbers(const QStringList &numbers);

    // The PDF's path for "存为PDF…"; empty when the choice was cancelled.
    // Tests answer it themselves.
    void setPdfChooser(std::function<QString()> chooser) { m_choosePdf = std::move(chooser); }

    // What the buttons run, for the keyboard's sake also reachable by name.
    void saveLabelsPdf();
    // Adds the book numbers of a workbook (Sheet1, heading 图书编号).
    void importBookNumbers();
    void saveCardsPdf();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct LabelJob
    {
        QList<BookLabel> labels;
        SheetGrid grid;
        int start = 0;
    };
    struct CardJob
    {
        QList<ReaderCard> cards;
        QString school;
        int perPage = 10;
    };

    QWidget *makeLabelsBox();
    QWidget *makeCardsBox();
    void stockChosen();
    void showGrid(const SheetGrid &grid);
    SheetGrid shownGrid() const;
    void countNumbers();
    void refreshClasses();

    // The labels or cards as the page asks for them now; nothing (with the
    // reason shown) when they cannot be printed.
    std::optional<LabelJob> labelJob();
    std::optional<CardJob> cardJob();
    void previewLabels();
    void printLabels();
    void previewCards();
    void printCards();
    void preview(const std::function<void(QPrinter &)> &paint);
    void print(const std::function<void(QPrinter &)> &paint);
    void savePdf(const QString &title, const std::function<void(QPagedPaintDevice &)> &paint);
    void refuse(const QString &text, QWidget *focus = nullptr);

    PageContext &m_context;
    QPlainTextEdit *m_numbers;
    QLabel *m_numberCount;
    QComboBox *m_stock;
    QSpinBox *m_start;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_bottom;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_columnGap;
    QDoubleSpinBox *m_rowGap;
    QComboBox *m_class;
    QComboBox *m_perPage;
    QLabel *m_status;
    std::function<QString()> m_choosePdf;
    qint64 m_classesStamp = -1;
};

} // namespace songtao
