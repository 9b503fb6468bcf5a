/*
 * Checks whether a file library can be carried to a server library, and then carries it.
 * planMigration scans every stored value for NUL bytes and invalid GB18030, then looks in 借出数据 for
 * books on more than one open loan. It either refuses those loans or plans to leave the later ones
 * out and remove the books from their readers' loan strings. migrateToServer runs that plan inside
 * one read transaction on the file, prepares or checks the server database, and hands the plan's
 * changes to copyFileToServer.
 */
#include "maintenance/migration.h"

#include "circulation/loanstrings.h"
#include "common/gbk.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/server/serverschema.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// A library with much damage would otherwise print it all; the first ones
// say what to mend.
constexpr int kRefusalsListed = 50;

// Positions of the columns in the tables as every version made them.
constexpr int kLentBook = 0;
constexpr int kLentCard = 1;
constexpr int kReaderCard = 2;
constexpr int kReaderBooks = 3;
constexpr int kReaderDates = 4;
constexpr int kReaderTitles = 5;

// Row numbers arrive counted from zero and are shown counted from one: row 2 of 图书数据 reads 图书数据 第
// 3 行.
QString rowText(const QString &table, qint64 row)
{
    return table + u" 第 "_s + QString::number(row + 1) + u" 行"_s;
}

// Empty when the value can be carried. A NUL is reported before any encoding fault. An encoding
// fault gives the one-based byte position and that byte in two hex digits: a bad byte 0x8 at
// offset 4 reads 第 5 字节（0x08）.
QString valueFault(QByteArrayView value)
{
    if (value.contains('\0'))
        return u"含有空字符"_s;
    const qsizetype bad = invalidGb18030At(value);
    if (bad >= 0)
        return u"第 %1 字节（0x%2）起不是有效的 GB18030 文字"_s.arg(bad + 1).arg(
            QString::number(static_cast<unsigned char>(value[bad]), 16).rightJustified(2, u'0'));
    return {};
}

// A missing card value, or the no-loans marker in its GBK form, is not an open loan.
bool isOpenLoan(const std::optional<QByteArrayView> &card)
{
    return card && *card != QByteArrayView(toGbk(kNoLoansMarker));
}

struct DroppedLoan
{
    qint64 row = 0;
    QString bookNumber;
    QString cardNumber;
};

// Takes `bookNumber` out of a reader's three loan strings (the same place
// in each); false when the reader's books do not name it.
bool withoutLoan(LoanStrings &loans, const QString &bookNumber, bool keepOne)
{
    QStringList books = loanItems(loans.bookNumbers);
    // The same reader holding the kept loan too keeps one mention of it.
    if (keepOne && books.count(bookNumber) < 2)
        return false;
    const qsizetype at = books.indexOf(bookNumber);
    if (at < 0)
        return false;
    // Only the first mention is removed. Dates and titles lose the item at the same position only
    // when they are long enough, so shorter lists pass. Example: books [A, B, A] with keepOne
    // becomes [B, A].
    books.removeAt(at);
    QStringList dates = loanItems(loans.dates);
    QStringList titles = loanItems(loans.titles);
    if (at < dates.size())
        dates.removeAt(at);
    if (at < titles.size())
        titles.removeAt(at);
    loans = {joinLoanItems(books), joinLoanItems(dates), joinLoanItems(titles)};
    return true;
}

} // namespace

