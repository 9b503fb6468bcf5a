// Printing to PDF: barcode labels for books, library cards for a class.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "printing/printsheets.h"
#include "printing/sheetlayout.h"
#include "session/schoolname.h"

#include <QFileInfo>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// The PDF's path, made absolute; empty (with the usage shown) when missing.
QString outputPath(CommandRun &run)
{
    // The option is read raw; run.outputPath returns an empty string when it refuses the name, and
    // callers treat that as kUsage.
    const QString path = run.value(u"o"_s);
    if (path.isEmpty()) {
        run.usage(u"缺少 -o 文件.pdf"_s);
        return {};
    }
    return run.outputPath(path);
}

// This is the shared ending of both commands: on success the path is printed again through
// QFileInfo, so it is shown absolute whatever form it had.
int written(CommandRun &run, const QString &path, bool ok)
{
    if (!ok)
        return run.dataFault(u"无法写入文件："_s + path);
    run.out() << QFileInfo(path).absoluteFilePath() << u'\n';
    return kDone;
}

int labels(CommandRun &run)
{
    // The comma-separated --books value is parsed into book numbers; an empty result covers both a
    // missing option and one with no numbers in it.
    const QStringList numbers = bookNumbersIn(run.value(u"books"_s));
    if (numbers.isEmpty())
        return run.usage(u"缺少 --books 图书编号,图书编号,…"_s);
    // The output is checked before the library is opened, so a missing -o never opens the
    // database.
    const QString path = outputPath(run);
    if (path.isEmpty())
        return kUsage;
    if (!run.openLibrary())
        return kDataFault;

    // The saved sheet choice is the default; --sheet replaces it, together with the grid
    // remembered for that stock.
    LabelSheetChoice sheet = readLabelSheetChoice(run.database());
    if (run.isSet(u"sheet"_s)) {
        // The spelling is normalised before the check, so "4 × 10" becomes 4x10; the usage message
        // still quotes the value as it was typed.
        const QString stock = run.value(u"sheet"_s).replace(u'×', u'x').remove(u' ');
        if (!labelStock(stock))
            return run.usage(u"标签版式应为 3x8、3x10、4x10 或 5x13："_s + run.value(u"sheet"_s));
        sheet = {stock, rememberedGrid(run.database(), stock)};
    }
    int start = 1;
    if (run.isSet(u"start"_s)) {
        bool ok = false;
        start = run.value(u"start"_s).toInt(&ok);
        // start counts from 1 and is bounded by sheet.grid.perPage(), so it can only be checked
        // after --sheet has settled the grid; a value that is not a number fails through ok.
        if (!ok || start < 1 || start > sheet.grid.perPage())
            return run.usage(u"--start 应为 1 到 "_s + QString::number(sheet.grid.perPage())
                             + u" 之间的数"_s);
    }

    // booksForLabels splits the numbers into printable labels, unknown numbers and unprintable
    // codes.
    const LabelBooks books = booksForLabels(run.database(), numbers);
    if (books.readFailed)
        return run.dataFault(u"无法读取图书数据"_s);
    // One mistyped number should not cost the whole sheet: the others are
    // printed and the unknown ones named.
    if (books.labels.isEmpty())
        return run.refused(unknownBooksText(books.unknown));
    // An unprintable code refuses the whole run, whereas unknown numbers are only named on
    // standard error.
    if (!books.unprintable.isEmpty())
        return run.refused(unprintableCodesText(books.unprintable));
    if (!books.unknown.isEmpty())
        run.err() << unknownBooksLeftOutText(books.unknown, true) << u'\n';
    return written(run, path, writePdf(path, u"图书条码标签"_s, [&](QPagedPaintDevice &device) {
                       // paintLabels takes a 0-based position, so --start 1 begins at the first
                       // label.
                       paintLabels(device, books.labels, sheet.grid, start - 1);
                   }));
}

int cards(CommandRun &run)
{
    if (!run.isSet(u"class"_s))
        return run.usage(u"缺少 --class 班别"_s);
    const QString className = run.value(u"class"_s);
    const QString path = outputPath(run);
    if (path.isEmpty())
        return kUsage;
    // The default is 10. toInt turns a value that is not a number into 0, which is refused like
    // any value other than 8 or 10.
    int perPage = 10;
    if (run.isSet(u"per-page"_s)) {
        perPage = run.value(u"per-page"_s).toInt();
        if (perPage != 8 && perPage != 10)
            return run.usage(u"--per-page 应为 8 或 10"_s);
    }
    if (!run.openLibrary())
        return kDataFault;

    const ClassCards readers = cardsOfClass(run.database(), className);
    if (readers.readFailed)
        return run.dataFault(u"无法读取读者数据"_s);
    // An empty class is refused before unprintable codes are checked, and the message names the
    // class.
    if (readers.cards.isEmpty())
        return run.refused(u"没有这个班别的读者："_s + className);
    if (!readers.unprintable.isEmpty())
        return run.refused(unprintableCodesText(readers.unprintable));
    // The school name is read once and passed to paintCards with the whole card list.
    const QString school = readSchoolName(run.database());
    return written(run, path, writePdf(path, u"借书证"_s, [&](QPagedPaintDevice &device) {
                       paintCards(device, readers.cards, school, perPage);
                   }));
}

} // namespace

QList<Command> printCommands()
{
    Command labelsCommand{
        u"labels"_s,
        {},
        u"把图书的条码标签（条码、书名、书架）印成PDF，输出文件的路径"_s,
        {{u"books"_s, u"图书编号,…"_s, u"要印标签的图书编号，以逗号分开"_s},
         {u"o"_s, u"文件.pdf"_s, u"写成的PDF文件"_s},
         {u"sheet"_s, u"3x8|3x10|4x10|5x13"_s, u"标签纸的版式（默认：上次所用的）"_s},
         {u"start"_s, u"N"_s, u"从第一张标签纸的第N枚标签开始（默认：1）"_s}},
        0,
        labels};
    // Both PDF commands are flagged with draws; the brace list does not set this field, so it is
    // set after construction.
    labelsCommand.draws = true;
    Command cardsCommand{u"cards"_s,
                         {},
                         u"把一个班全部读者的借书证印成PDF，输出文件的路径"_s,
                         {{u"class"_s, u"班别"_s, u"印这个班别的读者"_s},
                          {u"o"_s, u"文件.pdf"_s, u"写成的PDF文件"_s},
                          {u"per-page"_s, u"8|10"_s, u"每页几张借书证（默认：10）"_s}},
                         0,
                         cards};
    cardsCommand.draws = true;
    return {labelsCommand, cardsCommand};
}

} // namespace songtao::cli
