// Workbook imports and exports, run exactly as the pages run them.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "common/numbertext.h"
#include "common/statusview.h"
#include "transfer/bookimport.h"
#include "transfer/exports.h"
#include "transfer/marcexport.h"
#include "transfer/marcimport.h"
#include "transfer/readerimport.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// Progress is for the page's status line; a command reports the result.
class QuietStatus final : public StatusView
{
public:
    // Drops every status text, so the import and export calls that require a StatusView print
    // nothing while a command runs.
    void showStatus(const QString &) override { }
};

// Turns an ImportReport into an exit code; only Imported prints anything: the summary line, then a
// tab-separated table with a header (printed even when nothing was skipped), one row per skipped
// sheet row and one per skipped loan.
int importEnd(CommandRun &run, const ImportReport &report, const QString &summary,
              const QString &keyHeading, const QString &placeHeading = u"行号"_s)
{
    switch (report.result) {
    case ImportResult::Imported:
        break;
    case ImportResult::NoFile:
    case ImportResult::NotAFile:
        // A missing path or a path that is not a file is the caller's mistake, so it is reported
        // as a usage error.
        return kUsage;
    case ImportResult::TooLarge:
        // The commands here all pass LargeImport::Refuse, so a file over the limit ends as a
        // refusal, not a data fault.
        return kRefused;
    case ImportResult::BackupFailed:
    case ImportResult::NotConnected:
    case ImportResult::QueryFailed:
    case ImportResult::NotSaved:
        // Backup, connection, query and save failures all end as a data fault with an empty
        // message.
        return run.dataFault({});
    }
    run.out() << summary << u'\n';
    TsvWriter table(run.out());
    table.row({placeHeading, keyHeading, u"原因"_s});
    for (const SkippedRow &row : report.skipped)
        table.row({QString::number(row.sheetRow), row.key, row.reason});
    for (const SkippedLoan &loan : report.skippedLoans)
        table.row({QString::number(loan.sheetRow), loan.cardNumber,
                   u"借阅 "_s + loan.bookNumber + u" 未导入："_s + loan.reason});
    return kDone;
}

int importBooksCommand(CommandRun &run)
{
    // The library is opened before the import, so a failed open never reads the workbook.
    if (!run.openLibrary())
        return kDataFault;
    QuietStatus status;
    const ImportReport report =
        importBooks(run.session(), run.dialogs(), run.clock(), run.absolutePath(run.positional(0)),
                    status, LargeImport::Refuse);
    return importEnd(run, report, u"共导入 "_s + integerText(report.imported) + u" 本图书"_s,
                     u"图书编号"_s);
}

// "utf-8" or "gb18030" (GBK files read as GB18030); none: told from the bytes.
std::optional<MarcEncoding> encodingOption(CommandRun &run)
{
    // An absent --encoding means detect from the bytes; nullopt comes back only after run.usage
    // has reported, so callers just return kUsage.
    if (!run.isSet(u"encoding"_s))
        return MarcEncoding::Detect;
    // Lower-cased first, so "UTF-8" and "GBK" are accepted as well as "utf-8" and "gbk".
    const QString name = run.value(u"encoding"_s).toLower();
    if (name == u"utf-8"_s || name == u"utf8"_s)
        return MarcEncoding::Utf8;
    if (name == u"gb18030"_s || name == u"gbk"_s)
        return MarcEncoding::Gb18030;
    run.usage(u"--encoding 只能是 utf-8 或 gb18030"_s);
    return std::nullopt;
}

