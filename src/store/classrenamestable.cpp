/*
 * Reads and appends the rows of the class-renames table. all() turns each row's first four columns
 * into a ClassRename. insertBatch gives one new school year's renames a batch number one past the
 * highest already stored.
 */
#include "store/classrenamestable.h"

#include "store/database.h"
#include "store/owntables.h"
#include "store/tablerows.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

const QString kBatchColumn = u"变更批次"_s;

} // namespace

std::optional<QList<ClassRename>> ClassRenamesTable::all()
{
    QList<ClassRename> renames;
    const bool read = takeOwnTableRows(m_database, kClassRenamesTable, [&](const TableRows &row) {
        renames.append({row.value(0), row.value(1), row.value(2), row.value(3)});
    });
    // A failed read gives nullopt, so the caller can tell it apart from an empty table.
    if (!read)
        return std::nullopt;
    return renames;
}

bool ClassRenamesTable::insertBatch(const QList<std::pair<QString, QString>> &renames,
                                    const QString &changedOn)
{
    if (!ensureOwnTable(m_database, kClassRenamesTable))
        return false;
    // The batch column is cast to integer so that "10" ranks above "9". On an empty table coalesce
    // gives 0, so the first batch is "1".
    static const QString last = u"select coalesce(max(cast("_s + kBatchColumn
        + u" as integer)), 0) from "_s + kClassRenamesTable;
    const std::optional<qint64> batches = m_database.queryInteger(last);
    if (!batches)
        return false;
    const QString batch = QString::number(*batches + 1);
    static const QString insert = u"insert into "_s + kClassRenamesTable + u" values(?,?,?,?)"_s;
    // Stops at the first insert that fails; any rows already inserted stay unless the caller rolls
    // back.
    for (const auto &[from, to] : renames)
        if (!m_database.execute(insert, {batch, from, to, changedOn}))
            return false;
    return true;
}

} // namespace songtao
