#pragma once

#include "store/stocktakescanstable.h"
#include "store/stocktakestable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace songtao {

class Clock;
class Database;

// What one scan turned out to be; each kind has its own sound and colour.
enum class StockScanKind {
    Found, // a book of the shelves taken, on the shelf by the records
    Twice, // a code scanned before in this stock-taking
    Unknown, // no book has this number, nor is it the barcode of exactly one copy
    OtherShelf, // a book whose shelf is not among those taken
    LentFound, // a book the records have out on loan
};

// The stored and shown text of a scan's kind.
QString stockScanKindText(StockScanKind kind);

// The exceptions the report lists, in the order it lists them.
enum class ReportKind { Missing, LentFound, OtherShelf, Unknown, Twice };
inline constexpr int kReportKindCount = 5;
// The report's 类别 texts, one per kind.
QString reportKindText(ReportKind kind);

struct ScanOutcome
{
    StockScanKind kind = StockScanKind::Unknown;
    QString code; // as scanned, without blanks around it
    QString bookNumber; // of the book it named; empty for an unknown code
    QString title;
    QString shelf;
    bool lostUndone = false; // the book was marked lost, and no longer is
    QString message; // what the page shows
};

struct ReportLine
{
    ReportKind kind = ReportKind::Missing;
    QString bookNumber; // the code as scanned, for an unknown one
    QString title;
    QString shelf;
    QString cardNumber; // of the holder, for a book lent but found
    int times = 1; // scans of the code, for one scanned twice or more
};

struct StocktakeReport
{
    QList<ReportLine> lines; // by kind in ReportKind's order
    int expected = 0; // books that should be on the shelves taken
    int found = 0; // of those, scanned
    int scans = 0; // every scan made, repeats and unknown codes included
    int count(ReportKind kind) const;
};

// A book lent on the records but found on the shelf, with who has it.
struct FoundLoan
{
    QString bookNumber;
    QString title;
    QString cardNumber;
    QString readerName; // 班别 + 姓名; empty for a card no longer registered
};

enum class StocktakeOutcome { Done, Refused, Failed };

// Why a scanned code (blanks around it aside) is no code at all, or the
// empty text: one with a control character, or longer than any book
// number or barcode can be, is refused before anything is looked up.
QString scanCodeRefusal(const QString &code);

// Stock-taking: one open at a time, kept in the database file (盘点记录,
// 盘点扫描) so that it goes on across days, closings and power cuts. Every
// scan is committed on its own the moment it is made.
//
// The catalogue, the loans and the lost marks are held in memory and read
// again only when the database changed under us (the change stamp), so a
// scan costs one lookup and one insert even in a library of 100,000 books.
class Stocktaking
{
public:
    Stocktaking(Database &database, const Clock &clock);

    // The open stock-taking, if any, as the file holds it now; false when
    // the file cannot be read (lastMessage() says so).
    bool refresh();
    bool isOpen() const { return m_record.has_value(); }
    const std::optional<StocktakeRecord> &current() const { return m_record; }

    // The shelf names of the catalogue, sorted, for choosing what to take.
    QStringList shelfNames();

    // Starts a stock-taking of the given shelves, or of the whole library
    // when none is given. Refused while another one is open.
    StocktakeOutcome start(const QStringList &shelves);
    // Records one scan (committed at once); refused without an open
    // stock-taking, for an empty code or one scanCodeRefusal() refuses.
    StocktakeOutcome scan(const QString &code, ScanOutcome &outcome);
    // The report of the open stock-taking as things stand now.
    std::optional<StocktakeReport> report();
    // The books lent but found, with the readers holding them.
    std::optional<QList<FoundLoan>> foundLoans();
    // Returns every book lent but found, as the counter's return would,
    // all in one write transaction: all of them or, on a failure, none.
    // Those returned in `returned`.
    StocktakeOutcome returnFoundLoans(QList<FoundLoan> &returned);
    // Ends the open stock-taking; with `markLost`, the missing books are
    // marked lost in the same transaction. How many were marked in `marked`.
    StocktakeOutcome finish(bool markLost, int &marked);
    // Ends the open stock-taking without marking anything; its scans stay
    // in the file as a record.
    StocktakeOutcome abandon();

    // Books expected on the shelves taken, and how many of them were scanned.
    int expectedCount() const { return m_expected; }
    int foundCount() const { return m_foundExpected; }
    int scanCount() const { return int(m_scans.size()); }

    const QString &lastMessage() const { return m_lastMessage; }

private:
    // A book of the catalogue with what the stock-taking knows of it; the
    // flags are kept on the first book of each number, the one a code names.
    struct Book
    {
        QString number;
        QString title;
        QString shelf;
        int first = 0; // the first book with this number
        bool taken = true; // on a shelf taken
        bool out = false;
        bool lost = false;
        int scans = 0;
        QString holderAtScan; // who had it out at its last scan, by the records
    };

    bool reload();
    void noteOwnWrite();
    // The book a code names: by its number, else as the barcode of exactly
    // one copy; -1 for none, and `sharedBarcode` when several copies carry it.
    int bookFor(const QString &code, bool *sharedBarcode = nullptr) const;
    bool isExpected(const Book &book) const { return book.taken && !book.out && !book.lost; }
    int countExpected() const;
    // Sets the open stock-taking (or none) and counts its scans afresh.
    void beginSitting(std::optional<StocktakeRecord> record, QList<StocktakeScanRecord> scans);
    void countScan(const StocktakeScanRecord &scan);
    // Takes the write lock and reads what changed since; false (with the
    // reason as the last message) when either fails.
    bool lockAndRefresh();
    StocktakeOutcome refuse(const QString &message);
    StocktakeOutcome fail(const QString &message);
    StocktakeOutcome endOpen(const QString &state, const QStringList &lost);

    Database &m_database;
    const Clock &m_clock;
    qint64 m_stamp = -1;
    std::vector<Book> m_books;
    QHash<QString, int> m_byNumber; // the first book of each number
    QHash<QString, int> m_byBarcode; // -1 for a barcode several copies carry
    QHash<QString, QString> m_out; // book number -> holder's card number
    std::optional<StocktakeRecord> m_record;
    QList<StocktakeScanRecord> m_scans;
    QHash<QString, int> m_unknownCounts; // scans of each code that is no book
    int m_expected = 0;
    int m_foundExpected = 0;
    QString m_lastMessage;
};

} // namespace songtao