int importMarcCommand(CommandRun &run)
{
    MarcImportOptions options;
    // All options are checked before the library is opened, so a bad option never touches the
    // database.
    const std::optional<MarcEncoding> encoding = encodingOption(run);
    if (!encoding)
        return kUsage;
    options.encoding = *encoding;
    // The value is read even when unset; firstNumberRefusal runs only when --first-number was
    // given.
    options.firstNumber = run.value(u"first-number"_s);
    if (run.isSet(u"first-number"_s)) {
        if (const QString refusal = firstNumberRefusal(options.firstNumber); !refusal.isEmpty())
            return run.usage(refusal);
    }
    options.shelf = run.value(u"shelf"_s);
    if (!run.openLibrary())
        return kDataFault;
    QuietStatus status;
    const ImportReport report =
        importMarc(run.session(), run.dialogs(), run.clock(), run.absolutePath(run.positional(0)),
                   options, status, LargeImport::Refuse);
    // MARC input has records, not sheet rows, so the first column is headed 记录号 instead of the
    // default 行号.
    return importEnd(run, report, u"共导入 "_s + integerText(report.imported) + u" 本图书"_s,
                     u"图书编号"_s, u"记录号"_s);
}

int exportMarcCommand(CommandRun &run)
{
    MarcExportOptions options;
    const QString format = run.value(u"format"_s).toLower();
    // An empty or "cnmarc" value leaves options.format as MarcExportOptions sets it; anything else
    // is a usage error.
    if (format == u"marc21"_s)
        options.format = MarcFormat::Marc21;
    else if (!format.isEmpty() && format != u"cnmarc"_s)
        return run.usage(u"--format 只能是 cnmarc 或 marc21"_s);
    options.xml = run.isSet(u"xml"_s);
    const std::optional<MarcEncoding> encoding = encodingOption(run);
    if (!encoding)
        return kUsage;
    // No --encoding gives Detect, which cannot apply to writing, so everything except gb18030 is
    // written as UTF-8.
    options.encoding =
        *encoding == MarcEncoding::Gb18030 ? MarcEncoding::Gb18030 : MarcEncoding::Utf8;
    options.entered = run.clock().now().date();
    const QString path = run.outputPath(run.positional(0));
    if (path.isEmpty())
        return kUsage;
    if (!run.openLibrary())
        return kDataFault;
    const MarcExportOutcome outcome = exportMarc(run.database(), path, options);
    if (!outcome.done)
        return run.dataFault(outcome.message);
    // The outcome message goes to standard error and only the path to standard output, so a script
    // capturing output gets just the path.
    run.err() << outcome.message << u'\n';
    run.out() << path << u'\n';
    return kDone;
}

int importReadersCommand(CommandRun &run)
{
    if (!run.openLibrary())
        return kDataFault;
    const ImportReport report = importReaders(
        run.database(), run.dialogs(), run.absolutePath(run.positional(0)), LargeImport::Refuse);
    return importEnd(run, report, u"共导入 "_s + integerText(report.imported) + u" 个读者信息"_s,
                     u"借书证号"_s);
}

int exportEnd(CommandRun &run, std::optional<ExportResult> result, const QString &path)
{
    // nullopt from an export is a usage error.
    if (!result)
        return kUsage;
    switch (*result) {
    case ExportResult::Exported:
        run.out() << path << u'\n';
        return kDone;
    case ExportResult::NoRows:
    case ExportResult::TooManyRowsForXls:
        return kRefused; // the message said why nothing was exported
    case ExportResult::NotConnected:
    case ExportResult::QueryFailed:
    case ExportResult::InsertFailed:
    case ExportResult::WriteFailed:
        break;
    }
    // The four failure results fall out of the switch into a data fault with an empty message.
    return run.dataFault({});
}

using TableExport = std::optional<ExportResult> (*)(Database &, Dialogs &, StatusView &,
                                                    const SaveStart &);

int exportTableCommand(CommandRun &run, TableExport exportTable)
{
    const QString path = run.outputPath(run.positional(0));
    if (path.isEmpty())
        return kUsage;
    if (!run.openLibrary())
        return kDataFault;
    // The output path is given to the dialogs up front, so the export gets this path from them.
    run.dialogs().setChosenFile(path);
    QuietStatus status;
    return exportEnd(run, exportTable(run.database(), run.dialogs(), status, {}), path);
}

