/*
 * Builds, on the first call, the list of tables this program makes: each layout from
 * libraryTables() with its columns as text fields sized from its comma-separated sizes, then the
 * newer tables written out here with their column widths. ownTable searches that list by name, and
 * ensureOwnTable makes a missing table from the entry it finds.
 */
#include "store/owntables.h"

#include "common/numbertext.h"
#include "store/bookstatustable.h"
#include "store/classrenamestable.h"
#include "store/database.h"
#include "store/duedatestable.h"
#include "store/lendingreaderstable.h"
#include "store/renewalstable.h"
#include "store/reservationstable.h"
#include "store/schema.h"
#include "store/settingstable.h"
#include "store/stocktakescanstable.h"
#include "store/stocktakestable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

// Only the names of the fields, in the order the table is made with.
QStringList OwnTable::columns() const
{
    QStringList names;
    for (const FieldDefinition &field : fields)
        names << field.name;
    return names;
}

const QList<OwnTable> &ownTables()
{
    // A function-local static, built once and thread-safe since C++11; every call returns the same
    // list, so the pointers ownTable hands out stay valid for the program's life.
    static const QList<OwnTable> tables = [] {
        QList<OwnTable> all;
        for (const TableLayout &table : libraryTables()) {
            const QStringList names = tableColumns(table);
            // Sizes pair with column names by position; a column beyond the listed sizes passes an
            // empty text to textToInt.
            const QStringList sizes = table.columnSizes.split(u',');
            OwnTable own{table.name, {}};
            for (qsizetype i = 0; i < names.size(); ++i)
                own.fields.append({names[i], kTextFieldType, textToInt(sizes.value(i))});
            all.append(own);
        }
        // Every newer column is text; a width of 0 is passed on as it stands.
        const auto text = [](const QString &name, int size) {
            return FieldDefinition{name, kTextFieldType, size};
        };
        // Appended after the layouts of libraryTables(), which keeps those first in the list.
        all.append({kSettingsTable, {text(u"名称"_s, 50), text(u"值"_s, 200)}});
        all.append({kStocktakesTable,
                    {text(u"盘点编号"_s, 20), text(u"书架范围"_s, 0), text(u"开始时间"_s, 30),
                     text(u"结束时间"_s, 30), text(u"状态"_s, 10)}});
        all.append({kStocktakeScansTable,
                    {text(u"盘点编号"_s, 20), text(u"扫描码"_s, 50), text(column::kBookNumber, 50),
                     text(u"类别"_s, 20), text(u"扫描时间"_s, 30), text(column::kCardNumber, 50)}});
        all.append({kDueDatesTable,
                    {text(column::kBookNumber, 50), text(column::kCardNumber, 50),
                     text(u"借书日期"_s, 30), text(u"应还日期"_s, 10)}});
        // The sizes of the report's own columns, and of the register's card.
        all.append({kLendingReadersTable,
                    {text(column::kBookNumber, 10), text(column::kLentOn, 11),
                     text(column::kBorrower, 15), text(column::kCardNumber, 20)}});
        // Class columns as wide as the register's.
        all.append({kClassRenamesTable,
                    {text(u"变更批次"_s, 20), text(u"原班别"_s, 20), text(u"新班别"_s, 20),
                     text(u"变更日期"_s, 30)}});
        all.append({kBookStatusTable,
                    {text(column::kBookNumber, 50), text(u"状态"_s, 10), text(u"登记时间"_s, 30)}});
        all.append({kRenewalsTable,
                    {text(column::kBookNumber, 50), text(column::kCardNumber, 50),
                     text(u"原借书日期"_s, 30), text(u"续借日期"_s, 30), text(u"应还日期"_s, 10),
                     text(u"续借次数"_s, 10), text(u"还书日期"_s, 30)}});
        // Title and author as wide as the catalogue's.
        all.append(
            {kReservationsTable,
             {text(column::kCardNumber, 50), text(column::kTitle, 0), text(column::kAuthor, 0),
              text(u"预约日期"_s, 30), text(u"保留图书"_s, 50), text(u"保留至"_s, 30)}});
        return all;
    }();
    return tables;
}

// Exact-name linear search; the pointer points into the static list, and an unknown name gives
// nullptr.
const OwnTable *ownTable(const QString &name)
{
    for (const OwnTable &table : ownTables()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

bool ensureOwnTable(Database &database, const QString &name)
{
    // A table that already exists is accepted without comparing its columns.
    if (database.tableExists(name))
        return true;
    const OwnTable *table = ownTable(name);
    // A name not in the list makes nothing and gives false.
    return table != nullptr && database.createTable(table->name, table->fields);
}

} // namespace songtao
