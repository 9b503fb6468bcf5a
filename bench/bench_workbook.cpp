// Workbook link: reading a large book sheet, and exporting one row by row,
// as .xls and as .xlsx; python3-openpyxl reading and writing the same .xlsx
// rows in the same run.
#include "benchmark.h"
#include "childprocess.h"
#include "synthetic.h"

#include "common/datetimetext.h"
#include "store/schema.h"
#include "transfer/templates.h"
#include "workbook/biffrecords.h"
#include "workbook/bytes.h"
#include "workbook/compoundfile.h"
#include "workbook/workbookfile.h"
#include "workbook/workbooklink.h"
#include "workbook/xlsxwriter.h"

#include <QFile>

#include <xlsxwriter.h>

#include <bit>

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// Data rows below the heading in every sheet built, written or read here; each read requires
// exactly this many.
constexpr int kRows = 20000;

// One BIFF record: a 16-bit id, a 16-bit data length, then the data, so the data must stay under
// 65536 bytes.
void record(QByteArray &out, quint16 id, const QByteArray &data)
{
    xls::appendU16(out, id);
    xls::appendU16(out, quint16(data.size()));
    out.append(data);
}

// A book sheet as Excel would store it: text in shared strings, numbers as
// NUMBER cells, 入库时间 as dates (format 14). Our own writer makes text
// only, so the sheet is put together here.
QByteArray bookSheetWorkbook(SyntheticLibrary &library)
{
    const QStringList headings = bookColumns();
    const int dateColumn = int(headings.indexOf(u"入库时间"_s));
    // These columns are stored as NUMBER cells made from their text; the date column is also
    // numeric, and every other column is a shared string.
    const QList<int> numberColumns{0, 4, 8, 12, 15};
    // The shared strings start with the headings, so heading c is entry c, the index the heading
    // row below writes.
    std::vector<QString> strings(headings.begin(), headings.end());
    QByteArray cells;
    // Writes a cell record's header; its data size is 14 for NUMBER (row, column and XF, 6 bytes,
    // plus an 8-byte double) and 10 for LABELSST (6 bytes plus a 4-byte string index), and the
    // caller appends that value.
    const auto cell = [&](quint16 id, int row, int column, quint16 xf) {
        xls::appendU16(cells, id);
        xls::appendU16(cells, id == xls::record::kNumber ? 14 : 10);
        xls::appendU16(cells, quint16(row));
        xls::appendU16(cells, quint16(column));
        xls::appendU16(cells, xf);
    };
    for (int c = 0; c < headings.size(); ++c) {
        cell(xls::record::kLabelSst, 0, c, 0);
        xls::appendU32(cells, quint32(c));
    }
    // Each text cell takes the next string index and appends its text, so equal texts in different
    // cells still get separate entries.
    for (int r = 1; r <= kRows; ++r) {
        const QStringList row = library.bookRow(r);
        for (int c = 0; c < row.size(); ++c) {
            if (c == dateColumn || numberColumns.contains(c)) {
                // Date values cycle through 42000 to 42999 every 1000 rows and use XF 1, the XF
                // whose format is 14.
                const double value = c == dateColumn ? 42000.0 + r % 1000 : row[c].toDouble();
                cell(xls::record::kNumber, r, c, c == dateColumn ? 1 : 0);
                // The double is written as its raw 64 bits, low half first.
                const quint64 bits = std::bit_cast<quint64>(value);
                xls::appendU32(cells, quint32(bits));
                xls::appendU32(cells, quint32(bits >> 32));
            } else {
                cell(xls::record::kLabelSst, r, c, 0);
                xls::appendU32(cells, quint32(strings.size()));
                strings.push_back(row[c]);
            }
        }
    }

    // The globals hold BOF, two XF records, BOUNDSHEET, the shared strings and EOF; the sheet's
    // BOF, cells and EOF follow in the same stream.
    QByteArray globals;
    QByteArray data;
    xls::appendU16(data, 0x0600);
    xls::appendU16(data, 0x0005);
    data.append(12, '\0');
    record(globals, xls::record::kBof, data);
    for (const quint16 format : {0, 14}) { // cell XF 0: General, 1: a date
        data = QByteArray(20, '\0');
        xls::putU16(data, 2, format);
        record(globals, xls::record::kXf, data);
    }
    data.clear();
    xls::appendU32(data, 0); // patched below
    xls::appendU16(data, 0);
    // 6 is the character count of the sheet name appended next.
    xls::appendU8(data, 6);
    xls::appendU8(data, 0);
    data.append("Sheet1");
    // The offset field opens BOUNDSHEET's data, 4 bytes (id and length) past the record's start.
    const qsizetype offsetAt = globals.size() + 4;
    record(globals, xls::record::kBoundSheet, data);
    // Shared strings, all 16-bit, continued every ~8 KB.
    data.clear();
    // Both counts are the number of entries, since no entry is shared.
    xls::appendU32(data, quint32(strings.size()));
    xls::appendU32(data, quint32(strings.size()));
    quint16 id = xls::record::kSst;
    for (const QString &text : strings) {
        // A string costs 3 header bytes plus 2 per character; if it would take the data past 8224
        // bytes, the record is written and a CONTINUE begins with that whole string, so none is
        // split. With 8200 bytes held, a 12-character title needs 27 more and starts a CONTINUE.
        if (data.size() + 3 + 2 * text.size() > 8224) {
            record(globals, id, data);
            data.clear();
            id = xls::record::kContinue;
        }
        xls::appendU16(data, quint16(text.size()));
        xls::appendU8(data, 1);
        for (const QChar ch : text)
            xls::appendU16(data, ch.unicode());
    }
    // The last, partly filled record is written after the loop.
    record(globals, id, data);
    record(globals, xls::record::kEof, {});
    // The sheet's BOF follows the globals directly in the stream, so the globals' size is its
    // offset.
    xls::putU32(globals, offsetAt, quint32(globals.size()));

    QByteArray stream = globals;
    data.clear();
    xls::appendU16(data, 0x0600);
    xls::appendU16(data, 0x0010);
    data.append(12, '\0');
    record(stream, xls::record::kBof, data);
    stream.append(cells);
    record(stream, xls::record::kEof, {});
    return xls::buildCompoundFile(u"Workbook"_s, stream);
}

