#include "store/rescuecopy.h"

#include "common/atomicfile.h"
#include "common/gbk.h"
#include "store/database.h"
#include "store/pagerecovery.h"
#include "store/schema.h"
#include "store/tablecheck.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

bool vacuumInto(sqlite3 *source, const QString &path)
{
    sqlite3_stmt *vacuum = nullptr;
    // The file name is the platform's own (UTF-8), not a GBK value.
    const QByteArray name = QFile::encodeName(path);
    bool done = sqlite3_prepare_v2(source, "VACUUM INTO ?", -1, &vacuum, nullptr) == SQLITE_OK
        && sqlite3_bind_text(vacuum, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT)
            == SQLITE_OK
        && sqlite3_step(vacuum) == SQLITE_DONE;
    sqlite3_finalize(vacuum);
    return done;
}

bool execute(sqlite3 *connection, const QByteArray &statement)
{
    return sqlite3_exec(connection, statement.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QByteArray quoted(const QByteArray &name)
{
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

// The insert of one table of the new file, by its columns as made there.
class TableWriter
{
public:
    TableWriter(sqlite3 *target, const QByteArray &table)
    {
        sqlite3_stmt *probe = nullptr;
        const QByteArray select = "select * from " + quoted(table);
        if (sqlite3_prepare_v2(target, select.constData(), -1, &probe, nullptr) == SQLITE_OK) {
            m_columns = sqlite3_column_count(probe);
            QByteArray insert = "insert into " + quoted(table) + " (rowid";
            for (int i = 0; i < m_columns; ++i)
                insert += ", " + quoted(sqlite3_column_name(probe, i));
            insert += ") values (?" + QByteArray(", ?").repeated(m_columns) + ')';
            if (sqlite3_prepare_v2(target, insert.constData(), -1, &m_insert, nullptr)
                != SQLITE_OK) {
                sqlite3_finalize(m_insert);
                m_insert = nullptr;
            }
        }
        sqlite3_finalize(probe);
    }
    ~TableWriter() { sqlite3_finalize(m_insert); }
    TableWriter(const TableWriter &) = delete;
    TableWriter &operator=(const TableWriter &) = delete;

    bool usable() const { return m_insert != nullptr; }
    int columns() const { return m_columns; }

    // The row under its own rowid, its bytes as they were; values past the
    // table's columns are left out, missing ones stay NULL.
    bool write(qint64 rowid, const QList<StoredValue> &values)
    {
        if (m_insert == nullptr)
            return false;
        sqlite3_reset(m_insert);
        sqlite3_clear_bindings(m_insert);
        bool ok = sqlite3_bind_int64(m_insert, 1, rowid) == SQLITE_OK;
        for (int i = 0; ok && i < m_columns && i < values.size(); ++i) {
            const StoredValue &value = values[i];
            const int at = i + 2;
            switch (value.kind) {
            case StoredValue::Kind::Null:
                break;
            case StoredValue::Kind::Integer:
                ok = sqlite3_bind_int64(m_insert, at, value.integer) == SQLITE_OK;
                break;
            case StoredValue::Kind::Real:
                ok = sqlite3_bind_double(m_insert, at, value.real) == SQLITE_OK;
                break;
            case StoredValue::Kind::Text:
                ok = sqlite3_bind_text(m_insert, at, value.bytes.constData(),
                                       int(value.bytes.size()), SQLITE_TRANSIENT)
                    == SQLITE_OK;
                break;
            case StoredValue::Kind::Blob:
                ok = sqlite3_bind_blob(m_insert, at, value.bytes.constData(),
                                       int(value.bytes.size()), SQLITE_TRANSIENT)
                    == SQLITE_OK;
                break;
            }
        }
        return ok && sqlite3_step(m_insert) == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_insert = nullptr;
    int m_columns = 0;
};

// The declaration a new library gives one of its four tables.
QByteArray libraryDeclaration(const TableLayout &table)
{
    QStringList columns;
    const QStringList names = table.columnNames.split(u',');
    const QStringList sizes = table.columnSizes.split(u',');
    for (qsizetype i = 0; i < names.size(); ++i)
        columns << names[i] + u" TEXT("_s + sizes.value(i) + u')';
    return toGbk(QString(u"CREATE TABLE %1 (%2)"_s.arg(table.name, columns.join(u", "_s))));
}

// Every row the damaged file's pages still hold, table by table, into a
// new file: the tables made as the damaged file declared them (or, for the
// four of the library, as a new library declares them when that cannot be
// read); rows whose table cannot be told go to a table of their own.
bool rebuildFromPages(const QString &damaged, const QString &path, RescueReport &report)
{
    QList<QPair<QByteArray, int>> known;
    for (const TableLayout &table : libraryTables())
        known.append({toGbk(table.name), int(tableColumns(table).size())});
    PageRecovery recovery(damaged, known);
    const bool readable = recovery.open();

    sqlite3 *target = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
            != SQLITE_OK
        || !execute(target, "BEGIN")) {
        sqlite3_close_v2(target);
        return false;
    }
    const QList<FoundTable> found = readable ? recovery.tables() : QList<FoundTable>();
    QList<QByteArray> names;
    QList<bool> whole;
    std::vector<std::unique_ptr<TableWriter>> writers;
    const auto made = [&](const QByteArray &table, const QByteArray &statement, bool complete) {
        // An empty text runs as nothing and would pass for a table made.
        if (statement.trimmed().isEmpty() || !execute(target, statement))
            return false;
        names << table;
        whole << complete;
        writers.push_back(std::make_unique<TableWriter>(target, table));
        return true;
    };
    QList<qsizetype> writerOf(found.size(), -1);
    for (qsizetype i = 0; i < found.size(); ++i) {
        const FoundTable &table = found[i];
        const auto layout =
            std::find_if(libraryTables().cbegin(), libraryTables().cend(),
                         [&](const TableLayout &l) { return toGbk(l.name) == table.name; });
        if (made(table.name, table.statement, table.whole)
            || (layout != libraryTables().cend()
                && made(table.name, libraryDeclaration(*layout), table.whole)))
            writerOf[i] = writers.size() - 1;
    }
    // A table of the library the file lacks altogether is made empty.
    for (const TableLayout &table : libraryTables()) {
        if (!names.contains(toGbk(table.name)))
            made(toGbk(table.name), libraryDeclaration(table), false);
    }

    QList<qint64> rows(writers.size(), 0);
    QList<StoredRow> unplaced;
    int unplacedColumns = 0;
    if (readable) {
        recovery.readRows([&](qsizetype table, const StoredRow &row) {
            const qsizetype writer = table >= 0 ? writerOf[table] : -1;
            if (writer < 0) {
                unplacedColumns = std::max(unplacedColumns, int(row.values.size()));
                unplaced.append(row);
            } else if (writers[writer]->write(row.rowid, row.values)) {
                ++rows[writer];
            } else {
                whole[writer] = false;
            }
        });
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (writerOf[i] >= 0)
                whole[writerOf[i]] = whole[writerOf[i]] && recovery.tables()[i].whole;
        }
    }
    if (!unplaced.isEmpty()) {
        QByteArray create = "CREATE TABLE " + quoted(toGbk(kUnplacedRowsTable)) + " (";
        for (int i = 1; i <= unplacedColumns; ++i)
            create += (i > 1 ? ", " : "") + quoted(toGbk(QString(u"列"_s + QString::number(i))));
        create += ')';
        if (execute(target, create)) {
            TableWriter writer(target, toGbk(kUnplacedRowsTable));
            for (qsizetype i = 0; i < unplaced.size(); ++i)
                report.unplacedRows += writer.write(i + 1, unplaced[i].values) ? 1 : 0;
        }
    }
    writers.clear();
    const bool committed = execute(target, "COMMIT");
    sqlite3_close_v2(target);
    if (!committed)
        return false;
    // The four tables of the library first, in their usual order.
    for (const TableLayout &table : libraryTables()) {
        const qsizetype at = names.indexOf(toGbk(table.name));
        report.tables.append({table.name, rows.value(at), whole.value(at)});
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString table = fromGbk(names[i]);
        const bool library = std::any_of(libraryTables().cbegin(), libraryTables().cend(),
                                         [&](const TableLayout &l) { return l.name == table; });
        if (!library && rows[i] > 0)
            report.tables.append({table, rows[i], whole[i]});
    }
    return true;
}

} // namespace

RescueReport rescueLibrary(const QString &damaged, const QString &target)
{
    RescueReport report;
    if (QFileInfo::exists(target))
        return report;
    // Private to its owner, as the library it becomes.
    auto temporary = std::make_unique<HeldTemporary>(target, FileAccess::Private);
    if (!temporary->isValid())
        return report;
    Database source;
    const bool readable = QFileInfo(damaged).isFile() && source.openUnchecked(damaged, true);
    // A file missing one of the four tables would come out of SQLite's
    // rebuild missing it too, and so be refused again at the next opening;
    // row by row, the missing table is made as a new library declares it.
    bool allTables = readable;
    for (const TableLayout &table : libraryTables())
        allTables = allTables && source.tableExists(table.name);
    if (allTables && vacuumInto(source.connection(), temporary->path())) {
        report.byVacuum = true;
    } else {
        // What a failed VACUUM left is no start for the rebuild.
        temporary->remove();
        temporary = std::make_unique<HeldTemporary>(target, FileAccess::Private);
        source.close();
        if (!temporary->isValid() || !rebuildFromPages(damaged, temporary->path(), report)) {
            temporary->remove();
            report.tables.clear();
            return report;
        }
    }
    source.close();

    Database check;
    const bool sound = check.openReadOnly(temporary->path()) && check.integrityProblems().isEmpty();
    if (sound && report.byVacuum) {
        for (const TableLayout &table : libraryTables()) {
            const qint64 rows =
                check.queryInteger(QString(u"select count(*) from \""_s + table.name + u'"'))
                    .value_or(0);
            report.tables.append({table.name, rows, true});
        }
    }
    check.close();
    report.made = sound && placeNewFile(temporary->path(), target);
    if (!report.made) {
        temporary->remove();
        report.tables.clear();
    }
    return report;
}

} // namespace songtao
