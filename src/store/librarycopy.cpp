/*
 * Moves a whole library between a SQLite file and a PostgreSQL server, then checks the result
 * value by value. copyFileToServer() and replaceServerRows() stream each table with binary COPY
 * through sendTable(), optionally leaving out rows or replacing cells named in CopyChanges.
 * compareAll() then reads both sides again in rowid order and compares every column.
 * copyServerToNewFile() writes into a private temporary file while the server is read inside one
 * transaction. It reopens the file read-only for an integrity check and a comparison, and only
 * then moves it to a new name. forEachStoredRow() is the shared reader: it hands each row over as
 * optional byte views, with nullopt for NULL.
 */
#include "store/librarycopy.h"

#include "common/gbk.h"
#include "store/database.h"
#include "store/recordset.h"
#include "store/schema.h"
#include "store/server/serverconnection.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// The server takes a COPY's data in pieces of about this size: large enough
// that 200,000 rows cross in a few hundred calls, small enough to stay
// out of the way of the memory a large library needs anyway.
constexpr qsizetype kCopyPiece = qsizetype(1) << 20;

QString selectAll(const OwnTable &table)
{
    // Columns are listed by name in field order, so value positions match table.fields. Rowid
    // order gives both sides the same row sequence.
    return u"select "_s + table.columns().join(u", "_s) + u" from "_s + table.name
        + u" order by rowid"_s;
}

// Tables in libraryTables() are the original ones. Every other own table is newer.
bool isOriginal(const QString &table)
{
    for (const TableLayout &layout : libraryTables()) {
        if (layout.name == table)
            return true;
    }
    return false;
}

// COPY binary integers are big-endian.
void appendNumber(QByteArray &bytes, qint32 value)
{
    const qint32 big = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char *>(&big), sizeof big);
}

