/*
 * Random book, reader, loan and report data for the benchmarks, all drawn from the one generator
 * m_random, so what a call returns depends on every draw made before it on the same object.
 * bookRow builds the 16 texts of one book in the order the book-table inserts and the books
 * workbook expect, and the name, title and class helpers feed it and the other writers. Each add
 * method wraps its inserts in a transaction and rolls back at the first failed statement;
 * addBooksWithMarkedTitles commits its plain books through addBooks before opening its own
 * transaction for the marked ones.
 */
#include "synthetic.h"

#include "common/datetimetext.h"
#include "records/isbn.h"
#include "store/database.h"
#include "store/schema.h"
#include "transfer/templates.h"
#include "workbook/workbooklink.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao::bench {
namespace {

// Titles are random strings of these characters, picked one at a time, not real titles.
const QString kTitleCharacters =
    u"红楼梦西游记水浒传三国演义儿童文学科学百科历史故事数学物理化学生物地理语文英语"
    u"小王子海底两万里城南旧事骆驼祥子朝花夕拾繁星春水钢铁是怎样炼成的昆虫记"
    u"中华上下五千年十万个为什么安徒生童话格林寓言伊索唐诗宋词元曲读本新编选集"_s;
const QString kSurnames = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾"_s;
const QString kGivenNames = u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红"_s;
const QString kShelves[] = {u"文学书架一"_s, u"科普书架二"_s, u"历史书架三"_s, u"工具书架"_s};
const QString kPublishers[] = {u"人民文学出版社"_s, u"少年儿童出版社"_s, u"中华书局"_s,
                               u"科学出版社"_s};

} // namespace

QString SyntheticLibrary::pick(const QString &alphabet, int minLength, int maxLength)
{
    // The length is uniform over minLength to maxLength and each character is uniform over the
    // alphabet; a length of 0 gives an empty text.
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> index(0, int(alphabet.size()) - 1);
    QString text;
    for (int n = length(m_random); n > 0; --n)
        text += alphabet[index(m_random)];
    return text;
}

QString SyntheticLibrary::title()
{
    return pick(kTitleCharacters, 2, 12);
}

QString SyntheticLibrary::personName()
{
    // One surname and one or two given-name characters, 2 or 3 in all.
    return pick(kSurnames, 1, 1) + pick(kGivenNames, 1, 2);
}

QString SyntheticLibrary::className()
{
    std::uniform_int_distribution<int> grade(1, 6);
    std::uniform_int_distribution<int> group(1, 8);
    // Grade 1 to 6 and class 1 to 8 give 48 possible names.
    return u"%1年级%2班"_s.arg(grade(m_random)).arg(group(m_random));
}

QString SyntheticLibrary::bookNumber(int index)
{
    // At least five digits, zero-padded: 42 gives A00042, while 100000 gives A100000.
    return u"A%1"_s.arg(index, 5, 10, QLatin1Char('0'));
}

QString SyntheticLibrary::cardNumber(int index)
{
    // The same padding after 2014: 7 gives 201400007.
    return u"2014%1"_s.arg(index, 5, 10, QLatin1Char('0'));
}

QStringList SyntheticLibrary::bookRow(int index)
{
    std::uniform_int_distribution<int> small(0, 3);
    std::uniform_int_distribution<int> pages(80, 900);
    // An ISBN with its check digit, as the imports demand of any barcode
    // that is one.
    const QString isbn = u"978702%1"_s.arg(index % 1000000, 6, 10, QLatin1Char('0'));
    // The index modulo 1,000,000, padded to six digits, makes twelve digits and the check digit
    // the thirteenth, so index 1,000,001 repeats index 1's ISBN.
    return {isbn + isbn13CheckDigit(isbn),
            bookNumber(index),
            u"I24%1"_s.arg(small(m_random)),
            u"文学"_s,
            u"1"_s,
            title(),
            personName(),
            kPublishers[small(m_random)],
            QString::number(pages(m_random)),
            u"32开"_s,
            u"2010.%1"_s.arg(small(m_random) + 1),
            u"1"_s,
            u"%1.5"_s.arg(pages(m_random) / 10),
            kShelves[small(m_random)],
            u"2015年9月1日"_s,
            u"0"_s};
}

