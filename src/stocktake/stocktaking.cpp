/*
 * Keeps one open stock-taking in step with the database file. reload() reads the shelved
 * catalogue, the loans, the lost marks and the open sitting with its scans into memory, indexed by
 * book number and by barcode; refresh() repeats that only when the database's change stamp has
 * moved. start, scan, returnFoundLoans, finish and abandon each take the write lock through
 * lockAndRefresh(), decide from what it read, write and commit. Each then calls noteOwnWrite() so
 * its own commit costs no reload, and patches the memory to match. beginSitting() rebuilds every
 * per-book count by replaying the scan list against the catalogue held now.
 */
#include "stocktake/stocktaking.h"

#include "circulation/circulation.h"
#include "circulation/reservations.h"
#include "circulation/returnall.h"
#include "common/cleankey.h"
#include "common/clock.h"
#include "common/datetimetext.h"
#include "store/bookstable.h"
#include "store/bookstatustable.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/readerstable.h"

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kUnreadableText = u"无法读取盘点所需的图书数据"_s;
const QString kNoneOpenText = u"没有正在进行的盘点"_s;

// Builds a line with the defaults of ReportLine, so cardNumber is empty and times is 1 until the
// caller sets them.
ReportLine reportLine(ReportKind kind, const QString &number, const QString &title,
                      const QString &shelf)
{
    ReportLine line;
    line.kind = kind;
    line.bookNumber = number;
    line.title = title;
    line.shelf = shelf;
    return line;
}

} // namespace

// These texts go into each stored scan record as its kind; a value outside the enum yields the
// empty text.
QString stockScanKindText(StockScanKind kind)
{
    switch (kind) {
    case StockScanKind::Found:
        return u"在架"_s;
    case StockScanKind::Twice:
        return u"重复扫描"_s;
    case StockScanKind::Unknown:
        return u"未知条码"_s;
    case StockScanKind::OtherShelf:
        return u"非本架图书"_s;
    case StockScanKind::LentFound:
        return u"借出但在架"_s;
    }
    return {};
}

QString reportKindText(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Missing:
        return u"未找到"_s;
    case ReportKind::LentFound:
        return u"借出但在架"_s;
    case ReportKind::OtherShelf:
        return u"非本架图书"_s;
    case ReportKind::Unknown:
        return u"未知条码"_s;
    case ReportKind::Twice:
        return u"重复扫描"_s;
    }
    return {};
}

// Walks every line each call, so each count costs one pass over the report.
int StocktakeReport::count(ReportKind kind) const
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [kind](const ReportLine &line) { return line.kind == kind; }));
}

Stocktaking::Stocktaking(Database &database, const Clock &clock)
    : m_database(database), m_clock(clock)
{ }

// A stamp of -1 means nothing valid is held, so the fast path needs a read stamp equal to the
// database's current one. When the reload fails, the open record is dropped, so isOpen() is false
// and callers refuse rather than act on stale data.
bool Stocktaking::refresh()
{
    if (m_stamp >= 0 && m_database.changeStamp() == m_stamp)
        return true;
    if (reload())
        return true;
    m_stamp = -1;
    m_record.reset();
    m_lastMessage = kUnreadableText;
    return false;
}

void Stocktaking::noteOwnWrite()
{
    // Our own write moves the stamp; what we hold is current all the same.
    m_stamp = m_database.changeStamp();
}

