#pragma once

// Reads a PDF as a person with a scanner would: its page count from
// pdfinfo, and every barcode on its pages at 300 dpi (pdftoppm) as zbarimg
// decodes it. Tools nobody here wrote, so a label that looks right to us
// but does not scan fails.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace songtao::test {

inline int pdfPageCount(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match =
        pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The codes found on each page, each page's codes sorted.
inline QList<QStringList> pdfBarcodes(const QString &pdf)
{
    QList<QStringList> found;
    QTemporaryDir pictures;
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                  QStringLiteral("-png"), pdf, pictures.filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(120000) || render.exitCode() != 0)
        return found;
    QStringList pages = QDir(pictures.path()).entryList({QStringLiteral("page*.png")}, QDir::Files);
    std::sort(pages.begin(), pages.end()); // page-1, page-2… share one width of digits
    for (const QString &page : pages) {
        QProcess scan;
        scan.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--raw"), QStringLiteral("-q"),
                    QStringLiteral("-Scode128.enable"), pictures.filePath(page)});
        scan.waitForFinished(120000);
        QStringList codes =
            QString::fromUtf8(scan.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        std::sort(codes.begin(), codes.end());
        found.append(codes);
    }
    return found;
}

} // namespace songtao::test
