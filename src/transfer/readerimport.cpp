#include "transfer/readerimport.h"

#include "circulation/circulation.h"
#include "circulation/loanstrings.h"
#include "common/datetimetext.h"
#include "common/dialogs.h"
#include "common/numbertext.h"
#include "store/database.h"
#include "store/lenttable.h"
#include "store/readerstable.h"
#include "store/reporttable.h"
#include "store/schema.h"
#include "transfer/misnamedworkbook.h"
#include "transfer/workbookrefusal.h"
#include "workbook/workbooklink.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// A loan string left empty in the sheet means no loans.
QString loanStringOrMarker(const QString &text)
{
    return text.isEmpty() ? kNoLoansMarker : text;
}

// How many skipped loans the summary box names one by one; the report and
// the command line carry all of them.
constexpr qsizetype kLoansNamedInBox = 20;

// Lending learns of imported loans: every book a reader brings along is
// recorded as lent to that reader, so it cannot be lent a second time. A
// book that is out already, or that an earlier row of the sheet holds,
// stays with its first holder and leaves this reader's strings.
class LoanImport
{
public:
    LoanImport(Database &database, ImportReport &report)
        : m_report(report), m_lent(database), m_reports(database)
    { }

    bool start()
    {
        // Read once: a lookup per imported loan would scan the table each time.
        std::optional<QHash<QString, QString>> out = m_lent.booksOut();
        std::optional<QSet<QString>> withRows = m_lent.booksWithRows();
        if (!out || !withRows)
            return false;
        m_holders = std::move(*out);
        m_withRows = std::move(*withRows);
        return true;
    }

    // Leaves in the reader's strings only the loans that may be imported;
    // the others go to the report. record() then writes the kept ones, once
    // the reader is stored.
    void take(int sheetRow, ReaderRecord &reader)
    {
        m_kept.clear();
        const QStringList books = loanItems(reader.bookNumbers);
        const QStringList dates = loanItems(reader.lendingDates);
        const QStringList titles = loanItems(reader.titles);
        QStringList keptBooks, keptDates, keptTitles;
        bool changed = false;
        for (qsizetype k = 0; k < books.size(); ++k) {
            const QString &book = books[k];
            if (book == kNoLoansMarker || book.isEmpty()) {
                changed = true;
                continue;
            }
            const auto holder = m_holders.constFind(book);
            if (holder != m_holders.cend()) {
                const QString reason = m_inSheet.contains(book)
                    ? u"该图书已借给表中前面的读者（借书证号 "_s + *holder + u'）'
                    : u"该图书已借出（借书证号 "_s + *holder + u'）';
                m_report.skippedLoans.append({sheetRow, reader.cardNumber, book, reason});
                changed = true;
                continue;
            }
            // A year such as 100 would go into the report as its own year,
            // and year 1 into the loan list as a date that reads as none.
            if (isDateOutOfEnteredRange(dates.value(k))) {
                m_report.skippedLoans.append(
                    {sheetRow, reader.cardNumber, book, dateOutOfRangeText(dates.value(k))});
                changed = true;
                continue;
            }
            if (keptBooks.contains(book)) {
                m_report.skippedLoans.append(
                    {sheetRow, reader.cardNumber, book, u"该图书在本读者的借书记录中重复"_s});
                changed = true;
                continue;
            }
            m_kept.append({book, dates.value(k), titles.value(k)});
            keptBooks << book;
            keptDates << dates.value(k);
            keptTitles << titles.value(k);
        }
        // Strings with every item kept are stored exactly as the sheet has them.
        if (changed) {
            reader.bookNumbers = joinLoanItems(keptBooks);
            reader.lendingDates = joinLoanItems(keptDates);
            reader.titles = joinLoanItems(keptTitles);
        }
    }

    // Records the kept loans of the reader just stored in 借出数据 (and in
    // the report when the date reads as one); false when a write failed.
    bool record(const ReaderRecord &reader)
    {
        for (const Loan &loan : std::as_const(m_kept)) {
            if (!record(reader, loan.book, loan.date, loan.title))
                return false;
            m_holders.insert(loan.book, reader.cardNumber);
            m_inSheet.insert(loan.book);
        }
        return true;
    }

private:
    struct Loan
    {
        QString book, date, title;
    };

    bool record(const ReaderRecord &reader, const QString &book, const QString &date,
                const QString &title)
    {
        // A returned book keeps its one row, as a lending writes it.
        if (!(m_withRows.contains(book) ? m_lent.setBorrower(book, reader.cardNumber)
                                        : m_lent.insert(book, reader.cardNumber)))
            return false;
        m_withRows.insert(book);
        const QDateTime lentOn = parseDateTimeText(date);
        if (lentOn == invalidDateTime())
            return true;
        return m_reports.insertLending({QString::number(lentOn.date().year()), book, title,
                                        reader.className + u' ' + reader.name,
                                        dateText(lentOn.date())});
    }

    ImportReport &m_report;
    LentTable m_lent;
    ReportTable m_reports;
    QHash<QString, QString> m_holders; // book number → card number, for every book out
    QSet<QString> m_inSheet; // books this sheet's readers hold
    QSet<QString> m_withRows; // books with a row in 借出数据, out or returned
    QList<Loan> m_kept; // of the reader being imported
};

