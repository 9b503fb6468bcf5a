// The scan page at the counter's rush: a card, then 30 scans in a row that
// lend and return in turn, each timed from the first key event of the code
// to the page repainted, over 100,000 books, 5,000 readers and 200,000
// report rows.
#include "benchdialogs.h"
#include "benchmark.h"
#include "synthetic.h"

#include "circulation/scanpage.h"
#include "common/clock.h"
#include "session/pagecontext.h"
#include "session/session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

class SilentSignal final : public ScanSignal
{
public:
    void sound(ScanKind) override { }
};

// What the scanner does: one key event per character, then Enter.
void typeCode(QWidget *box, const QString &code)
{
    for (const QChar character : code) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(box, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
}

std::vector<BenchResult> scanCases(const BenchContext &)
{
    Session session;
    Database &database = session.database();
    BenchDialogs dialogs;
    ManualClock clock(QDateTime(QDate(2016, 3, 21), QTime(9, 0)));
    PageContext context{session, dialogs, clock};
    if (!session.openLibrary().isEmpty())
        return {{u"scan set-up"_s, -1, 0, {}}};
    SyntheticLibrary library;
    if (!library.addBooks(database, 100000) || !library.addReaders(database, 5000)
        || !library.addReportRows(database, 198000, 100000) || !library.addLoans(database, 2000))
        return {{u"scan set-up"_s, -1, 0, {}}};

    ScanPage page(context);
    page.setSignal(std::make_unique<SilentSignal>());
    page.resize(798, 552);
    page.show();
    QLineEdit *box = page.findChild<QLineEdit *>(u"编辑框_扫码"_s);
    QLabel *result = page.findChild<QLabel *>(u"标签_扫码结果"_s);
    // A reader near the end of the table, books near the end of the
    // catalogue: no scan can stop early.
    typeCode(box, SyntheticLibrary::cardNumber(4990));
    if (page.currentCard().isEmpty())
        return {{u"scan set-up"_s, -1, 0, {}}};

    int scan = 0;
    QString book;
    const double ms = medianMs(
        30,
        [&] {
            // Even scans lend a new book, odd ones bring it back.
            if (scan % 2 == 0)
                book = SyntheticLibrary::bookNumber(99000 + scan);
        },
        [&] {
            const bool lending = scan++ % 2 == 0;
            typeCode(box, book);
            page.repaint();
            return result->text().contains(lending ? u"借给"_s : u"归还"_s);
        });
    // A card alone: the two lookups every scan makes (readers, then the
    // catalogue by number and barcode), without a write.
    const QString card = SyntheticLibrary::cardNumber(4990);
    const double cardMs = medianMs(
        30, [] {},
        [&] {
            typeCode(box, card);
            page.repaint();
            return page.currentCard() == card;
        });
    return {{u"scan page: one of 30 scans lending and returning in turn"_s, ms, 30,
             u"from the code's first key event to the repainted page"_s},
            {u"scan page: a card scan (lookups only, no write)"_s, cardMs, 0, {}}};
}

const Registration registration("scan", scanCases);

} // namespace
} // namespace songtao::bench