bool SyntheticLibrary::addBooks(Database &database, int count)
{
    if (!database.beginTransaction())
        return false;
    // Sixteen placeholders, one per text of bookRow; book i gets number bookNumber(i).
    const QString insert = u"insert into 图书数据 values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s;
    for (int i = 1; i <= count; ++i) {
        if (!database.execute(insert, bookRow(i))) {
            database.rollbackTransaction();
            return false;
        }
    }
    return database.commitTransaction();
}

bool SyntheticLibrary::addReaders(Database &database, int count)
{
    if (!database.beginTransaction())
        return false;
    for (int i = 1; i <= count; ++i) {
        // Class, name, card number, then three zeros.
        if (!database.execute(u"insert into 读者数据 values(?,?,?,?,?,?)"_s,
                              {className(), personName(), cardNumber(i), u"0"_s, u"0"_s, u"0"_s})) {
            database.rollbackTransaction();
            return false;
        }
    }
    return database.commitTransaction();
}

bool SyntheticLibrary::addReportRows(Database &database, int count, int bookCount)
{
    if (!database.beginTransaction())
        return false;
    // Books 1 to bookCount, and at least book 1 even when bookCount is 0.
    std::uniform_int_distribution<int> book(1, std::max(1, bookCount));
    std::uniform_int_distribution<int> year(2014, 2017);
    std::uniform_int_distribution<int> day(0, 360);
    for (int i = 1; i <= count; ++i) {
        const int y = year(m_random);
        // Lending falls on day 0 to 360 after 1 January and the return five days later; 2016 plus
        // 59 days is 29 February.
        const QDate lent = QDate(y, 1, 1).addDays(day(m_random));
        if (!database.execute(u"insert into 借阅报表 values(?,?,?,?,?,?)"_s,
                              {QString::number(y), bookNumber(book(m_random)), title(),
                               className() + u' ' + personName(), dateText(lent),
                               dateText(lent.addDays(5))})) {
            database.rollbackTransaction();
            return false;
        }
    }
    return database.commitTransaction();
}

bool SyntheticLibrary::addLoans(Database &database, int count)
{
    if (!database.beginTransaction())
        return false;
    std::uniform_int_distribution<int> day(1, 31);
    for (int i = 1; i <= count; ++i) {
        const QString book = bookNumber(i);
        const QString card = cardNumber(i);
        const QString title = u"借出的书%1"_s.arg(i);
        const QString lentOn = dateText(QDate(2016, 3, day(m_random)));
        // Three statements per loan; && stops at the first failure, and the reader row updated is
        // the one with card i, lent book i.
        const bool written =
            database.execute(
                u"update 读者数据 set 图书编号串=?,日期编号串=?,书名串=? where 借书证号=?"_s,
                {book + u'|', lentOn + u'|', title + u'|', card})
            && database.execute(u"insert into 借出数据 values(?,?)"_s, {book, card})
            && database.execute(u"insert into 借阅报表 values('2016',?,?,?,?,'')"_s,
                                {book, title, className() + u' ' + personName(), lentOn});
        if (!written) {
            database.rollbackTransaction();
            return false;
        }
    }
    return database.commitTransaction();
}

bool SyntheticLibrary::addBooksWithMarkedTitles(Database &database, int count, int marked,
                                                const QString &word)
{
    // Books 1 to plain go through addBooks; the marked ones take the last indexes, for example
    // 99991 to 100000 for a count of 100,000 with 10 marked.
    const int plain = count - marked;
    if (!addBooks(database, plain) || !database.beginTransaction())
        return false;
    for (int i = plain + 1; i <= count; ++i) {
        QStringList row = bookRow(i);
        // Text 5 is the title, here two random titles around the word.
        row[5] = title() + word + title();
        if (!database.execute(u"insert into 图书数据 values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                              row)) {
            database.rollbackTransaction();
            return false;
        }
    }
    return database.commitTransaction();
}

bool SyntheticLibrary::writeBookWorkbook(const QString &path, int count)
{
    WorkbookLink link;
    if (!writeTemplate(WorkbookTemplate::Books, path) || !link.connect(path))
        return false;
    const QStringList &columns = bookColumns();
    for (int i = 1; i <= count; ++i) {
        const QStringList row = bookRow(i);
        QList<QPair<QString, QString>> named;
        for (qsizetype c = 0; c < columns.size(); ++c)
            named.append({columns[c], row[c]});
        // A failed insert returns at once, without disconnecting.
        if (!link.insertRow(u"Sheet1"_s, named))
            return false;
    }
    return link.disconnect();
}

} // namespace songtao::bench