// The same book sheet as an .xlsx file as Excel would store it (shared
// strings, numbers, 入库时间 as dates in format 14), made by libxlsxwriter
// outside its constant-memory mode, which is what gives shared strings.
bool writeBookSheetXlsx(SyntheticLibrary &library, const QString &path)
{
    const QStringList headings = bookColumns();
    const int dateColumn = int(headings.indexOf(u"入库时间"_s));
    const QList<int> numberColumns{0, 4, 8, 12, 15};
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sheet1");
    // A single format with number format 14, passed to each date cell.
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format_index(date, 14);
    // ok keeps the first failure: once it is false, the && skips further writes and both loops
    // stop.
    bool ok = sheet != nullptr;
    for (int c = 0; c < headings.size(); ++c)
        ok = ok
            && worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c].toUtf8().constData(),
                                      nullptr)
                == LXW_NO_ERROR;
    for (int r = 1; r <= kRows && ok; ++r) {
        const QStringList row = library.bookRow(r);
        for (int c = 0; c < row.size() && ok; ++c) {
            // Columns as in the .xls sheet: dates from 42000 to 42999, numeric columns as numbers,
            // other texts as strings, and empty texts get no cell.
            if (c == dateColumn)
                ok = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), 42000.0 + r % 1000,
                                            date)
                    == LXW_NO_ERROR;
            else if (numberColumns.contains(c))
                ok = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), row[c].toDouble(),
                                            nullptr)
                    == LXW_NO_ERROR;
            else if (!row[c].isEmpty())
                ok = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                            row[c].toUtf8().constData(), nullptr)
                    == LXW_NO_ERROR;
        }
    }
    // The workbook is closed even after a failed write; the result needs both the close and every
    // write to succeed.
    return workbook_close(workbook) == LXW_NO_ERROR && ok;
}

