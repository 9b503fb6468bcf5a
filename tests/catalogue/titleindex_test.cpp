#include "catalogue/booksearch.h"
#include "catalogue/titleindex.h"
#include "circulation/circulation.h"
#include "maintenance/backups.h"
#include "maintenance/clearing.h"
#include "store/bookstable.h"
#include "store/lenttable.h"
#include "support/transferfixture.h"
#include "transfer/bookimport.h"

#include <QFile>

#include <random>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// What the statement itself finds: book numbers in table order.
QStringList scanned(Database &database, const QString &pattern)
{
    QStringList found;
    std::optional<TableRows> rows = BooksTable(database).withTitleLike(pattern);
    while (rows && rows->next())
        found << rows->value(fieldIndex(BookField::BookNumber));
    return found;
}

QStringList indexed(const TitleIndex &index, const std::vector<int> &positions)
{
    QStringList found;
    for (int position : positions)
        found << index.book(position).bookNumber;
    return found;
}

class TitleIndexTest : public test::LibraryFixture
{ };

// Titles chosen where bytes and characters part: GBK second bytes that read
// as ASCII letters (丄 is 81 41, "A"), two characters whose middle bytes form
// a third (一一 holds the bytes of 灰), a NULL title, an empty one, letters of
// both cases and the wildcards themselves.
TEST_F(TitleIndexTest, FindsWhatTheStatementFindsInTheSameOrder)
{
    const QStringList titles = {u"红楼梦"_s,     u"丄丅"_s,     u"一一"_s,  u"灰"_s, u"Abc书"_s,
                                u"aBC"_s,        u"100%纯棉"_s, u"10_年"_s, u""_s,   u"東坡詞選"_s,
                                u"红楼梦新证"_s, u"x丄a"_s,     u"𠀀字"_s};
    for (int i = 0; i < titles.size(); ++i)
        addBook(u"B%1"_s.arg(i), titles[i]);
    ASSERT_TRUE(database.execute(
        u"insert into 图书数据(图书编号, 书名) values('NULL', NULL)"_s)); // no title at all

    std::shared_ptr<const TitleIndex> index = TitleIndex::read(database);
    ASSERT_TRUE(index);
    // The first search walks every title; the later ones look only at the
    // titles the grams name. Each text is asked in both ways.
    ASSERT_EQ(index->matchTitle(u"xyz"_s).size(), 0U);
    const QStringList texts = {u"红楼"_s, u"A"_s,     u"a"_s,  u"b"_s,    u"灰"_s,  u"一"_s,
                               u"abc"_s,  u"ABC书"_s, u"%"_s,  u"_"_s,    u"%纯"_s, u"10_"_s,
                               u"1_0"_s,  u"丄"_s,    u"丅"_s, u"丄丅"_s, u"楼_"_s, u"梦%证"_s,
                               u"𠀀"_s,   u"_字"_s,   u"xa"_s, u"x_a"_s,  u"東坡"_s};
    for (const QString &text : texts) {
        const QString pattern = u'%' + text + u'%';
        const QStringList expected = scanned(database, pattern);
        EXPECT_EQ(indexed(*index, index->matchTitle(text)), expected) << text.toStdString();
        // A fresh index of the same books walks all titles at its first search.
        const std::shared_ptr<const TitleIndex> walking = TitleIndex::read(database);
        EXPECT_EQ(indexed(*walking, walking->matchTitle(text)), expected) << text.toStdString();
    }
    // Whole patterns as well, anchored at either end.
    for (const QString &pattern : {u"红%"_s, u"%证"_s, u"_"_s, u"%"_s, u"灰"_s, u"a%"_s}) {
        EXPECT_EQ(indexed(*index, index->matchPattern(pattern)), scanned(database, pattern))
            << pattern.toStdString();
    }
    EXPECT_EQ(indexed(*index, index->matchTitle(u"灰"_s)), QStringList{u"B3"_s});
    EXPECT_EQ(indexed(*index, index->matchTitle(u"a"_s)).size(), 3); // not 丄's second byte
}