void appendShort(QByteArray &bytes, qint16 value)
{
    const qint16 big = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// PostgreSQL's binary COPY: each value goes as its length and its bytes,
// so no byte of a GB18030 character (a trail byte may be a backslash) is
// ever read as an escape; the server converts text from the client encoding.
QByteArray copyHeader()
{
    // The explicit length of 11 keeps the signature's trailing NUL byte, where a plain C string
    // would stop.
    QByteArray header("PGCOPY\n\377\r\n\0", 11);
    appendNumber(header, 0); // flags
    appendNumber(header, 0); // no header extension
    return header;
}

// A replacement takes precedence over the stored value. A replacement is always a value, never
// NULL.
std::optional<QByteArrayView> valueAt(const StoredRow &values, int column,
                                      const QHash<int, QByteArray> *replaced)
{
    if (replaced != nullptr) {
        const auto found = replaced->constFind(column);
        if (found != replaced->constEnd())
            return QByteArrayView(*found);
    }
    return values.at(column);
}

bool sendTable(Database &file, ServerConnection &server, const OwnTable &table,
               const CopyChanges &changes, QString *failure)
{
    const QString statement = u"COPY "_s + table.name + u" ("_s + table.columns().join(u", "_s)
        + u") FROM STDIN WITH (FORMAT binary)"_s;
    if (!server.beginCopyIn(statement, table.name)) {
        *failure = u"无法向服务器写入数据表 "_s + table.name + u"："_s + server.lastError();
        return false;
    }
    // value() gives an empty set or hash for a table with no changes.
    const QSet<qint64> leftOut = changes.leftOut.value(table.name);
    const QHash<qint64, QHash<int, QByteArray>> replaced = changes.replaced.value(table.name);
    QByteArray buffer = copyHeader();
    buffer.reserve(kCopyPiece + 4096);
    bool sent = true;
    // `row` counts every stored row, left-out ones included. CopyChanges keys are therefore
    // zero-based positions in rowid order.
    const bool read = forEachStoredRow(file, table, [&](qint64 row, const StoredRow &values) {
        if (leftOut.contains(row))
            return true;
        const auto changed = replaced.constFind(row);
        const QHash<int, QByteArray> *rowReplaced =
            changed == replaced.constEnd() ? nullptr : &*changed;
        // Each tuple is its field count, then each field as a 32-bit length and its bytes. A
        // length of -1 stands for NULL.
        appendShort(buffer, qint16(values.size()));
        for (int column = 0; column < values.size(); ++column) {
            const std::optional<QByteArrayView> value = valueAt(values, column, rowReplaced);
            if (!value) {
                appendNumber(buffer, -1);
                continue;
            }
            appendNumber(buffer, qint32(value->size()));
            buffer.append(value->data(), value->size());
        }
        // Sends a piece once it reaches kCopyPiece. The buffer may run one row past the limit,
        // which the reserve above allows for.
        if (buffer.size() >= kCopyPiece) {
            sent = server.putCopyData(buffer);
            buffer.clear();
        }
        // Returning false stops forEachStoredRow(), which still reports the read as good. A send
        // failure therefore shows in `sent`, not in `read`.
        return sent;
    });
    // The -1 field count ends the binary stream. The remainder is sent only when neither reading
    // nor sending failed.
    appendShort(buffer, -1);
    if (sent && read)
        sent = server.putCopyData(buffer);
    // The copy is ended even after a failure: the connection takes no other
    // statement until it is.
    const bool ended = server.endCopyIn();
    if (!read) {
        *failure = u"无法读取数据表 "_s + table.name;
        return false;
    }
    if (!sent || !ended) {
        *failure = u"服务器未接受数据表 "_s + table.name + u" 的数据："_s + server.lastError();
        return false;
    }
    return true;
}

QString rowText(const QString &table, qint64 row)
{
    return table + u" 第 "_s + QString::number(row + 1) + u" 行"_s;
}

// Both sides' rows of `table`, one against the other, in table order; the
// first difference in `difference`, the rows counted in `rows`.
bool sameRows(Database &source, Database &copy, const OwnTable &table, const CopyChanges &changes,
              qint64 *rows, QString *difference)
{
    // Both sides are queried in rowid order, so the rows pair up one to one.
    RecordSet from(source);
    RecordSet to(copy);
    if (!from.query(selectAll(table)) || !to.query(selectAll(table))) {
        *difference = u"无法读取数据表 "_s + table.name + u" 以作核对"_s;
        return false;
    }
    const QSet<qint64> leftOut = changes.leftOut.value(table.name);
    const QHash<qint64, QHash<int, QByteArray>> replaced = changes.replaced.value(table.name);
    const int columns = int(table.fields.size());
    qint64 row = -1;
    qint64 copied = 0;
    while (true) {
        bool more = from.step();
        ++row;
        // Left-out rows are skipped on the source side only, so `row` keeps the source position
        // that the CopyChanges keys use.
        while (more && leftOut.contains(row)) {
            more = from.step();
            ++row;
        }
        const bool moreCopied = to.step();
        // The loop stops when either side runs out. A read error is checked first so it is not
        // reported as a row-count difference.
        if (!more || !moreCopied) {
            if (from.failed() || to.failed()) {
                *difference = u"无法读取数据表 "_s + table.name + u" 以作核对"_s;
                return false;
            }
            if (more != moreCopied) {
                *difference = table.name + u" 两边行数不同"_s;
                return false;
            }
            break;
        }
        const auto changed = replaced.constFind(row);
        const QHash<int, QByteArray> *rowReplaced =
            changed == replaced.constEnd() ? nullptr : &*changed;
        for (int column = 0; column < columns; ++column) {
            std::optional<QByteArrayView> expected;
            // The expected value is the replacement if any, otherwise the source value, with NULL
            // as nullopt.
            if (rowReplaced != nullptr && rowReplaced->contains(column))
                expected = QByteArrayView(rowReplaced->value(column));
            else if (!from.isNull(column))
                expected = from.viewBytes(column);
            const std::optional<QByteArrayView> found =
                to.isNull(column) ? std::nullopt : std::optional(to.viewBytes(column));
            // NULL and empty text count as different, as do any differing bytes.
            if (expected.has_value() != found.has_value() || (expected && *expected != *found)) {
                *difference = rowText(table.name, row) + u" 的 "_s + table.fields.at(column).name
                    + u" 两边不同"_s;
                return false;
            }
        }
        ++copied;
    }
    *rows = copied;
    return true;
}

bool compareAll(Database &source, Database &copy, const QList<OwnTable> &tables,
                const CopyChanges &changes, LibraryCopy &outcome)
{
    // Only tables checked in this run are listed. It stops at the first difference, keeping the
    // tables that passed before it.
    outcome.tables.clear();
    for (const OwnTable &table : tables) {
        CopiedTable counted{table.name, 0};
        QString difference;
        if (!sameRows(source, copy, table, changes, &counted.rows, &difference)) {
            outcome.message = u"核对未通过，"_s + difference;
            return false;
        }
        outcome.tables << counted;
    }
    return true;
}

bool sendAll(Database &file, Database &server, const QList<OwnTable> &tables,
             const CopyChanges &changes, LibraryCopy &outcome)
{
    // Every table is sent before any is compared. A send failure leaves its reason in
    // outcome.message.
    for (const OwnTable &table : tables) {
        if (!sendTable(file, *server.server(), table, changes, &outcome.message))
            return false;
    }
    return compareAll(file, server, tables, changes, outcome);
}

// Rows already in the server library, as "图书数据 12 行"; nothing when it
// cannot be read.
std::optional<QStringList> rowsPresent(Database &server)
{
    QStringList present;
    // Covers every own table the server has, whether or not the file holds it.
    for (const OwnTable &table : ownTables()) {
        if (!server.tableExists(table.name))
            continue;
        const std::optional<qint64> count =
            server.queryInteger(u"select count(*) from "_s + table.name);
        if (!count)
            return std::nullopt;
        // Empty tables are not listed, so an empty result means the target library is empty.
        if (*count > 0)
            present << table.name + u' ' + QString::number(*count) + u" 行"_s;
    }
    return present;
}

// Owns one prepared statement on a raw SQLite connection. When prepare fails, get() returns null,
// and sqlite3_finalize accepts a null statement.
class Statement
{
public:
    Statement(sqlite3 *connection, const QString &text)
    {
        // The statement text goes to SQLite as GBK bytes.
        const QByteArray bytes = toGbk(text);
        sqlite3_prepare_v2(connection, bytes.constData(), int(bytes.size()), &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

bool writeRows(Database &server, Database &file, const OwnTable &table)
{
    QStringList marks;
    for (qsizetype i = 0; i < table.fields.size(); ++i)
        marks << u"?"_s;
    const Statement insert(file.connection(),
                           u"INSERT INTO "_s + table.name + u" ("_s + table.columns().join(u", "_s)
                               + u") VALUES ("_s + marks.join(u", "_s) + u')');
    // A failed prepare stops before any row is read.
    if (insert.get() == nullptr)
        return false;
    bool written = true;
    const bool read = forEachStoredRow(server, table, [&](qint64, const StoredRow &values) {
        for (int column = 0; column < values.size(); ++column) {
            // SQLITE_STATIC binds without copying. The view must stay valid until sqlite3_step
            // below, which runs in the same visit.
            const std::optional<QByteArrayView> &value = values.at(column);
            // An empty text stays text: a null pointer would bind NULL.
            const int bound = !value
                ? sqlite3_bind_null(insert.get(), column + 1)
                : sqlite3_bind_text(insert.get(), column + 1, value->isEmpty() ? "" : value->data(),
                                    int(value->size()), SQLITE_STATIC);
            if (bound != SQLITE_OK)
                return written = false;
        }
        written = sqlite3_step(insert.get()) == SQLITE_DONE;
        // Reset readies the statement for the next row. Every column is bound again on each row,
        // so no old binding is carried over.
        sqlite3_reset(insert.get());
        return written;
    });
    return read && written;
}

// The tables a file made from the server holds: the four always, a newer
// one only with rows (the file makes it when first written, and an earlier
// version that does not know it then opens the file all the same).
std::optional<QList<OwnTable>> tablesForFile(Database &server)
{
    const std::optional<QList<OwnTable>> present = ownTablesIn(server);
    if (!present)
        return std::nullopt;
    QList<OwnTable> chosen;
    for (const OwnTable &table : *present) {
        // Original tables are always taken. A newer table is taken only with rows, and a count
        // failure fails the whole choice.
        if (!isOriginal(table.name)) {
            const std::optional<qint64> rows =
                server.queryInteger(u"select count(*) from "_s + table.name);
            if (!rows)
                return std::nullopt;
            if (*rows == 0)
                continue;
        }
        chosen << table;
    }
    return chosen;
}

// Writes and checks the file at `path` (an empty file made for it); the
// reason in `outcome` when it is no faithful copy.
bool writeLibraryFile(Database &server, const QString &path, LibraryCopy &outcome)
{
    // The table list is taken once, and the same list is written and then checked.
    const std::optional<QList<OwnTable>> tables = tablesForFile(server);
    if (!tables) {
        outcome.message = u"无法读取服务器上的数据表："_s + server.lastError();
        return false;
    }
    {
        // The block closes the writing connection before the file is reopened read-only below.
        Database file;
        if (!file.open(path, true) || !file.beginWriteTransaction()) {
            outcome.message = u"无法建立文件："_s + path;
            return false;
        }
        for (const OwnTable &table : *tables) {
            // Every table is created and filled inside the one write transaction opened above.
            if (!file.createTable(table.name, table.fields) || !writeRows(server, file, table)) {
                // The server's error is preferred when it has one, because writeRows() reads from
                // the server.
                outcome.message = u"无法写入数据表 "_s + table.name + u"："_s
                    + (server.lastError().isEmpty() ? file.lastError() : server.lastError());
                return false;
            }
        }
        if (!file.commitTransaction() || !file.close()) {
            outcome.message = u"无法写完文件："_s + path;
            return false;
        }
    }
    Database written;
    if (!written.openReadOnly(path)) {
        outcome.message = u"写成的文件无法打开："_s + path;
        return false;
    }
    // Structural problems are caught before any row is compared.
    if (const QStringList problems = written.integrityProblems(); !problems.isEmpty()) {
        outcome.message = u"写成的文件未通过完整性检查："_s + problems.join(u'；');
        return false;
    }
    // The comparison runs with the server as source and no changes, so every row must match
    // exactly.
    return compareAll(server, written, *tables, {}, outcome);
}

} // namespace

// The result follows the order of ownTables(), not the database's own order. Nothing comes back
// when the table names cannot be read.
std::optional<QList<OwnTable>> ownTablesIn(Database &database)
{
    const std::optional<QStringList> names = database.tableNames();
    if (!names)
        return std::nullopt;
    QList<OwnTable> present;
    for (const OwnTable &table : ownTables()) {
        if (names->contains(table.name))
            present << table;
    }
    return present;
}

// Returns false on a failed query or a read error. A visit returning false ends the walk early,
// and the call still returns true.
bool forEachStoredRow(Database &database, const OwnTable &table,
                      const std::function<bool(qint64 row, const StoredRow &values)> &visit)
{
    RecordSet rows(database);
    if (!rows.query(selectAll(table)))
        return false;
    const int columns = int(table.fields.size());
    // One row buffer is reused and refilled for each row.
    StoredRow values(columns);
    qint64 row = 0;
    while (rows.step()) {
        for (int column = 0; column < columns; ++column) {
            values[column] =
                rows.isNull(column) ? std::nullopt : std::optional(rows.viewBytes(column));
        }
        if (!visit(row++, values))
            return true;
    }
    return !rows.failed();
}

LibraryCopy copyFileToServer(Database &file, Database &server, const CopyChanges &changes)
{
    LibraryCopy outcome;
    const std::optional<QList<OwnTable>> tables = ownTablesIn(file);
    if (!tables) {
        outcome.message = u"无法读取文件中的数据表"_s;
        return outcome;
    }
    // The write transaction is taken before counting, so the emptiness check and the copy see the
    // same state.
    if (!server.isServer() || !server.beginWriteTransaction()) {
        outcome.message = u"无法开始写入服务器："_s + server.lastError();
        return outcome;
    }
    // Counted under the lock: no desk adds a row between this and the copy.
    const std::optional<QStringList> present = rowsPresent(server);
    if (!present) {
        outcome.message = u"无法读取服务器上的数据表："_s + server.lastError();
    } else if (!present->isEmpty()) {
        outcome.result = CopyResult::TargetNotEmpty;
        outcome.message = u"服务器上的图书馆已有数据（"_s + present->join(u'、')
            + u"），只能迁入空的图书馆，未写入任何数据"_s;
    } else if (sendAll(file, server, *tables, changes, outcome)) {
        if (server.commitTransaction()) {
            outcome.result = CopyResult::Copied;
            return outcome;
        }
        outcome.message = u"服务器未能提交："_s + server.lastError();
    }
    // Every path that does not commit rolls back, TargetNotEmpty included. The table counts are
    // cleared so a failed copy reports none.
    server.rollbackTransaction();
    outcome.tables.clear();
    return outcome;
}

// Runs inside the caller's transaction and neither commits nor rolls back. It empties every own
// table on the server, including those the file lacks, before sending the file's tables.
LibraryCopy replaceServerRows(Database &file, Database &server)
{
    LibraryCopy outcome;
    const std::optional<QList<OwnTable>> tables = ownTablesIn(file);
    const std::optional<QList<OwnTable>> onServer = ownTablesIn(server);
    if (!tables || !onServer || !server.inTransaction()) {
        outcome.message = u"无法读取数据表"_s;
        return outcome;
    }
    for (const OwnTable &table : *onServer) {
        if (!server.deleteAllRows(table.name)) {
            outcome.message =
                u"无法清空服务器上的数据表 "_s + table.name + u"："_s + server.lastError();
            return outcome;
        }
    }
    if (sendAll(file, server, *tables, {}, outcome))
        outcome.result = CopyResult::Copied;
    return outcome;
}

LibraryCopy copyServerToFile(Database &server, const QString &target)
{
    LibraryCopy outcome;
    // Refuses an existing path, and also a symbolic link whose target is missing, which
    // QFileInfo::exists reports as absent.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        outcome.message = u"文件已存在，不会覆盖："_s + target;
        return outcome;
    }
    bool given = false;
    QString failure;
    // The name callback yields `target` once and an empty name after that, so placement never
    // falls back to another name.
    const QString placed = copyServerToNewFile(
        server, [&] { return std::exchange(given, true) ? QString() : target; }, &failure);
    if (placed.isEmpty()) {
        // An empty result with no message means the target name was taken between the check above
        // and placement.
        outcome.message = failure.isEmpty() ? u"文件已存在，不会覆盖："_s + target : failure;
        return outcome;
    }
    // Counted again from the file as placed, for the report.
    Database written;
    const std::optional<QList<OwnTable>> tables =
        written.openReadOnly(placed) ? ownTablesIn(written) : std::nullopt;
    if (tables) {
        for (const OwnTable &table : *tables) {
            outcome.tables << CopiedTable{
                table.name,
                written.queryInteger(u"select count(*) from "_s + table.name).value_or(0)};
        }
    }
    outcome.result = CopyResult::Copied;
    return outcome;
}

QString copyServerToNewFile(Database &server, const NewNames &names, QString *failure)
{
    // names() is called once here, and its first name also decides the folder for the temporary
    // file.
    const QString first = names();
    if (!server.isServer() || first.isEmpty())
        return {};
    HeldTemporary temporary(first, FileAccess::Private);
    if (!temporary.isValid()) {
        if (failure != nullptr)
            *failure = u"无法在此文件夹中建立文件："_s + QFileInfo(first).absolutePath();
        return {};
    }
    // One moment of the library throughout, also when no transaction of
    // the caller holds one.
    const bool ownReading = !server.inTransaction();
    if (ownReading && !server.beginTransaction()) {
        if (failure != nullptr)
            *failure = u"无法读取服务器上的图书馆："_s + server.lastError();
        temporary.remove();
        return {};
    }
    LibraryCopy outcome;
    const bool written = writeLibraryFile(server, temporary.path(), outcome);
    // Only reads ran in this transaction, so rolling it back discards nothing.
    if (ownReading)
        server.rollbackTransaction();
    QString placed;
    if (written) {
        bool firstUsed = false;
        // The first attempt uses the first name again. Later attempts ask names() for fresh ones.
        placed = placeUnderNewName(
            temporary.path(), [&] { return std::exchange(firstUsed, true) ? names() : first; });
    }
    if (placed.isEmpty()) {
        // The temporary file is removed on any failure. outcome.message may be empty when only
        // placement failed.
        temporary.remove();
        if (failure != nullptr)
            *failure = outcome.message;
    }
    return placed;
}

} // namespace songtao
