/*
 * Exports books as MARC records. exportMarc reads every row of the books table, and exportMarcOf
 * reads the first row for each given number. Both pass the sixteen-value lists to writeMarcFile,
 * which converts each list, encodes the whole set and writes it in one atomic step.
 */
#include "transfer/marcexport.h"

#include "common/atomicfile.h"
#include "common/numbertext.h"
#include "store/bookstable.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace songtao {

MarcExportOutcome writeMarcFile(const QString &path, const QList<QStringList> &books,
                                const MarcExportOptions &options)
{
    QList<MarcRecord> records;
    records.reserve(books.size());
    for (const QStringList &book : books)
        records.append(marcFromBookValues(book, options.format, options.entered, options.encoding));
    // When the records cannot be encoded, nothing is written and the file at path is left
    // untouched.
    const std::optional<QByteArray> bytes = writeMarc(records, options.xml, options.encoding);
    if (!bytes)
        return {false, 0, u"无法生成 MARC 记录，没有导出"_s};
    if (!writeFileAtomically(path, *bytes))
        return {false, 0, u"无法写入文件："_s + QDir::toNativeSeparators(path)};
    return {true, int(books.size()),
            u"共导出 "_s + integerText(int(books.size())) + u" 条 MARC 记录"_s};
}

MarcExportOutcome exportMarcOf(Database &database, const QStringList &bookNumbers,
                               const QString &path, const MarcExportOptions &options)
{
    QList<QStringList> books;
    BooksTable table(database);
    for (const QString &number : bookNumbers) {
        std::optional<TableRows> rows = table.withBookNumber(number);
        if (!rows)
            return {false, 0, u"无法读取图书数据"_s};
        // Only the first row per number is taken; a number with no row adds nothing unless the
        // read failed.
        if (rows->next())
            books.append(rows->values());
        else if (rows->failed())
            return {false, 0, u"无法读取图书数据"_s};
    }
    // If every number has vanished, the export is refused instead of writing an empty file.
    if (books.isEmpty())
        return {false, 0, u"没有可导出的图书"_s};
    return writeMarcFile(path, books, options);
}

MarcExportOutcome exportMarc(Database &database, const QString &path,
                             const MarcExportOptions &options)
{
    std::optional<TableRows> rows = BooksTable(database).all();
    if (!rows)
        return {false, 0, u"无法读取图书数据"_s};
    QList<QStringList> books;
    while (rows->next())
        books.append(rows->values());
    // A read error partway through fails the export instead of writing the rows read so far.
    if (rows->failed())
        return {false, 0, u"无法读取图书数据"_s};
    return writeMarcFile(path, books, options);
}

} // namespace songtao