// Many titles made of a few awkward characters (a second byte that reads as
// "A", two characters whose middle bytes form a third, a four-byte one,
// letters of both cases): every text cut from them or made up of them finds
// through the grams what the statement finds.
TEST_F(TitleIndexTest, GramsFindWhatTheStatementFinds)
{
    const QString alphabet = u"丄丅一灰Aa1𠀀红楼梦"_s;
    const QList<QString> characters = [&] {
        QList<QString> split;
        for (qsizetype i = 0; i < alphabet.size(); ++i) {
            const qsizetype length = alphabet[i].isHighSurrogate() ? 2 : 1;
            split.append(alphabet.mid(i, length));
            i += length - 1;
        }
        return split;
    }();
    std::mt19937 random(20261214);
    const auto made = [&](int longest) {
        QString text;
        for (int n = 1 + int(random() % unsigned(longest)); n > 0; --n)
            text += characters[qsizetype(random() % unsigned(characters.size()))];
        return text;
    };
    for (int i = 0; i < 300; ++i)
        addBook(u"G%1"_s.arg(i), made(8));
    std::shared_ptr<const TitleIndex> index = TitleIndex::read(database);
    ASSERT_TRUE(index);
    index->matchTitle(u"红"_s); // the grams are made from the second search on
    for (int i = 0; i < 150; ++i) {
        const QString text = made(3);
        EXPECT_EQ(indexed(*index, index->matchTitle(text)), scanned(database, u'%' + text + u'%'))
            << text.toStdString();
    }
}