// The stamp is taken before anything is read, so a write landing during the read leaves the stored
// stamp behind and the next refresh() reads again. Failures before the row loop leave the old
// catalogue untouched.
bool Stocktaking::reload()
{
    m_stamp = m_database.changeStamp();
    std::optional<StocktakeRecord> record;
    if (!StocktakesTable(m_database).findOpen(record))
        return false;
    std::optional<TableRows> rows = BooksTable(m_database).shelved();
    std::optional<QHash<QString, QString>> out = LentTable(m_database).booksOut();
    std::optional<QHash<QString, QString>> statuses = BookStatusTable(m_database).all();
    if (!rows || !out || !statuses)
        return false;
    std::optional<QList<StocktakeScanRecord>> scans;
    if (record) {
        scans = StocktakeScansTable(m_database).of(record->id);
        if (!scans)
            return false;
    }

    // About as many books as last time; the first time, as many as counted.
    const int total = m_books.empty() ? BooksTable(m_database).count() : int(m_books.size());
    m_books.clear();
    m_byNumber.clear();
    m_byBarcode.clear();
    m_books.reserve(std::size_t(total));
    m_byNumber.reserve(total);
    m_byBarcode.reserve(total);
    // Columns are number, barcode, title, shelf. For rows with the same number, only the first
    // enters m_byNumber and later rows point back to it through first. Example: rows 0 and 1 both
    // numbered 7 give first = 0 for both.
    while (rows->next()) {
        Book book;
        book.number = rows->value(0);
        if (book.number.isEmpty())
            continue; // nothing could name it in a scan
        book.title = rows->value(2);
        book.shelf = rows->value(3);
        const int at = int(m_books.size());
        const auto first = m_byNumber.constFind(book.number);
        book.first = first == m_byNumber.cend() ? at : *first;
        if (book.first == at)
            m_byNumber.insert(book.number, at);
        const QString barcode = rows->value(1);
        // A barcode seen a second time, on any row, is set to -1 and stays -1. Example: barcode X
        // on rows 0 and 1 maps to 0, then to -1, so bookFor() reports it as shared.
        if (!barcode.isEmpty()) {
            const auto found = m_byBarcode.constFind(barcode);
            m_byBarcode.insert(barcode, found == m_byBarcode.cend() ? book.first : -1);
        }
        m_books.push_back(std::move(book));
    }
    // If the database reports it was busy during the read, the rows just read are not trusted, and
    // refresh() then clears the stamp so everything is read again.
    if (m_database.wasBusy())
        return false;
    m_out = std::move(*out);
    // Loan and lost flags go only on the first book of each number, the one codes resolve to.
    // m_out keeps every loan, including those of numbers not in the shelved catalogue.
    for (auto it = m_out.cbegin(); it != m_out.cend(); ++it)
        if (const int at = m_byNumber.value(it.key(), -1); at >= 0)
            m_books[std::size_t(at)].out = true;
    for (auto it = statuses->cbegin(); it != statuses->cend(); ++it)
        if (const int at = m_byNumber.value(it.key(), -1); at >= 0 && it.value() == kLostStatus)
            m_books[std::size_t(at)].lost = true;
    beginSitting(std::move(record), scans ? std::move(*scans) : QList<StocktakeScanRecord>());
    return true;
}

// An empty shelf list means the whole library, so every book is taken. Counts are zeroed before
// the scans are replayed, so calling this twice with the same scans gives the same counts.
void Stocktaking::beginSitting(std::optional<StocktakeRecord> record,
                               QList<StocktakeScanRecord> scans)
{
    m_record = std::move(record);
    const QSet<QString> shelves = m_record
        ? QSet<QString>(m_record->shelves.begin(), m_record->shelves.end())
        : QSet<QString>();
    // Most libraries have a handful of shelves: each is looked up once.
    QHash<QString, bool> taken;
    for (Book &book : m_books) {
        if (shelves.isEmpty()) {
            book.taken = true;
        } else {
            auto known = taken.constFind(book.shelf);
            if (known == taken.cend())
                known = taken.insert(book.shelf, shelves.contains(book.shelf));
            book.taken = *known;
        }
        book.scans = 0;
        book.holderAtScan.clear();
    }
    m_scans.clear();
    m_unknownCounts.clear();
    m_foundExpected = 0;
    // Codes are looked up again in today's catalogue: a book entered after
    // its scan is found, not listed as an unknown code.
    for (const StocktakeScanRecord &scan : std::as_const(scans))
        countScan(scan);
    m_scans = std::move(scans);
    m_expected = countExpected();
}

// A book number wins over a barcode: a code that is one book's number and another copy's barcode
// names the numbered book. A shared barcode returns -1 like an unknown code, and only the flag
// tells the two apart.
int Stocktaking::bookFor(const QString &code, bool *sharedBarcode) const
{
    if (sharedBarcode != nullptr)
        *sharedBarcode = false;
    const auto byNumber = m_byNumber.constFind(code);
    if (byNumber != m_byNumber.cend())
        return *byNumber;
    const auto byBarcode = m_byBarcode.constFind(code);
    if (byBarcode == m_byBarcode.cend())
        return -1;
    if (*byBarcode < 0 && sharedBarcode != nullptr)
        *sharedBarcode = true;
    return *byBarcode;
}

