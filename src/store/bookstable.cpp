/*
 * Builds the SQL statements on the catalogue from the column names in the schema, keeping fixed
 * text in function statics built on first use. It hands them, with their bound values, to
 * TableRows::open, queryInteger or execute on the shared Database. Every query that returns rows
 * orders by rowid, so callers see table order. select() adds that ordering to each condition and
 * reads all sixteen columns in stored order, which fieldIndex relies on.
 */
#include "store/bookstable.h"

#include "store/database.h"
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString &selectAll()
{
    static const QString statement = u"select * from "_s + kBookTable;
    return statement;
}

} // namespace

int BooksTable::count()
{
    static const QString statement = u"select count(*) from "_s + kBookTable;
    // A count that fails reads as 0, the same as an empty table; rowCount() keeps the two apart.
    return int(m_database.queryInteger(statement).value_or(0));
}

std::optional<qint64> BooksTable::rowCount()
{
    static const QString statement = u"select count(*) from "_s + kBookTable;
    return m_database.queryInteger(statement);
}

// `condition` is placed between the select and the ordering, so it is either empty or begins with
// a space and its own where; `values` fill its placeholders in order.
std::optional<TableRows> BooksTable::select(const QString &condition, const QStringList &values)
{
    // Table order: the server keeps none of its own.
    return TableRows::open(m_database, selectAll() + condition + u" order by rowid"_s, values,
                           bookColumns());
}

std::optional<TableRows> BooksTable::page(int rows, int offset)
{
    // Integers of our own, not typed text: safe to write into the statement.
    return TableRows::open(
        m_database, selectAll() + u" order by rowid limit %1 offset %2"_s.arg(rows).arg(offset), {},
        bookColumns());
}

std::optional<TableRows> BooksTable::withTitleLike(const QString &pattern)
{
    // The title condition comes from the database, and its one placeholder takes `pattern`.
    return select(u" where "_s + m_database.likeCondition(column::kTitle), {pattern});
}

std::optional<TableRows> BooksTable::withBookNumber(const QString &value)
{
    static const QString condition = u" where "_s + column::kBookNumber + u" = ?"_s;
    return select(condition, {value});
}

std::optional<QStringList> BooksTable::copiesOf(const QString &title, const QString &author)
{
    // coalesce makes a null title or author equal the empty text, so a book with no author is
    // found when `author` is empty.
    static const QString statement = u"select "_s + column::kBookNumber + u" from "_s + kBookTable
        + u" where coalesce("_s + column::kTitle + u", '') = ? and coalesce("_s + column::kAuthor
        + u", '') = ? order by rowid"_s;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {title, author}, {column::kBookNumber});
    if (!rows)
        return std::nullopt;
    QStringList numbers;
    while (rows->next())
        numbers << rows->value(0);
    // A read that stops on an error is not returned as a shorter list.
    if (rows->failed())
        return std::nullopt;
    return numbers;
}

namespace {

// "条形码 in (?, ?)": one placeholder per value, the values bound.
QString barcodeCondition(qsizetype count)
{
    // Three values give "in (?, ?, ?)", and the values themselves are bound, never written into
    // the text.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << u"?"_s;
    return column::kBarcode + u" in ("_s + marks.join(u", "_s) + u')';
}

} // namespace

std::optional<TableRows> BooksTable::withBarcode(const QStringList &values)
{
    return select(u" where "_s + barcodeCondition(values.size()), values);
}

std::optional<TableRows> BooksTable::all()
{
    return select({}, {});
}

std::optional<TableRows> BooksTable::matching(const QString &titlePattern,
                                              const QString &bookNumber,
                                              const QStringList &barcodes)
{
    QStringList conditions;
    QStringList values;
    // An empty value adds neither a condition nor a placeholder, so conditions and values stay in
    // step.
    const auto add = [&](const QString &value, const QString &condition) {
        if (value.isEmpty())
            return;
        conditions << condition;
        values << value;
    };
    add(titlePattern, m_database.likeCondition(column::kTitle));
    add(bookNumber, column::kBookNumber + u" = ?"_s);
    // For example, a pattern, no number and two barcodes give " where <title condition> and 条形码 in
    // (?, ?)" with the pattern and then both barcodes bound.
    if (!barcodes.isEmpty()) {
        conditions << barcodeCondition(barcodes.size());
        values << barcodes;
    }
    // With no condition at all, every book is read, rather than running a statement with an empty
    // where.
    if (conditions.isEmpty())
        return all();
    return select(u" where "_s + conditions.join(u" and "_s), values);
}

QString BooksTable::titleOf(const QString &bookNumber)
{
    // Only the first matching row counts; without an index the scan can at
    // least stop there.
    static const QString statement =
        selectAll() + u" where "_s + column::kBookNumber + u" = ? order by rowid limit 1"_s;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {bookNumber}, bookColumns());
    if (!rows || !rows->next())
        return {};
    return rows->value(fieldIndex(BookField::Title));
}