// A random run of the writes the librarian makes: after each, the title
// search through the index lists what a plain scan lists, with each book's
// state as the lent-out table has it.
TEST_F(TitleIndexTest, ChineseOptionsWidenTheSearchAndOffKeepsTheRule)
{
    const QStringList titles = {u"東坡詞選"_s,   u"东坡诗选"_s,  u"红楼梦"_s,  u"紅樓夢"_s,
                                u"中国银行史"_s, u"Harry波特"_s, u"100%纯棉"_s};
    for (int i = 0; i < titles.size(); ++i)
        addBook(u"B%1"_s.arg(i), titles[i]);
    ASSERT_TRUE(database.execute(u"insert into 图书数据(图书编号, 书名) values('N', NULL)"_s));
    std::shared_ptr<const TitleIndex> index = TitleIndex::read(database);
    ASSERT_TRUE(index);

    const TitleOptions off;
    const TitleOptions scripts{true, false};
    const TitleOptions initials{false, true};
    const TitleOptions both{true, true};
    const struct
    {
        QString text;
        TitleOptions options;
        QStringList found;
    } cases[] = {
        {u"东坡"_s, off, {u"B1"_s}},
        {u"东坡"_s, scripts, {u"B0"_s, u"B1"_s}},
        {u"東坡"_s, scripts, {u"B0"_s, u"B1"_s}},
        {u"坡_选"_s, scripts, {u"B0"_s, u"B1"_s}}, // wildcards keep their meaning
        {u"红楼梦"_s, scripts, {u"B2"_s, u"B3"_s}},
        {u"hlm"_s, off, {}},
        {u"hlm"_s, initials, {u"B2"_s, u"B3"_s}}, // traditional characters have readings too
        {u"红lm"_s, initials, {u"B2"_s}},
        {u"yh"_s, initials, {u"B4"_s}},
        {u"harry"_s, initials, {u"B5"_s}},
        {u"%纯"_s, initials, {u"B6"_s}}, // what the text finds as it is, still found
        {u"紅lm"_s, both, {u"B3"_s}},
        {u"dpsx"_s, both, {u"B1"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(indexed(*index, index->matchTitle(c.text, c.options)), c.found)
            << c.text.toStdString() << " " << c.options.acrossScripts << c.options.initials;
}

class IndexConsistencyTest : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        for (int i = 1; i <= 6; ++i)
            addReader(u"初一(%1)班"_s.arg(i), u"学生%1"_s.arg(i), u"C%1"_s.arg(i));
    }

    QString randomTitle()
    {
        static const QStringList pieces = {u"红"_s, u"楼"_s, u"梦"_s, u"一"_s, u"灰"_s,
                                           u"丄"_s, u"a"_s,  u"B"_s,  u"%"_s,  u"西游"_s};
        QString title;
        const int length = int(random() % 4) + 1;
        for (int i = 0; i < length; ++i)
            title += pieces[qsizetype(random() % pieces.size())];
        return title;
    }

    void import()
    {
        QList<QStringList> rows;
        const int count = int(random() % 5) + 1;
        for (int i = 0; i < count; ++i)
            rows.append({u"N%1"_s.arg(++m_nextBook), randomTitle()});
        const QString path = folder.path() + u"/books.xls"_s;
        test::writeWorkbook(path, u"Sheet1"_s, {u"图书编号"_s, u"书名"_s}, rows);
        clock.advanceSeconds(1);
        test::RecordingStatus status;
        EXPECT_EQ(importBooks(session, dialogs, clock, path, status).imported, count);
    }

    void lend()
    {
        if (m_nextBook == 0)
            return;
        const QString card = u"C%1"_s.arg(random() % 6 + 1);
        const QString book = u"N%1"_s.arg(random() % unsigned(m_nextBook) + 1);
        KeptCirculationView view;
        Circulation(database, dialogs, clock, view).lend(card, book);
        dialogs.clear();
    }

    void giveBack()
    {
        KeptCirculationView view;
        Circulation circulation(database, dialogs, clock, view);
        const QString card = u"C%1"_s.arg(random() % 6 + 1);
        circulation.showReaderLoans(card);
        if (!view.rows.isEmpty())
            circulation.returnSelected(card, int(random() % unsigned(view.rows.size())));
        dialogs.clear();
    }

    void clearBooks()
    {
        dialogs.answerConfirmations({true});
        clock.advanceSeconds(1);
        EXPECT_TRUE(clearTable(ClearTarget::Books, session, dialogs, clock));
        dialogs.clear();
    }

    // A backup made now, restored later over the file and opened again.
    void backupOrRestore()
    {
        if (m_backup.isEmpty() || random() % 2 == 0) {
            clock.advanceSeconds(1);
            m_backup = makeBackup(session, clock);
            EXPECT_FALSE(m_backup.isEmpty());
            return;
        }
        session.close();
        QFile::remove(session.databasePath());
        ASSERT_TRUE(QFile::copy(m_backup, session.databasePath()));
        ASSERT_TRUE(session.openLibrary().isEmpty());
    }

    void expectIndexAgrees(BookSearch &search, const QString &step)
    {
        const std::optional<QHash<QString, QString>> out = LentTable(database).booksOut();
        ASSERT_TRUE(out);
        for (const QString &text : {u"红"_s, u"a"_s, u"灰"_s, u"楼梦"_s, u"%"_s, u"_"_s}) {
            const std::optional<TitleHits> hits = search.titleSearch(text);
            ASSERT_TRUE(hits) << step.toStdString();
            QStringList numbers;
            for (int i = 0; i < hits->size(); ++i) {
                const BookListRow row = hits->row(i);
                numbers << row.bookNumber;
                const QString card = out->value(row.bookNumber);
                // Card C<n> belongs to 学生<n>: the holder's name stands beside the card.
                EXPECT_EQ(row.state,
                          card.isEmpty() ? u"在架"_s
                                         : QString(u"借出 "_s + card + u" 学生"_s + card.mid(1)))
                    << step.toStdString() << " " << row.bookNumber.toStdString();
                EXPECT_EQ(row.dueDate.isEmpty(), card.isEmpty()) << step.toStdString();
            }
            EXPECT_EQ(numbers, scanned(database, u'%' + text + u'%'))
                << step.toStdString() << " " << text.toStdString();
        }
    }

    std::mt19937 random{20160321};
    int m_nextBook = 0;
    QString m_backup;
};

TEST_F(IndexConsistencyTest, StaysRightAfterEveryWrite)
{
    BookSearch search(database, clock, dialogs);
    expectIndexAgrees(search, u"empty"_s);
    for (int step = 0; step < 60; ++step) {
        const unsigned which = random() % 10;
        QString name;
        if (which < 3) {
            import();
            name = u"import"_s;
        } else if (which < 6) {
            lend();
            name = u"lend"_s;
        } else if (which < 8) {
            giveBack();
            name = u"return"_s;
        } else if (which < 9) {
            clearBooks();
            name = u"clear"_s;
        } else {
            backupOrRestore();
            name = u"backup or restore"_s;
        }
        expectIndexAgrees(search, u"step %1 (%2)"_s.arg(step).arg(name));
    }
}

} // namespace