int exportReportCommand(CommandRun &run)
{
    // The year is positional 0 and the file positional 1; the year is checked first.
    const std::optional<int> year = run.yearAt(0);
    if (!year)
        return kUsage;
    const QString path = run.outputPath(run.positional(1));
    if (path.isEmpty())
        return kUsage;
    if (!run.openLibrary())
        return kDataFault;
    run.dialogs().setChosenFile(path);
    // The report's own ending texts are its status line.
    class StatusToErr final : public StatusView
    {
    public:
        explicit StatusToErr(QTextStream &err) : m_err(err) { }
        // Only the latest status text is kept; earlier texts are overwritten.
        void showStatus(const QString &text) override { m_last = text; }
        ~StatusToErr() override
        {
            // The last text reaches standard error only when it contains 失败, so a successful
            // report prints nothing there.
            if (m_last.contains(u"失败"_s))
                m_err << m_last << u'\n';
        }

    private:
        QTextStream &m_err;
        QString m_last;
    };
    std::optional<ExportResult> result;
    {
        // The inner scope destroys the status before exportEnd runs, so the failure text is
        // printed before any data-fault message.
        StatusToErr status(run.err());
        result = exportReport(run.database(), run.dialogs(), QString::number(*year), status);
    }
    return exportEnd(run, result, path);
}

} // namespace

QList<Command> transferCommands()
{
    // Each entry gives name, argument label, description, options, the number of positionals the
    // handler reads, and the handler; export-report takes 2 because it reads a year and a file.
    return {
        {u"import-books"_s,
         u"文件"_s,
         u"从工作簿导入图书（先备份数据库），列出未导入的行及原因"_s,
         {},
         1,
         importBooksCommand},
        {u"import-marc"_s,
         u"文件"_s,
         u"从 MARC 文件（ISO 2709 或 MARCXML，CNMARC 或 MARC 21）导入图书（先备份数据库），列出未导入的记录及原因"_s,
         {{u"encoding"_s, u"utf-8|gb18030"_s, u"文件的字符集（不给出时按内容判断）"_s},
          {u"first-number"_s, u"编号"_s, u"没有图书编号的记录从此编号起依次编号（如 A00100）"_s},
          {u"shelf"_s, u"书架名称"_s, u"全部图书放在这个书架"_s}},
         1,
         importMarcCommand},
        {u"import-readers"_s,
         u"文件"_s,
         u"从工作簿导入读者，列出未导入的行及原因"_s,
         {},
         1,
         importReadersCommand},
        {u"export-books"_s,
         u"文件"_s,
         u"把全部图书导出到工作簿"_s,
         {},
         1,
         [](CommandRun &run) {
             // The lambda binds one export function to the shared TableExport path, giving the
             // handler signature one argument.
             return exportTableCommand(run, exportBooks);
         }},
        {u"export-readers"_s,
         u"文件"_s,
         u"把全部读者导出到工作簿"_s,
         {},
         1,
         [](CommandRun &run) {
             return exportTableCommand(run, exportReaders);
         }},
        {u"export-marc"_s,
         u"文件"_s,
         u"把全部图书导出为 MARC 记录（ISO 2709，或加 --xml 为 MARCXML）"_s,
         {{u"format"_s, u"cnmarc|marc21"_s, u"记录格式（默认 cnmarc）"_s},
          {u"xml"_s, {}, u"写成 MARCXML"_s},
          {u"encoding"_s, u"utf-8|gb18030"_s, u"文字的字符集（默认 utf-8）"_s}},
         1,
         exportMarcCommand},
        {u"export-report"_s,
         u"年份 文件"_s,
         u"把一年的借阅报表导出到工作簿"_s,
         {},
         2,
         exportReportCommand},
    };
}

} // namespace songtao::cli