// One python3-openpyxl run per repetition: the median of the time it
// reports (after loading), or negative when it fails.
double openpyxlMs(const BenchContext &context, const QStringList &arguments)
{
    const QString python = u"/usr/bin/python3"_s;
    const QString script = QStringLiteral(BENCH_SOURCE_DIR) + u"/peer_openpyxl.py"_s;
    const QString out = context.folder + u"/openpyxl.out"_s;
    std::vector<double> inside;
    for (int i = 0; i < context.runs; ++i) {
        // Each run leaves the script's printed line in `out`, which is read back below.
        const ChildRun run = runChild(python, QStringList{script} + arguments, {}, {}, out);
        QFile file(out);
        const QList<QByteArray> printed = file.open(QIODevice::ReadOnly)
            ? file.readAll().trimmed().split(' ')
            : QList<QByteArray>{};
        // The script must print the row count and a time; a wrong count, another number of fields
        // or a non-zero exit makes the whole measure -1, however many runs passed.
        if (run.exitCode != 0 || printed.size() != 2 || printed[0].toInt() != kRows)
            return -1;
        // Only the time the script reports is kept, so the child's start-up and file loading are
        // not counted.
        inside.push_back(printed[1].toDouble());
    }
    return median(inside);
}

QString peerNote(double peerMs, double oursMs)
{
    if (peerMs <= 0)
        return u"FAILED: needs /usr/bin/python3 and python3-openpyxl (scripts/deps.sh)"_s;
    // The ratio is ours over the peer: ours 150 ms against the peer's 600 ms prints 0.25.
    return u"inside python; ours = %1 x peer (ours %2 ms)"_s.arg(oursMs / peerMs, 0, 'f', 2)
        .arg(oursMs, 0, 'f', 1);
}

std::vector<BenchResult> xlsxCases(const BenchContext &context, SyntheticLibrary &library,
                                   const std::vector<QList<QPair<QString, QString>>> &inserts)
{
    const QString readPath = context.folder + u"/books.xlsx"_s;
    if (!writeBookSheetXlsx(library, readPath))
        return {{u"workbook: build the .xlsx sheet to read"_s, -1, 0, {}}};
    const QStringList headings = bookColumns();
    qint64 checksum = 0;
    // Connect, take the rows whose 图书编号 is not empty, require kRows of them, and read every
    // heading of each; checksum sums the text lengths and is not reported.
    const double readMs = medianMs(
        context.runs, [] {},
        [&] {
            WorkbookLink link;
            if (!link.connect(readPath))
                return false;
            auto rows = link.rowsWhereNotEmpty(u"Sheet1"_s, u"图书编号"_s);
            if (!rows || rows->count() != kRows)
                return false;
            for (; !rows->atEnd(); rows->next()) {
                for (const QString &heading : headings)
                    checksum += rows->readColumn(heading).size();
            }
            return true;
        });

    const QString writePath = context.folder + u"/export.xlsx"_s;
    // A heading-only workbook is built once in memory; writing it out before each run gives every
    // run an empty sheet to fill.
    const QByteArray bookTemplate = xlsx::buildHeadingWorkbook(u"Sheet1"_s, headings);
    const double writeMs = medianMs(
        context.runs, [&] { writeWorkbookFile(writePath, bookTemplate); },
        [&] {
            WorkbookLink link;
            if (!link.connect(writePath))
                return false;
            for (const auto &named : inserts) {
                if (!link.insertRow(u"Sheet1"_s, named))
                    return false;
            }
            return link.disconnect();
        });

    // The peer writes the same texts, given as a TSV file read untimed.
    const QString tsvPath = context.folder + u"/rows.tsv"_s;
    // One heading line, then each row's values in heading order, as the inserts were built; if the
    // file cannot be opened, nothing is written and the peer still runs.
    QFile tsv(tsvPath);
    if (tsv.open(QIODevice::WriteOnly)) {
        tsv.write(headings.join(u'\t').toUtf8() + '\n');
        for (const auto &named : inserts) {
            QStringList values;
            for (const auto &value : named)
                values.append(value.second);
            tsv.write(values.join(u'\t').toUtf8() + '\n');
        }
        tsv.close();
    }
    const double peerReadMs = openpyxlMs(context, {u"read"_s, readPath});
    const double peerWriteMs =
        openpyxlMs(context, {u"write"_s, tsvPath, context.folder + u"/openpyxl.xlsx"_s});
    return {{u"workbook: .xlsx read 20,000 x 16 (one date column)"_s, readMs, 150, {}},
            {u"peer: python3-openpyxl reading it (read-only mode)"_s, peerReadMs, 0,
             peerNote(peerReadMs, readMs)},
            {u"workbook: .xlsx 20,000 inserts + disconnect"_s, writeMs, 300, {}},
            {u"peer: python3-openpyxl writing the same rows (write-only mode)"_s, peerWriteMs, 0,
             peerNote(peerWriteMs, writeMs)}};
}

