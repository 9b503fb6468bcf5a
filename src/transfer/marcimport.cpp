/*
 * Imports a MARC file's books. The file is checked and read whole, and each record is converted to
 * the sixteen book values as it is parsed. A record without a number is numbered from the first
 * number, and every book gets the chosen shelf. The rows then go to storeIncomingBooks, which
 * stores them as it does a workbook's rows. Each refusal before that point shows a notice and
 * stores nothing.
 */
#include "transfer/marcimport.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/statusview.h"
#include "records/marcmapping.h"
#include "store/bookstable.h"
#include "transfer/bookimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Counts only ASCII digits at the end: isDigit alone also accepts digits of other scripts, which
// nextBookNumber's arithmetic on '0'–'9' cannot count up.
qsizetype trailingDigits(const QString &number)
{
    qsizetype count = 0;
    while (count < number.size() && number.at(number.size() - 1 - count).isDigit()
           && number.at(number.size() - 1 - count).unicode() < 128)
        ++count;
    return count;
}

ImportResult refuse(Dialogs &dialogs, const QString &text, const QString &path, ImportResult result)
{
    dialogs.notify(text + u"："_s + QDir::toNativeSeparators(path), kUntitledTitle,
                   result == ImportResult::NotAFile ? MessageIcon::Warning : MessageIcon::Error);
    return result;
}

} // namespace

bool isMarcFileName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"mrc"_s || suffix == u"iso"_s || suffix == u"marc"_s || suffix == u"xml"_s;
}

QString firstNumberRefusal(const QString &number)
{
    if (trailingDigits(number) == 0)
        return u"起始图书编号须以数字结尾（如 A00100）"_s;
    return {};
}

QString nextBookNumber(const QString &number)
{
    const qsizetype digits = trailingDigits(number);
    QString next = number;
    qsizetype i = number.size() - 1;
    // Walks the trailing digits from the right, turning each 9 into 0 until one digit can be
    // raised: "A09" gives "A10", and "A99" turns both digits to 0 and falls through.
    for (; i >= number.size() - digits; --i) {
        if (next[i] != u'9') {
            next[i] = QChar(next[i].unicode() + 1);
            return next;
        }
        next[i] = u'0';
    }
    // A carry out of every digit widens the number: "A99" becomes "A100". With no trailing digits
    // the loop never runs, so "A" becomes "A1".
    next.insert(number.size() - digits, u'1');
    return next;
}

ImportReport importMarc(Session &session, Dialogs &dialogs, const Clock &clock, const QString &path,
                        const MarcImportOptions &options, StatusView &status, LargeImport large)
{
    ImportReport report;
    report.placeName = u"条记录"_s;
    const auto stop = [&report](ImportResult result) {
        report.result = result;
        return report;
    };
    if (path.isEmpty()) {
        dialogs.notify(u"未选择文件"_s, kNoticeTitle);
        return stop(ImportResult::NoFile);
    }
    // The file is read whole and checked before the backup: a damaged one
    // leaves no backup behind for nothing.
    const QDateTime start = clock.now();
    status.showStatus(u"正在读取 MARC 记录..."_s);
    const QFileInfo info(path);
    if (!info.exists())
        return stop(refuse(dialogs, u"文件不存在"_s, path, ImportResult::NotAFile));
    if (!info.isFile())
        return stop(refuse(dialogs, u"不是文件"_s, path, ImportResult::NotAFile));
    // The size is checked before opening, so an oversized file is refused without being read.
    if (info.size() > kMaxMarcFileBytes)
        return stop(refuse(dialogs, u"文件过大（超过 512 MB），不是可导入的 MARC 文件"_s, path,
                           ImportResult::NotConnected));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stop(refuse(dialogs, u"无法读取文件"_s, path, ImportResult::NotConnected));
    // Read to the limit and one byte past: a file that grew since it was
    // measured is still refused.
    const QByteArray bytes = file.read(kMaxMarcFileBytes + 1);
    file.close();
    // Each record becomes a row as it is read: the delivery's records are
    // never all held beside the rows.
    QList<IncomingBook> books;
    QString number = options.firstNumber;
    const auto takeRecord = [&](MarcRecord &&record) {
        IncomingBook book;
        // place is the record's position in the file, counted from 1.
        book.place = int(books.size()) + 1;
        const MarcFormat format = marcFormatOf(record);
        book.values = bookValuesFromMarc(record, format);
        // A record of neither format takes no number, so the next record that needs one gets the
        // number instead.
        if (format == MarcFormat::Unknown) {
            book.refusal = u"既不是 CNMARC 也不是 MARC 21 记录（没有 200、245、010 或 020 字段）"_s;
        } else if (book.values.at(fieldIndex(BookField::BookNumber)).isEmpty()
                   && !number.isEmpty()) {
            // The counter moves only when a number is actually used, so the numbers given stay
            // consecutive.
            book.values[fieldIndex(BookField::BookNumber)] = number;
            number = nextBookNumber(number);
        }
        // The shelf is set on every record, those of unknown format included.
        if (!options.shelf.isEmpty())
            book.values[fieldIndex(BookField::Shelf)] = options.shelf;
        books.append(std::move(book));
    };
    const MarcReading reading = readMarc(bytes, options.encoding, takeRecord);
    // On a refusal the books gathered so far are dropped and nothing is stored or backed up.
    if (!reading.refusal.isEmpty())
        return stop(refuse(dialogs, u"无法导入 MARC 文件，没有导入任何图书。\n"_s + reading.refusal,
                           path, ImportResult::NotConnected));
    status.showStatus(u"读取结束"_s);
    ImportReport stored =
        storeIncomingBooks(session, dialogs, clock, std::move(books), status, large, start);
    // storeIncomingBooks returns a report of its own, so placeName is copied to make its lines say
    // 条记录.
    stored.placeName = report.placeName;
    return stored;
}

} // namespace songtao
