/*
 * Holds the four library tables' layouts in one static list and derives column lists from it by
 * splitting the comma-separated names. The other functions pick tables by position, so the list's
 * order matters.
 */
#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

const QList<TableLayout> &libraryTables()
{
    static const QList<TableLayout> tables = {
        {kReaderTable, u"班别,姓名,借书证号,图书编号串,日期编号串,书名串"_s,
         u"20,20,20,100,100,200"_s, u"读者数据库初始化失败"_s},
        {kBookTable,
         u"条形码,图书编号,分类号,图书类别,复本号,书名,著译者,出版处,页数,开本,版期,版次,单价,书架名称,入库时间,是否借出"_s,
         u"15,10,20,20,15,50,20,20,10,10,15,10,15,20,20,1"_s, u"图书数据库初始化失败"_s},
        {kLentTable, u"图书编号,借书证号"_s, u"15,20"_s, u"借出数据库初始化失败"_s},
        {kReportTable, u"年份,图书编号,书名,借阅者,借书日期,还书日期"_s, u"4,10,50,15,11,11"_s,
         u"借阅报表数据库初始化失败"_s},
    };
    return tables;
}

const QStringList &bookColumns()
{
    // Position 1 is 图书数据 in the list above, so reordering libraryTables() changes what this
    // returns.
    static const QStringList columns = libraryTables().at(1).columnNames.split(u',');
    return columns;
}

const QStringList &readerColumns()
{
    static const QStringList columns = libraryTables().at(0).columnNames.split(u',');
    return columns;
}

QStringList tableColumns(const TableLayout &table)
{
    // Not cached: each call splits the names again and returns a new list.
    return table.columnNames.split(u',');
}

const QStringList &reportColumns()
{
    // mid(1) drops 年份, the first column of 借阅报表, which sits at position 3.
    static const QStringList columns = libraryTables().at(3).columnNames.split(u',').mid(1);
    return columns;
}

} // namespace songtao