QString summaryText(const ImportReport &report)
{
    QString text = u"共导入 "_s + integerText(report.imported) + u" 个读者信息"_s;
    if (report.skippedLoans.isEmpty())
        return text;
    text += u"\n以下 "_s + integerText(report.skippedLoans.size())
        + u" 项借阅未随读者导入（借书证号 图书编号 原因）："_s;
    for (qsizetype i = 0; i < report.skippedLoans.size() && i < kLoansNamedInBox; ++i) {
        const SkippedLoan &loan = report.skippedLoans[i];
        text += u'\n' + loan.cardNumber + u' ' + loan.bookNumber + u' ' + loan.reason;
    }
    if (report.skippedLoans.size() > kLoansNamedInBox)
        text +=
            u"\n……另有 "_s + integerText(report.skippedLoans.size() - kLoansNamedInBox) + u" 项"_s;
    return text;
}

} // namespace

ImportReport importReaders(Database &database, Dialogs &dialogs, const QString &path,
                           LargeImport large)
{
    ImportReport report;
    const auto stop = [&report](ImportResult result) {
        report.result = result;
        return report;
    };
    WorkbookLink link;
    WorkbookProblem problem = WorkbookProblem::None;
    if (!link.connect(path, &problem))
        return stop(refuseWorkbook(problem, path, dialogs));
    noteMisnamedWorkbook(link, dialogs);
    std::optional<SheetRows> rows = link.rowsWithContent(u"Sheet1"_s, column::kCardNumber);
    if (!rows) {
        dialogs.notify(u"查询失败!"_s, kUntitledTitle, MessageIcon::Error);
        return stop(ImportResult::QueryFailed);
    }

    const auto readReader = [&] {
        return ReaderRecord{rows->readColumn(column::kClass),
                            rows->readColumn(column::kName),
                            rows->readColumn(column::kCardNumber),
                            loanStringOrMarker(rows->readColumn(column::kBookNumbers)),
                            loanStringOrMarker(rows->readColumn(column::kLendingDates)),
                            loanStringOrMarker(rows->readColumn(column::kTitles))};
    };
    // A first pass, before anything is written: the rows that can never be
    // stored, and what the others would add to the file.
    QHash<int, QString> refused;
    qint64 growth = 0;
    for (; !rows->atEnd(); rows->next()) {
        const ReaderRecord reader = readReader();
        const QStringList values{reader.className,   reader.name,         reader.cardNumber,
                                 reader.bookNumbers, reader.lendingDates, reader.titles};
        QString reason = reader.cardNumber.isEmpty()
            ? u"没有借书证号"_s
            : rowRefusal(reader.cardNumber, u"借书证号"_s, values);
        if (!reason.isEmpty())
            refused.insert(rows->sheetRow(), reason);
        else
            growth += storedRowBytes(values);
    }
    rows->rewind();
    if (!acceptImportSize(growth, large, dialogs))
        return stop(ImportResult::TooLarge);

    ReadersTable readers(database);
    database.beginTransaction();
    // Card numbers already in the table, read once: a query per sheet row
    // would scan the whole table for every reader imported.
    const std::optional<QSet<QString>> stored = readers.cardNumbers();
    LoanImport loans(database, report);
    const bool started = stored && loans.start();
    bool loansWritten = true;
    QSet<QString> inSheet;
    for (; started && !rows->atEnd(); rows->next()) {
        ReaderRecord reader = readReader();
        // Refused in the first pass, or by what the library holds.
        QString reason = refused.value(rows->sheetRow());
        if (reason.isEmpty() && reader.cardNumber == kNoLoansMarker)
            reason = kZeroCardNumberText;
        else if (reason.isEmpty() && stored->contains(reader.cardNumber))
            reason = u"借书证号已存在"_s;
        else if (reason.isEmpty() && inSheet.contains(reader.cardNumber))
            reason = u"借书证号在表中重复"_s;
        if (reason.isEmpty()) {
            loans.take(rows->sheetRow(), reader);
            if (!readers.insert(reader))
                reason = u"保存失败"_s;
            else if (!(loansWritten = loans.record(reader)))
                break;
        }
        if (database.wasBusy())
            break; // another program holds the file: no later row would be stored
        if (!reason.isEmpty()) {
            report.skipped.append({rows->sheetRow(), reader.cardNumber, reason});
            continue;
        }
        inSheet.insert(reader.cardNumber);
        ++report.imported;
    }
    // A table that could not be read, a loan that could not be recorded, or
    // a file held by another program, is a failed import, never a finished
    // one with less in it.
    if (!started || !loansWritten || database.wasBusy() || !database.commitTransaction()) {
        database.rollbackTransaction();
        dialogs.notify(u"导入失败，读者数据未能保存，没有导入任何读者！"_s, kUntitledTitle,
                       MessageIcon::Error);
        report.imported = 0;
        report.skipped.clear();
        report.skippedLoans.clear();
        return stop(ImportResult::NotSaved);
    }
    dialogs.notify(summaryText(report), kNoticeTitle);
    return report;
}

} // namespace songtao
