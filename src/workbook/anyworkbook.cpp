/*
 * Puts the .xls and .xlsx readers behind one type and sends writing to the matching writer. A
 * workbook is held as a variant of owning pointers, and each query is forwarded by std::visit to
 * whichever reader is held, so both readers must offer the same calls. Opening reads the file,
 * lets its first bytes choose the reader, and turns a failure into a problem code.
 */
#include "workbook/anyworkbook.h"

#include "workbook/biffreader.h"
#include "workbook/workbookfile.h"
#include "workbook/xlsxreader.h"
#include "workbook/xlsxwriter.h"

namespace songtao {

std::optional<WorkbookFormat> sniffWorkbookFormat(QByteArrayView head)
{
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return WorkbookFormat::Xls;
    if (head.startsWith("PK\x03\x04"))
        return WorkbookFormat::Xlsx;
    return std::nullopt;
}

AnyWorkbook::AnyWorkbook(xls::BiffWorkbook book)
    : m_book(std::make_unique<xls::BiffWorkbook>(std::move(book)))
{ }

AnyWorkbook::AnyWorkbook(xlsx::XlsxWorkbook book)
    : m_book(std::make_unique<xlsx::XlsxWorkbook>(std::move(book)))
{ }

// Defaulted here, where both reader types are complete, because unique_ptr needs a complete type
// to delete it.
AnyWorkbook::AnyWorkbook(AnyWorkbook &&) noexcept = default;
AnyWorkbook &AnyWorkbook::operator=(AnyWorkbook &&) noexcept = default;
AnyWorkbook::~AnyWorkbook() = default;

std::optional<AnyWorkbook> AnyWorkbook::fromFile(QByteArray file)
{
    // Bytes of no known format are still tried as .xls, and that reader then refuses them.
    switch (sniffWorkbookFormat(file).value_or(WorkbookFormat::Xls)) {
    case WorkbookFormat::Xls:
        if (auto book = xls::BiffWorkbook::fromFile(std::move(file)))
            return AnyWorkbook(std::move(*book));
        break;
    case WorkbookFormat::Xlsx:
        if (auto book = xlsx::XlsxWorkbook::fromFile(std::move(file)))
            return AnyWorkbook(std::move(*book));
        break;
    }
    return std::nullopt;
}

std::optional<AnyWorkbook> AnyWorkbook::open(const QString &path, WorkbookProblem *problem)
{
    WorkbookProblem ignored = WorkbookProblem::None;
    // Without a caller's slot, the problem goes to a local, so the code below can set it either
    // way.
    WorkbookProblem &why = problem != nullptr ? *problem : ignored;
    QByteArray file = readWorkbookFile(path, &why);
    if (why != WorkbookProblem::None)
        return std::nullopt;
    // Sniffed before the move: a file of a known format that fails to read is Damaged, and
    // anything else is NotAWorkbook.
    const bool known = sniffWorkbookFormat(file).has_value();
    std::optional<AnyWorkbook> book = fromFile(std::move(file));
    if (!book)
        why = known ? WorkbookProblem::Damaged : WorkbookProblem::NotAWorkbook;
    return book;
}

WorkbookFormat AnyWorkbook::format() const
{
    // Index 0 is the BiffWorkbook alternative, by the order of the variant's types.
    return m_book.index() == 0 ? WorkbookFormat::Xls : WorkbookFormat::Xlsx;
}

size_t AnyWorkbook::sheetCount() const
{
    return std::visit([](const auto &book) { return book->sheets().size(); }, m_book);
}

int AnyWorkbook::findWorksheet(const QString &name) const
{
    return std::visit([&](const auto &book) { return book->findWorksheet(name); }, m_book);
}

int AnyWorkbook::firstWorksheet() const
{
    return std::visit([](const auto &book) { return book->firstWorksheet(); }, m_book);
}

std::optional<xls::SheetData> AnyWorkbook::readSheet(int index) const
{
    return std::visit([&](const auto &book) { return book->readSheet(index); }, m_book);
}

WorkbookFormat formatForName(const QString &path)
{
    // "list.XLSX" gives Xlsx, while "list.xls" or "list.csv" gives Xls.
    return path.endsWith(u".xlsx", Qt::CaseInsensitive) ? WorkbookFormat::Xlsx
                                                        : WorkbookFormat::Xls;
}

quint32 maxSheetRows(WorkbookFormat format)
{
    return format == WorkbookFormat::Xlsx ? xlsx::kMaxRows : xls::kMaxRows;
}

QByteArray buildTextWorkbook(WorkbookFormat format, const QString &sheetName,
                             const std::vector<xls::TextCell> &cells)
{
    if (format == WorkbookFormat::Xlsx)
        return xlsx::buildTextWorkbook(sheetName, cells);
    return xls::buildTextWorkbookFile(sheetName, cells);
}

QByteArray buildTableWorkbook(WorkbookFormat format, const QList<TableSheet> &sheets)
{
    if (format == WorkbookFormat::Xlsx)
        return xlsx::buildTableWorkbook(sheets);
    return xls::buildTableWorkbookFile(sheets);
}

} // namespace songtao