MigrationPlan planMigration(Database &file, bool mergeDuplicateLoans)
{
    MigrationPlan plan;
    const std::optional<QList<OwnTable>> tables = ownTablesIn(file);
    if (!tables) {
        plan.refusals << u"无法读取文件中的数据表"_s;
        return plan;
    }
    qint64 faults = 0;
    for (const OwnTable &table : *tables) {
        const bool read = forEachStoredRow(file, table, [&](qint64 row, const StoredRow &values) {
            for (int column = 0; column < values.size(); ++column) {
                if (!values.at(column))
                    continue;
                const QString fault = valueFault(*values.at(column));
                if (fault.isEmpty())
                    continue;
                // Every fault is counted, but only the first kRefusalsListed are listed; the rest
                // become the one summary line below.
                if (++faults <= kRefusalsListed)
                    plan.refusals << rowText(table.name, row) + u' ' + table.fields.at(column).name
                            + u"："_s + fault;
            }
            return true;
        });
        // A table that cannot be read ends the plan at once with that refusal.
        if (!read) {
            plan.refusals << u"无法读取数据表 "_s + table.name;
            return plan;
        }
    }
    if (faults > kRefusalsListed)
        plan.refusals << u"……另有 %1 处"_s.arg(faults - kRefusalsListed);
    // Value faults stop the plan before loans are looked at, so the loan checks only see readable
    // text.
    if (faults > 0)
        return plan;

    // The first open loan of each book, and the later ones.
    QHash<QString, std::pair<qint64, QString>> firstLoan;
    QList<DroppedLoan> dropped;
    const OwnTable *lent = ownTable(kLentTable);
    // 借出数据 is read only when the file holds it; without it there are no loans to compare.
    const bool hasLent = std::any_of(tables->begin(), tables->end(), [](const OwnTable &table) {
        return table.name == kLentTable;
    });
    if (hasLent) {
        const bool read = forEachStoredRow(file, *lent, [&](qint64 row, const StoredRow &values) {
            // Rows with no book number, or whose card is missing or is the no-loans marker, are
            // neither first loans nor duplicates.
            if (!values.at(kLentBook) || !isOpenLoan(values.at(kLentCard)))
                return true;
            const QString book = fromGbk(*values.at(kLentBook));
            const QString card = fromGbk(*values.at(kLentCard));
            const auto first = firstLoan.constFind(book);
            // firstLoan keeps the row and card of each book's first open loan in table order;
            // every later one becomes a DroppedLoan.
            if (first == firstLoan.constEnd()) {
                firstLoan.insert(book, {row, card});
                return true;
            }
            dropped << DroppedLoan{row, book, card};
            const QString line = rowText(kLentTable, row) + u"：图书 "_s + book + u" 又借给 "_s
                + card + u"，而 "_s + rowText(kLentTable, first->first) + u" 已借给 "_s
                + first->second;
            // Merging marks the later row to be left out of the copy and records the line in
            // `merged`. Otherwise the same line is a refusal, and the copy cannot start.
            if (mergeDuplicateLoans) {
                plan.changes.leftOut[kLentTable].insert(row);
                plan.merged << line + u"：保留较早的一条，此条不迁移"_s;
            } else {
                plan.refusals << line;
            }
            return true;
        });
        if (!read)
            plan.refusals << u"无法读取数据表 "_s + kLentTable;
    }
    // With refusals, or with no duplicates, the reader rows are left as they are.
    if (!plan.refusals.isEmpty() || dropped.isEmpty())
        return plan;

    // Each reader whose loan was left out loses that book from the loan
    // strings of the first row of the card, as every lookup finds it.
    QHash<QString, QList<DroppedLoan>> byCard;
    for (const DroppedLoan &loan : std::as_const(dropped))
        byCard[loan.cardNumber] << loan;
    // Only the first row of each affected card is edited; later rows with the same card are passed
    // over.
    QSet<QString> cardsSeen;
    const OwnTable *readers = ownTable(kReaderTable);
    const bool read = forEachStoredRow(file, *readers, [&](qint64 row, const StoredRow &values) {
        if (!values.at(kReaderCard))
            return true;
        const QString card = fromGbk(*values.at(kReaderCard));
        if (!byCard.contains(card) || cardsSeen.contains(card))
            return true;
        cardsSeen.insert(card);
        const auto text = [&](int column) {
            return values.at(column) ? fromGbk(*values.at(column)) : QString();
        };
        LoanStrings loans{text(kReaderBooks), text(kReaderDates), text(kReaderTitles)};
        bool changed = false;
        for (const DroppedLoan &loan : byCard.value(card)) {
            // When the later loan is to the same card as the kept one, the reader keeps one
            // mention of the book, so only a second mention is removed.
            const bool sameHolder = firstLoan.value(loan.bookNumber).second == card;
            if (withoutLoan(loans, loan.bookNumber, sameHolder)) {
                changed = true;
                plan.merged << u"读者 "_s + card + u" 的借书记录中去掉了图书 "_s + loan.bookNumber;
            }
        }
        if (changed) {
            // Replacements are keyed by table, row and column, and hold GBK bytes like the values
            // read from the file.
            QHash<int, QByteArray> &replaced = plan.changes.replaced[kReaderTable][row];
            replaced.insert(kReaderBooks, toGbk(loans.bookNumbers));
            replaced.insert(kReaderDates, toGbk(loans.dates));
            replaced.insert(kReaderTitles, toGbk(loans.titles));
        }
        return true;
    });
    if (!read)
        plan.refusals << u"无法读取数据表 "_s + kReaderTable;
    return plan;
}

MigrationOutcome migrateToServer(Database &file, Database &server, bool mergeDuplicateLoans)
{
    MigrationOutcome outcome;
    // The file is read at one moment throughout: what was inspected is
    // what is copied.
    if (!file.beginTransaction()) {
        outcome.messages << u"无法读取数据库文件"_s;
        return outcome;
    }
    const MigrationPlan plan = planMigration(file, mergeDuplicateLoans);
    // Every return from here on rolls the file's transaction back, the successful one included:
    // the file is only read.
    if (!plan.refusals.isEmpty()) {
        file.rollbackTransaction();
        outcome.result = MigrationResult::Refused;
        outcome.messages =
            QStringList{u"以下数据无法迁移到服务器，未写入任何数据："_s} + plan.refusals;
        return outcome;
    }
    outcome.merged = plan.merged;
    // A failed table listing leaves the result at its default, Failed.
    const std::optional<QStringList> present = server.tableNames();
    if (!present) {
        file.rollbackTransaction();
        outcome.messages << u"无法读取服务器上的数据表："_s + server.lastError();
        return outcome;
    }
    // An empty server database gets the library set up. A database with tables must pass
    // serverLibraryProblems, and any problem it reports refuses the migration.
    if (present->isEmpty()) {
        const ServerSetup setup = setUpServerLibrary(server);
        if (!setup.ok) {
            file.rollbackTransaction();
            outcome.messages << setup.message;
            return outcome;
        }
        outcome.madeLibrary = true;
    } else if (const QStringList problems = serverLibraryProblems(server); !problems.isEmpty()) {
        file.rollbackTransaction();
        outcome.result = MigrationResult::Refused;
        outcome.messages = problems;
        return outcome;
    }
    const LibraryCopy copy = copyFileToServer(file, server, plan.changes);
    file.rollbackTransaction();
    outcome.tables = copy.tables;
    // CopyResult::Failed keeps the default result, Failed, while TargetNotEmpty counts as a
    // refusal.
    switch (copy.result) {
    case CopyResult::Copied:
        outcome.result = MigrationResult::Migrated;
        break;
    case CopyResult::TargetNotEmpty:
        outcome.result = MigrationResult::Refused;
        outcome.messages << copy.message;
        break;
    case CopyResult::Failed:
        outcome.messages << u"迁移失败，服务器上未写入任何数据："_s + copy.message;
        break;
    }
    return outcome;
}

} // namespace songtao
