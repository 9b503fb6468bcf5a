// The slip after each reader's transaction at the scan desk: what goes on
// it, and the PDF a receipt printer's roll would take.
#include "circulation/receipt.h"
#include "circulation/receiptoutput.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"

#include <QFont>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

ScanResult scanned(ScanKind kind, const QString &card, const QString &book = {},
                   const QString &due = {})
{
    ScanResult result;
    result.kind = kind;
    result.cardNumber = card;
    result.readerName = u"初一(3)班 "_s + card;
    result.bookNumber = book;
    result.title = book.isEmpty() ? QString() : u"书"_s + book;
    result.dueDate = due;
    return result;
}

QString slipText(const Receipt &receipt)
{
    QStringList items;
    for (const ReceiptItem &item : receipt.items)
        items << item.action + u' ' + item.bookNumber + u' ' + item.dueDate;
    return receipt.cardNumber + u": "_s + items.join(u", "_s);
}

TEST(ReceiptCollector, OneSlipPerReaderTransaction)
{
    const struct
    {
        const char *name;
        QList<ScanResult> scans;
        bool finish; // the desk ends the reader after the scans
        QStringList slips;
    } cases[] = {
        {"card, lend two, renew, then the next card",
         {scanned(ScanKind::Reader, u"R1"_s),
          scanned(ScanKind::Lent, u"R1"_s, u"B1"_s, u"4月1日"_s),
          scanned(ScanKind::Refused, u"R1"_s, u"B9"_s),
          scanned(ScanKind::Lent, u"R1"_s, u"B2"_s, u"4月1日"_s),
          scanned(ScanKind::Renewed, u"R1"_s, u"B0"_s, u"4月2日"_s),
          scanned(ScanKind::Reader, u"R2"_s)},
         false,
         {u"R1: 借出 B1 4月1日, 借出 B2 4月1日, 续借 B0 4月2日"_s}},
        {"returns without a card, grouped by holder",
         {scanned(ScanKind::Returned, u"R1"_s, u"B1"_s),
          scanned(ScanKind::ReturnedHeld, u"R1"_s, u"B2"_s),
          scanned(ScanKind::Returned, u"R2"_s, u"B3"_s)},
         true,
         {u"R1: 归还 B1 , 归还 B2 "_s, u"R2: 归还 B3 "_s}},
        {"a card alone, or only refusals, prints nothing",
         {scanned(ScanKind::Reader, u"R1"_s), scanned(ScanKind::Failed, u"R1"_s, u"B1"_s),
          scanned(ScanKind::Reader, u"R2"_s)},
         true,
         {}},
    };
    for (const auto &c : cases) {
        ReceiptCollector collector;
        QStringList slips;
        for (const ScanResult &scan : c.scans)
            if (const std::optional<Receipt> slip = collector.add(scan))
                slips << slipText(*slip);
        if (c.finish)
            if (const std::optional<Receipt> slip = collector.finish())
                slips << slipText(*slip);
        EXPECT_EQ(slips, c.slips) << c.name;
        EXPECT_FALSE(collector.finish().has_value()) << c.name;
    }
}

QString toolOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Read back by poppler, which nobody here wrote: the page is the roll's
// width and every text is there, a long title wrapped rather than cut.
TEST(ReceiptPdf, IsTheRollsWidthWithEveryText)
{
    test::TempFolder folder;
    Receipt receipt{u"松涛竹韵实验学校"_s,
                    u"201409001"_s,
                    u"初一(3)班 张三"_s,
                    QDateTime(QDate(2016, 3, 21), QTime(15, 40)),
                    {{u"借出"_s, u"A00001"_s, u"红楼梦"_s, u"2016年4月20日"_s},
                     {u"归还"_s, u"A00002"_s, u"西游记"_s, {}},
                     {u"续借"_s, u"A00003"_s,
                      u"中华人民共和国义务教育课程标准实验教科书配套读物：三国演义青少年版"_s,
                      u"2016年4月21日"_s}}};
    for (const auto &[paper, points] :
         {std::pair{ReceiptPaper::Roll58, 164.4}, std::pair{ReceiptPaper::Roll80, 226.8}}) {
        SCOPED_TRACE(points);
        const QString path = folder.file(u"凭条.pdf"_s);
        ASSERT_TRUE(writeReceiptPdf(receipt, paper, path));
        static const QRegularExpression size(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s);
        const QRegularExpressionMatch match = size.match(toolOutput(u"pdfinfo"_s, {path}));
        ASSERT_TRUE(match.hasMatch());
        EXPECT_NEAR(match.captured(1).toDouble(), points, 0.5);
        // The slip is as long as what it says, not a page of A4.
        EXPECT_GT(match.captured(2).toDouble(), 150);
        EXPECT_LT(match.captured(2).toDouble(), 842);
        const QString text = toolOutput(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s})
                                 .remove(QRegularExpression(u"\\s"_s));
        for (const QString &expected :
             {u"松涛竹韵实验学校"_s, u"借还凭条"_s, u"读者：初一(3)班张三"_s,
              u"借书证号：201409001"_s, u"时间：2016-03-21"_s, u"【借出】《红楼梦》"_s,
              u"图书编号：A00001"_s, u"应还日期：2016年4月20日"_s, u"【归还】《西游记》"_s,
              u"三国演义青少年版》"_s, u"应还日期：2016年4月21日"_s,
              u"本次借出1本，归还1本，续借1本"_s})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                                 << text.toStdString();
    }
    // A folder that cannot take the file is a failure, not a slip.
    EXPECT_FALSE(writeReceiptPdf(receipt, ReceiptPaper::Roll58, folder.file(u"无/凭条.pdf"_s)));
}