std::optional<TableRows> BooksTable::listed()
{
    static const QStringList columns{column::kTitle, column::kAuthor, column::kBookNumber,
                                     column::kShelf, u"出版处"_s};
    static const QString statement =
        u"select "_s + columns.join(u", "_s) + u" from "_s + kBookTable + u" order by rowid"_s;
    return TableRows::open(m_database, statement, {}, columns);
}

std::optional<TableRows> BooksTable::shelved()
{
    static const QStringList columns{column::kBookNumber, column::kBarcode, column::kTitle,
                                     column::kShelf};
    static const QString statement =
        u"select "_s + columns.join(u", "_s) + u" from "_s + kBookTable + u" order by rowid"_s;
    return TableRows::open(m_database, statement, {}, columns);
}

std::optional<BooksTable::CodeMatch> BooksTable::matchCode(const QString &code)
{
    static const QString condition =
        u" where "_s + column::kBookNumber + u" = ? or "_s + column::kBarcode + u" = ?"_s;
    // The code is bound twice, once for each side of the or.
    std::optional<TableRows> rows = select(condition, {code, code});
    if (!rows)
        return std::nullopt;
    CodeMatch match;
    // Rows come in table order. A row whose number is the code sets the title, and ends the pass
    // once that title is not empty. Any other row matched on its barcode and is kept while fewer
    // than two are held. Rows A (barcode is the code), B (number is the code, titled) and C
    // (barcode is the code) give B's title and A's number alone, since C is never reached.
    while (rows->next()) {
        const QString number = rows->value(fieldIndex(BookField::BookNumber));
        if (number == code) {
            match.numberTitle = rows->value(fieldIndex(BookField::Title));
            if (!match.numberTitle.isEmpty())
                break;
        } else if (match.barcodeBooks.size() < 2) {
            match.barcodeBooks << number;
            match.barcodeTitles << rows->value(fieldIndex(BookField::Title));
        }
    }
    return match;
}

std::optional<TableRows> BooksTable::codes()
{
    static const QStringList columns{column::kBookNumber, column::kTitle, column::kBarcode};
    static const QString statement =
        u"select "_s + columns.join(u", "_s) + u" from "_s + kBookTable + u" order by rowid"_s;
    return TableRows::open(m_database, statement, {}, columns);
}

bool BooksTable::insert(const QStringList &values)
{
    // Sixteen placeholders are bound in order, so `values` must follow the stored column order.
    static const QString statement =
        u"insert into "_s + kBookTable + u" values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s;
    return m_database.execute(statement, values);
}

std::optional<QSet<QString>> BooksTable::numbers()
{
    static const QString statement = u"select "_s + column::kBookNumber + u" from "_s + kBookTable;
    std::optional<TableRows> rows =
        TableRows::open(m_database, statement, {}, {column::kBookNumber});
    if (!rows)
        return std::nullopt;
    QSet<QString> numbers;
    while (rows->next())
        numbers.insert(rows->value(0));
    return numbers;
}

std::optional<qint64> BooksTable::countWithNumber(const QString &bookNumber)
{
    static const QString statement =
        u"select count(*) from "_s + kBookTable + u" where "_s + column::kBookNumber + u" = ?"_s;
    return m_database.queryInteger(statement, {bookNumber});
}

namespace {

QString firstWithNumber()
{
    // The subquery picks the lowest rowid carrying the number, so one row is touched even when
    // several books share that number.
    return u" where rowid = (select rowid from "_s + kBookTable + u" where "_s + column::kBookNumber
        + u" = ? order by rowid limit 1)"_s;
}

} // namespace

bool BooksTable::updateFirst(const QString &bookNumber, const QStringList &values)
{
    // Built once: an assignment for each of the sixteen columns, then the subquery's placeholder
    // for the number.
    static const QString statement = []() -> QString {
        QStringList assignments;
        for (const QString &name : bookColumns())
            assignments << name + u" = ?"_s;
        return u"update "_s + kBookTable + u" set "_s + assignments.join(u", "_s)
            + firstWithNumber();
    }();
    // Sixteen values plus the number fill the seventeen placeholders; any other count is refused
    // before the statement runs.
    if (values.size() != kBookFieldCount)
        return false;
    return m_database.execute(statement, values + QStringList{bookNumber});
}

bool BooksTable::removeFirst(const QString &bookNumber)
{
    static const QString statement = u"delete from "_s + kBookTable + firstWithNumber();
    return m_database.execute(statement, {bookNumber});
}

bool BooksTable::clear()
{
    return m_database.deleteAllRows(kBookTable);
}

} // namespace songtao