// Codes naming no book, shared barcodes included, are counted per code. For a book, the holder is
// overwritten on each scan, so the last scan's holder stands. Found rises only on the first scan,
// and only if the book is expected at that moment.
void Stocktaking::countScan(const StocktakeScanRecord &scan)
{
    const int at = bookFor(scan.code);
    if (at < 0) {
        ++m_unknownCounts[scan.code];
        return;
    }
    Book &book = m_books[std::size_t(at)];
    book.holderAtScan = scan.cardNumber;
    if (++book.scans == 1 && isExpected(book))
        ++m_foundExpected;
}

// Only the first row of each number is counted, so duplicate catalogue rows count as one expected
// book.
int Stocktaking::countExpected() const
{
    int expected = 0;
    for (std::size_t i = 0; i < m_books.size(); ++i)
        if (m_books[i].first == int(i) && isExpected(m_books[i]))
            ++expected;
    return expected;
}

// Leaves the stamp alone: a refusal wrote nothing, so what memory holds is still current.
StocktakeOutcome Stocktaking::refuse(const QString &message)
{
    m_database.rollbackTransaction();
    m_lastMessage = message;
    return StocktakeOutcome::Refused;
}

bool Stocktaking::lockAndRefresh()
{
    // Under the write lock nothing changes but by us: what refresh() reads
    // now is what the write below decides from, whoever wrote before.
    if (!m_database.beginWriteTransaction()) {
        // The busy case gets the library-wide busy text; any other lock failure gets the generic
        // write failure. Either way fail() clears the stamp.
        fail(m_database.wasBusy() ? kLibraryBusyText : u"无法写入盘点数据"_s);
        return false;
    }
    // refresh() has already set the reason as the last message, so only the lock is released here.
    if (!refresh()) {
        m_database.rollbackTransaction();
        return false;
    }
    return true;
}

// Unlike refuse(), this clears the stamp, because a failed write may leave memory out of step with
// the file.
StocktakeOutcome Stocktaking::fail(const QString &message)
{
    m_database.rollbackTransaction();
    m_stamp = -1; // read everything again next time
    m_lastMessage = message;
    return StocktakeOutcome::Failed;
}