// Lines break between whole pieces: a book number, a date's figures or a
// count never loses its last characters to the next line, and no line starts
// with the punctuation that closes the one before.
TEST(ReceiptLayout, LinesBreakOnlyBetweenWholePieces)
{
    const struct
    {
        QString text;
        QStringList pieces;
    } cases[] = {
        {u"图书编号：A00001"_s, {u"图"_s, u"书"_s, u"编"_s, u"号："_s, u"A00001"_s}},
        {u"【借出】《红楼梦》，"_s, {u"【借"_s, u"出】"_s, u"《红"_s, u"楼"_s, u"梦》，"_s}},
        {u"时间：2016-03-21 15:40"_s, {u"时"_s, u"间："_s, u"2016-03-21 "_s, u"15:40"_s}},
        {u"张\U00020000三"_s, {u"张"_s, u"\U00020000"_s, u"三"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(slipPieces(c.text), c.pieces) << c.text.toStdString();

    EXPECT_EQ(countPieces(12, 3, 0), (QStringList{u"本次借出 12 本，"_s, u"归还 3 本"_s}));
    EXPECT_EQ(countPieces(0, 0, 1), QStringList{u"本次续借 1 本"_s});

    // A piece wider than a line is broken between characters, a rare
    // character kept whole.
    QFont font(u"WenQuanYi Micro Hei"_s);
    font.setPixelSize(20);
    const QFontMetricsF metrics(font);
    const QString wide = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;
    const QStringList lines = breakSlipLine({u"书号："_s, wide}, metrics, 120);
    EXPECT_GT(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()), u"书号："_s + wide);
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 120) << line.toStdString();
    for (const QString &line :
         breakSlipLine(slipPieces(u"\U00020000\U00020001\U00020002"_s), metrics, 1))
        EXPECT_EQ(line.size(), 2);
}

// On the 58 mm roll the counts wrap at a "，", each count whole, and a
// long title wraps without a closing mark starting a line.
TEST(ReceiptLayout, TheCountsOfA58mmSlipWrapOnlyBetweenCounts)
{
    Receipt receipt{u"松涛竹韵实验学校"_s,
                    u"201409001"_s,
                    u"初一(3)班 张三"_s,
                    QDateTime(QDate(2016, 3, 21), QTime(15, 40)),
                    {}};
    const QString title = u"中华人民共和国义务教育课程标准实验教科书配套读物：三国演义青少年版"_s;
    for (int i = 0; i < 12; ++i)
        receipt.items.append({u"借出"_s, u"A%1"_s.arg(i), title, u"2016年4月20日"_s});
    for (int i = 0; i < 3; ++i)
        receipt.items.append({u"归还"_s, u"B%1"_s.arg(i), u"西游记"_s, {}});
    receipt.items.append({u"续借"_s, u"C1"_s, u"红楼梦"_s, u"2016年4月21日"_s});
    for (const double width : {58.0, 80.0}) {
        SCOPED_TRACE(width);
        const QStringList lines = receiptLines(receipt, width);
        const qsizetype first = lines.indexOf(QRegularExpression(u"本次.*"_s));
        const qsizetype last = lines.indexOf(u"请按期还书，爱护图书。"_s);
        ASSERT_GE(first, 0);
        ASSERT_GT(last, first);
        const QStringList counts = lines.mid(first, last - first);
        EXPECT_EQ(counts.join(QString()), u"本次借出 12 本，归还 3 本，续借 1 本"_s);
        EXPECT_GT(counts.size(), 1) << counts.join(u'/').toStdString();
        for (const QString &line : counts) {
            static const QRegularExpression whole(u"^(本次)?(\\S\\S \\d+ 本，?)+$"_s);
            EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
        }
        for (const QString &line : lines) {
            EXPECT_FALSE(line.startsWith(u"》"_s) || line.startsWith(u"，"_s)
                         || line.endsWith(u"《"_s))
                << line.toStdString();
            EXPECT_NE(line, u"本"_s);
        }
        EXPECT_TRUE(lines.contains(u"图书编号：A11"_s));
        EXPECT_TRUE(lines.contains(u"应还日期：2016年4月21日"_s));
    }
}

// The desk's receipt printer is offered first; closing the box keeps none.
TEST(ReceiptPrinter, TheSavedOneIsOfferedFirst)
{
    const QStringList printers{u"办公室激光"_s, u"前台凭条机"_s, u"彩色喷墨"_s};
    test::ScriptedDialogs dialogs;
    dialogs.answerChoices({0, 2, -1});
    EXPECT_EQ(askReceiptPrinter(dialogs, printers, u"前台凭条机"_s), u"前台凭条机"_s);
    EXPECT_EQ(askReceiptPrinter(dialogs, printers, u"已拆走的打印机"_s), u"彩色喷墨"_s);
    EXPECT_EQ(askReceiptPrinter(dialogs, printers, {}), std::nullopt);
    EXPECT_EQ(askReceiptPrinter(dialogs, {}, {}), std::nullopt);
}

} // namespace
} // namespace songtao
