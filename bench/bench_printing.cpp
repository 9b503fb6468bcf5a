// Labels and library cards written as PDFs over a library of 100,000 books
// and 5,000 readers: the book lookups, the barcodes and the drawing.
#include "benchmark.h"
#include "synthetic.h"

#include "printing/printsheets.h"
#include "session/session.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// Fills a library of 100,000 books and 5,000 readers, then times two PDF jobs on it: 1,000 labels
// and one class's cards.
std::vector<BenchResult> printingCases(const BenchContext &context)
{
    Session session;
    Database &database = session.database();
    if (!session.openLibrary().isEmpty())
        return {{u"printing set-up"_s, -1, 0, {}}};
    SyntheticLibrary library;
    if (!library.addBooks(database, 100000) || !library.addReaders(database, 5000))
        return {{u"printing set-up"_s, -1, 0, {}}};

    // Book numbers 99000 to 99999: the last thousand indexes of the catalogue.
    QStringList numbers;
    for (int i = 0; i < 1000; ++i)
        numbers.append(SyntheticLibrary::bookNumber(99000 + i));
    // The result of labelStock is dereferenced at once, so the "5x13" stock must exist.
    const SheetGrid grid = labelStock(u"5x13"_s)->grid;
    const QString labelsPdf = context.folder + u"/labels.pdf"_s;
    std::vector<BenchResult> results;
    results.push_back({u"labels: 1,000 books of 100,000 looked up and drawn, 5 x 13 sheets, PDF"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               // The lookup sits inside the timed run. A run succeeds only if
                               // every number gave a label and the PDF was written.
                               const LabelBooks books = booksForLabels(database, numbers);
                               return books.labels.size() == numbers.size()
                                   && writePdf(labelsPdf, u"标签"_s,
                                               [&](QPagedPaintDevice &device) {
                                                   paintLabels(device, books.labels, grid, 0);
                                               });
                           }),
                       0,
                       u"%1 pages, %2 KB"_s.arg(pagesNeeded(grid, 0, 1000))
                           .arg(QFileInfo(labelsPdf).size() / 1024)});

    // The first reader class is used. A failed query gives "?", and an empty list gives an empty
    // name through value(0).
    const QString className = readerClasses(database).value_or(QStringList{u"?"_s}).value(0);
    const QString cardsPdf = context.folder + u"/cards.pdf"_s;
    // cardCount is set by the last run and, by the same left-to-right order, is read into the note
    // only after timing.
    qsizetype cardCount = 0;
    results.push_back({u"cards: one class among 5,000 readers, 10 to a page, PDF"_s,
                       medianMs(
                           context.runs, [] {},
                           [&] {
                               const ClassCards cards = cardsOfClass(database, className);
                               cardCount = cards.cards.size();
                               return !cards.cards.isEmpty()
                                   && writePdf(
                                       cardsPdf, u"借书证"_s, [&](QPagedPaintDevice &device) {
                                           // The cards are drawn ten to a page.
                                           paintCards(device, cards.cards, u"松涛中学"_s, 10);
                                       });
                           }),
                       0, u"%1 cards"_s.arg(cardCount)});
    return results;
}

const Registration registration("printing", printingCases);

} // namespace
} // namespace songtao::bench