// Books with no shelf add the empty name, so it can appear in the list.
QStringList Stocktaking::shelfNames()
{
    if (!refresh())
        return {};
    QSet<QString> names;
    for (const Book &book : m_books)
        names.insert(book.shelf);
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

StocktakeOutcome Stocktaking::start(const QStringList &shelves)
{
    m_lastMessage.clear();
    if (!lockAndRefresh())
        return StocktakeOutcome::Failed;
    // Checked after the refresh under the lock, so a stock-taking opened by another program a
    // moment ago is seen here.
    if (m_record)
        return refuse(u"已有一次盘点正在进行（"_s + m_record->startedAt
                      + u"开始），请先结束或放弃它"_s);
    QStringList taken;
    // Duplicates are dropped and the first order kept. Example: "A", "B", "A" becomes "A", "B".
    for (const QString &shelf : shelves) {
        if (shelf.contains(u'\n'))
            return refuse(u"书架名称不能含有换行：「"_s + shelf + u"」"_s);
        if (!taken.contains(shelf))
            taken << shelf;
    }
    // Inside the write lock refresh() finds the stamp unchanged and returns without reading, so
    // this check uses the catalogue just read.
    const QStringList known = shelfNames();
    for (const QString &shelf : std::as_const(taken))
        if (!known.contains(shelf))
            return refuse(u"没有图书在此书架上："_s + shelf);

    QString id;
    const QString startedAt = dateTimeText(m_clock.now());
    if (!StocktakesTable(m_database).insertOpen(taken, startedAt, id)
        || !StocktakeScansTable(m_database).create() || !m_database.commitTransaction())
        return fail(u"无法开始盘点：写入数据失败"_s);
    // The catalogue read a moment ago still holds: only the sitting is new.
    noteOwnWrite();
    // Built from the values just written, with no scans, so the expected count in the message
    // comes from countExpected().
    beginSitting(StocktakeRecord{id, taken, startedAt, {}, kStocktakeOpen}, {});
    m_lastMessage =
        (taken.isEmpty() ? u"盘点已开始：全部图书"_s : u"盘点已开始：书架 "_s + taken.join(u"、"_s))
        + u"，应在架 "_s + QString::number(expectedCount()) + u" 册"_s;
    return StocktakeOutcome::Done;
}

QString scanCodeRefusal(const QString &code)
{
    return textRefusal(code.trimmed(), u"扫描码"_s);
}

// The kind is chosen in a fixed order: Twice, then Unknown, LentFound, OtherShelf, Found. Example:
// a lent book scanned a second time is reported as Twice, not LentFound.
StocktakeOutcome Stocktaking::scan(const QString &rawCode, ScanOutcome &outcome)
{
    outcome = {};
    m_lastMessage.clear();
    const QString code = rawCode.trimmed();
    outcome.code = code;
    if (code.isEmpty())
        return refuse(u"请扫描图书编号或条形码"_s);
    if (QString refusal = scanCodeRefusal(code); !refusal.isEmpty())
        return refuse(refusal);
    // A scan that waited for another program's finish must not land in the
    // finished stock-taking, nor read a book as on the shelf that the finish
    // has just marked lost.
    if (!lockAndRefresh())
        return StocktakeOutcome::Failed;
    if (!m_record)
        return refuse(kNoneOpenText + u"，请先开始盘点"_s);

    bool shared = false;
    const int at = bookFor(code, &shared);
    Book *book = at < 0 ? nullptr : &m_books[std::size_t(at)];
    // For a code naming no book, earlier scans of the same text count, so a repeated unknown code
    // is also Twice.
    const int before = book ? book->scans : m_unknownCounts.value(code);
    if (book) {
        outcome.bookNumber = book->number;
        outcome.title = book->title;
        outcome.shelf = book->shelf;
    }
    const QString named = book ? u"《"_s + book->title + u"》（"_s + book->number + u"）"_s : code;
    if (before > 0) {
        outcome.kind = StockScanKind::Twice;
        outcome.message =
            u"重复扫描："_s + named + u"，第 "_s + QString::number(before + 1) + u" 次"_s;
    } else if (!book) {
        outcome.kind = StockScanKind::Unknown;
        outcome.message =
            shared ? u"多册图书共用此条形码，请扫描图书编号："_s + code : u"无此图书："_s + code;
    } else if (book->out) {
        outcome.kind = StockScanKind::LentFound;
        outcome.message =
            u"记录为借出（借书证号 "_s + m_out.value(book->number) + u"），但在架上："_s + named;
    } else if (!book->taken) {
        outcome.kind = StockScanKind::OtherShelf;
        outcome.message = u"不是本次盘点的书架："_s + named + u" 属于 "_s
            + (book->shelf.isEmpty() ? u"（未填书架）"_s : book->shelf);
    } else {
        outcome.kind = StockScanKind::Found;
        outcome.message = u"已找到："_s + named;
    }

    // The record keeps the code as scanned, the book number, the kind text, the time and the card
    // the loans show for that book at this moment.
    const bool wasLost = book && book->lost;
    const StocktakeScanRecord record{code, book ? book->number : QString(),
                                     stockScanKindText(outcome.kind), dateTimeText(m_clock.now()),
                                     book ? m_out.value(book->number) : QString()};
    if (wasLost) {
        // A lost book in the hand is lost no more: the scan and the undoing
        // of the mark last together or not at all.
        if (!BookStatusTable(m_database).clear(book->number)
            || !StocktakeScansTable(m_database).insert(m_record->id, record)
            || !m_database.commitTransaction())
            return fail(u"扫描未能记录，请重新扫描："_s + code);
        // Memory is changed only after the commit succeeds. The expected count rises here, so the
        // countScan() below can count the book as found.
        book->lost = false;
        if (isExpected(*book))
            ++m_expected;
        outcome.lostUndone = true;
        outcome.message += u"（已撤销丢失登记）"_s;
    } else if (!StocktakeScansTable(m_database).insert(m_record->id, record)
               || !m_database.commitTransaction()) {
        return fail(u"扫描未能记录，请重新扫描："_s + code);
    }
    // The scan is appended and counted after the stamp is noted, so the next refresh() keeps these
    // in-memory updates instead of reloading.
    noteOwnWrite();
    m_scans << record;
    countScan(record);
    m_lastMessage = outcome.message;
    return StocktakeOutcome::Done;
}

// Lines are gathered per kind in byKind, indexed by the ReportKind value, and joined in enum order
// at the end. report.found is the count kept at scan time, not recomputed here.
std::optional<StocktakeReport> Stocktaking::report()
{
    if (!refresh() || !m_record)
        return std::nullopt;
    StocktakeReport report;
    report.scans = int(m_scans.size());
    report.found = m_foundExpected;
    std::array<QList<ReportLine>, kReportKindCount> byKind;
    const auto add = [&](ReportLine line) {
        byKind[std::size_t(line.kind)] << std::move(line);
    };
    // Missing means a first-of-number book that is expected now and was never scanned.
    for (std::size_t i = 0; i < m_books.size(); ++i) {
        const Book &book = m_books[i];
        if (book.first != int(i) || !isExpected(book))
            continue;
        ++report.expected;
        if (book.scans == 0)
            add(reportLine(ReportKind::Missing, book.number, book.title, book.shelf));
    }
    // The scans' exceptions in the order first scanned, each code once.
    QSet<QString> listed;
    for (const StocktakeScanRecord &scan : std::as_const(m_scans)) {
        const int at = bookFor(scan.code);
        // Known books are keyed by number, so a book scanned once by number and once by barcode
        // lists once. Example: "123" then its barcode gives key "123" and times 2, one Twice line.
        const QString key = at < 0 ? scan.code : m_books[std::size_t(at)].number;
        if (listed.contains(key))
            continue;
        listed.insert(key);
        const int times = at < 0 ? m_unknownCounts.value(key) : m_books[std::size_t(at)].scans;
        if (at < 0) {
            add(reportLine(ReportKind::Unknown, scan.code, {}, {}));
        } else {
            const Book &book = m_books[std::size_t(at)];
            // Lent but found only when it was out, to the same reader, at
            // its scan: a book scanned on the shelf and lent since is a
            // loan of today, which finishing must not end.
            const auto holder = m_out.constFind(book.number);
            // One book can produce a LentFound, an OtherShelf and a Twice line at once; each goes
            // to its own kind's list.
            if (holder != m_out.cend() && book.holderAtScan == *holder) {
                ReportLine lent =
                    reportLine(ReportKind::LentFound, book.number, book.title, book.shelf);
                lent.cardNumber = *holder;
                add(lent);
            }
            if (!book.taken)
                add(reportLine(ReportKind::OtherShelf, book.number, book.title, book.shelf));
        }
        if (times > 1) {
            ReportLine twice = at < 0
                ? reportLine(ReportKind::Twice, scan.code, {}, {})
                : reportLine(ReportKind::Twice, key, m_books[std::size_t(at)].title,
                             m_books[std::size_t(at)].shelf);
            twice.times = times;
            add(twice);
        }
    }
    for (const QList<ReportLine> &lines : byKind)
        report.lines << lines;
    return report;
}

// Goes through report(), which refreshes first, so the loans reflect the file as it stands. An
// open transaction from the caller is kept.
std::optional<QList<FoundLoan>> Stocktaking::foundLoans()
{
    const std::optional<StocktakeReport> current = report();
    if (!current)
        return std::nullopt;
    QList<FoundLoan> loans;
    QStringList cards;
    for (const ReportLine &line : current->lines) {
        if (line.kind != ReportKind::LentFound)
            continue;
        loans << FoundLoan{line.bookNumber, line.title, line.cardNumber, {}};
        cards << line.cardNumber;
    }
    if (loans.isEmpty())
        return loans;
    // The holders read at once: one lookup per loan reads the register
    // once per loan.
    const std::optional<QHash<QString, ReaderRecord>> readers =
        ReadersTable(m_database).findAll(cards);
    if (!readers)
        return std::nullopt;
    for (FoundLoan &loan : loans)
        if (const auto reader = readers->constFind(loan.cardNumber);
            !loan.cardNumber.isEmpty() && reader != readers->cend())
            loan.readerName = reader->className + u' ' + reader->name;
    return loans;
}

StocktakeOutcome Stocktaking::returnFoundLoans(QList<FoundLoan> &returned)
{
    returned.clear();
    m_lastMessage.clear();
    // The loans are found again under the lock and returned in the same
    // transaction: a book lent or returned elsewhere a moment ago is judged
    // as it stands now, and the returns last all together or not at all.
    if (!lockAndRefresh())
        return StocktakeOutcome::Failed;
    if (!m_record)
        return refuse(kNoneOpenText);
    const std::optional<QList<FoundLoan>> loans = foundLoans();
    if (!loans)
        return fail(kUnreadableText);
    QStringList numbers;
    numbers.reserve(loans->size());
    for (const FoundLoan &loan : *loans)
        numbers << loan.bookNumber;
    // returnAllOut fills back with the numbers actually returned, which can be fewer than asked;
    // only those are reported and patched in memory below.
    QStringList back;
    QString failure;
    if (!returnAllOut(m_database, m_clock.now().date(), numbers, back, failure))
        return fail(failure);
    // Copies of reserved titles go aside for their readers, as at the counter.
    QStringList holds;
    // Any hold failure aborts the whole transaction, so no book is returned without its
    // reservation being handled.
    for (const QString &number : std::as_const(back)) {
        QString notice;
        if (!holdReturnedBook(m_database, m_clock.now().date(), number, notice))
            return fail(u"记录预约失败，请重新尝试还书操作！"_s);
        if (!notice.isEmpty())
            holds << number + u' ' + notice;
    }
    if (!m_database.commitTransaction())
        return fail(u"还书记录未能保存，请重新尝试还书操作！"_s);
    // What was read under the lock holds but for the books now back.
    noteOwnWrite();
    const QSet<QString> backSet(back.cbegin(), back.cend());
    for (const FoundLoan &loan : *loans)
        if (backSet.contains(loan.bookNumber))
            returned << loan;
    for (const QString &number : std::as_const(back)) {
        m_out.remove(number);
        if (const int at = m_byNumber.value(number, -1); at >= 0) {
            m_books[std::size_t(at)].out = false;
            m_books[std::size_t(at)].lost = false;
        }
    }
    // The arguments are copies, so clearing m_scans inside does not lose them. Books now back
    // become expected and, if scanned, found. Example: a book scanned as lent but found adds one
    // to both counts.
    beginSitting(m_record, m_scans);
    m_lastMessage = u"已归还 "_s + QString::number(returned.size()) + u" 册借出但在架的图书"_s;
    if (!holds.isEmpty())
        m_lastMessage += u"；"_s + holds.join(u"；"_s);
    return StocktakeOutcome::Done;
}

// Needs an open record and the write transaction from lockAndRefresh(). Lost marks and the close
// commit together. Afterwards no sitting is open, so every book counts as taken again.
StocktakeOutcome Stocktaking::endOpen(const QString &state, const QStringList &lost)
{
    if (!BookStatusTable(m_database).markLost(lost, dateTimeText(m_clock.now()))
        || !StocktakesTable(m_database).close(m_record->id, state, dateTimeText(m_clock.now()))
        || !m_database.commitTransaction())
        return fail(u"无法结束盘点：写入数据失败"_s);
    noteOwnWrite();
    for (const QString &number : lost)
        if (const int at = m_byNumber.value(number, -1); at >= 0)
            m_books[std::size_t(at)].lost = true;
    beginSitting(std::nullopt, {});
    return StocktakeOutcome::Done;
}

StocktakeOutcome Stocktaking::finish(bool markLost, int &marked)
{
    marked = 0;
    m_lastMessage.clear();
    // The books to mark lost are those missing now, under the lock: a book
    // another desk scanned a moment ago is on the shelf.
    if (!lockAndRefresh())
        return StocktakeOutcome::Failed;
    if (!m_record)
        return refuse(kNoneOpenText);
    const std::optional<StocktakeReport> current = report();
    if (!current)
        return fail(kUnreadableText);
    QStringList lost;
    // Only Missing lines are marked: expected books with no scan as the file stands under the
    // lock.
    if (markLost)
        for (const ReportLine &line : current->lines)
            if (line.kind == ReportKind::Missing)
                lost << line.bookNumber;
    const StocktakeOutcome outcome = endOpen(kStocktakeFinished, lost);
    if (outcome != StocktakeOutcome::Done)
        return outcome;
    marked = int(lost.size());
    m_lastMessage = u"盘点已完成"_s
        + (markLost ? u"，"_s + QString::number(marked) + u" 册未找到的图书已登记为丢失"_s
                    : QString());
    return outcome;
}

StocktakeOutcome Stocktaking::abandon()
{
    m_lastMessage.clear();
    if (!lockAndRefresh())
        return StocktakeOutcome::Failed;
    if (!m_record)
        return refuse(kNoneOpenText);
    // Passes an empty lost list, so nothing is marked and only the stock-taking's state changes.
    const StocktakeOutcome outcome = endOpen(kStocktakeAbandoned, {});
    if (outcome == StocktakeOutcome::Done)
        m_lastMessage = u"盘点已放弃"_s;
    return outcome;
}

} // namespace songtao