std::vector<BenchResult> workbookCases(const BenchContext &context)
{
    SyntheticLibrary library;
    const QString readPath = context.folder + u"/books.xls"_s;
    // A failure to write the .xls sheet replaces all cases with one -1 result.
    if (!writeWorkbookFile(readPath, bookSheetWorkbook(library)))
        return {{u"workbook: build the sheet to read"_s, -1, 0, {}}};
    const QStringList headings = bookColumns();
    qint64 checksum = 0;
    const double readMs = medianMs(
        context.runs, [] {},
        [&] {
            WorkbookLink link;
            if (!link.connect(readPath))
                return false;
            auto rows = link.rowsWhereNotEmpty(u"Sheet1"_s, u"图书编号"_s);
            if (!rows || rows->count() != kRows)
                return false;
            for (; !rows->atEnd(); rows->next()) {
                for (const QString &heading : headings)
                    checksum += rows->readColumn(heading).size();
            }
            return true;
        });

    std::vector<QList<QPair<QString, QString>>> inserts;
    inserts.reserve(kRows);
    // These rows are built once, untimed; bookRow draws fresh random values, so they differ from
    // the read sheet in their random fields, and the .xlsx cases reuse them.
    for (int r = 1; r <= kRows; ++r) {
        const QStringList row = library.bookRow(r);
        QList<QPair<QString, QString>> named;
        for (int c = 0; c < headings.size(); ++c)
            named.append({headings[c], row[c]});
        inserts.push_back(named);
    }
    const QString writePath = context.folder + u"/export.xls"_s;
    const double writeMs = medianMs(
        context.runs, [&] { writeTemplate(WorkbookTemplate::Books, writePath); },
        [&] {
            WorkbookLink link;
            if (!link.connect(writePath))
                return false;
            for (const auto &named : inserts) {
                if (!link.insertRow(u"Sheet1"_s, named))
                    return false;
            }
            return link.disconnect();
        });
    std::vector<BenchResult> results{
        {u"workbook: read 20,000 x 16 (one date column)"_s, readMs, 150,
         u"FreeXL ~70 ms without dates, ~660 ms with; xlrd ~600 ms"_s},
        {u"workbook: 20,000 inserts + disconnect"_s, writeMs, 300, {}}};
    // The .xlsx results follow the .xls ones; the same library goes on, so its generator continues
    // from here.
    for (BenchResult &result : xlsxCases(context, library, inserts))
        results.push_back(std::move(result));
    return results;
}

const Registration registration("workbook", workbookCases);

} // namespace
} // namespace songtao::bench
