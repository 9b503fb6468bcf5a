// MARC files through YAZ: the fixtures (made by yaz-marcdump from the text
// beside them) read and mapped as a table, written back and read again, and
// damaged files refused whole.
#include "records/marcfile.h"
#include "records/marcmapping.h"
#include "store/bookstable.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace songtao;

namespace {

// Reads a fixture from the directory the build passes in as RECORDS_DATA_DIR. A failed open is
// recorded as a failure naming the file, and readAll on the unopened file returns an empty array,
// so that case goes on to fail further down.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(RECORDS_DATA_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

using Values = QList<std::pair<BookField, QString>>;

// Builds a full book row of kBookFieldCount empty strings and fills in only the fields given.
// Every comparison against it therefore also checks that all other fields stay empty.
QStringList bookOf(const Values &given)
{
    QStringList values(kBookFieldCount);
    for (const auto &[field, value] : given)
        values[fieldIndex(field)] = value;
    return values;
}

// The first record of each CNMARC fixture. Barcode keeps the ISBN hyphenated, as the record prints
// it, and BookNumber comes from the record itself.
const Values kNorwegianWood = {
    {BookField::Barcode, u"978-7-5327-4862-4"_s},
    {BookField::Price, u"59.70"_s},
    {BookField::Title, u"挪威的森林"_s},
    {BookField::Author, u"村上春树著"_s},
    {BookField::Publisher, u"上海译文出版社"_s},
    {BookField::Edition, u"2019.6"_s},
    {BookField::Printing, u"第2版"_s},
    {BookField::Pages, u"380"_s},
    {BookField::Format, u"21cm"_s},
    {BookField::ClassNumber, u"I313.45"_s},
    {BookField::BookNumber, u"A00100"_s},
};
// ISBD punctuation at the ends of its subfields, and no 905.
const Values kRedChamber = {
    {BookField::Barcode, u"7-02-000220-X"_s},
    {BookField::Price, u"12.50"_s},
    {BookField::Title, u"红楼梦"_s},
    {BookField::Author, u"曹雪芹著"_s},
    {BookField::Publisher, u"人民文学出版社"_s},
    {BookField::Edition, u"1982"_s},
    {BookField::Pages, u"1606"_s},
    {BookField::Format, u"20cm"_s},
    {BookField::ClassNumber, u"I242.47"_s},
};

// Each case gives the encoding passed to readMarc and the one it must report. With Detect, the
// reader has to settle on UTF-8 or GB18030 from the bytes alone. The GB18030 file read with its
// encoding given must produce the same books as when it is detected.
TEST(MarcFile, FixturesAreReadAndMappedAsATable)
{
    const struct
    {
        const char *file;
        MarcEncoding given;
        MarcEncoding read;
        bool xml;
        MarcFormat format;
        QList<Values> books;
    } cases[] = {
        {"cnmarc.mrc",
         MarcEncoding::Detect,
         MarcEncoding::Utf8,
         false,
         MarcFormat::Cnmarc,
         {kNorwegianWood, kRedChamber}},
        {"cnmarc-gb18030.mrc",
         MarcEncoding::Detect,
         MarcEncoding::Gb18030,
         false,
         MarcFormat::Cnmarc,
         {kNorwegianWood, kRedChamber}},
        {"cnmarc-gb18030.mrc",
         MarcEncoding::Gb18030,
         MarcEncoding::Gb18030,
         false,
         MarcFormat::Cnmarc,
         {kNorwegianWood, kRedChamber}},
        {"cnmarc.xml",
         MarcEncoding::Detect,
         MarcEncoding::Utf8,
         true,
         MarcFormat::Cnmarc,
         {kNorwegianWood, kRedChamber}},
        {"marc21.mrc",
         MarcEncoding::Detect,
         MarcEncoding::Utf8,
         false,
         MarcFormat::Marc21,
         {{{BookField::Barcode, u"9780306406157"_s},
           {BookField::Price, u"25.00"_s},
           {BookField::Title, u"Relativity : the special and general theory"_s},
           {BookField::Author, u"Albert Einstein"_s},
           {BookField::Publisher, u"Crown"_s},
           {BookField::Edition, u"1961"_s},
           {BookField::Printing, u"2nd ed"_s},
           {BookField::Pages, u"188"_s},
           {BookField::Format, u"21 cm"_s},
           {BookField::ClassNumber, u"530.11"_s},
           {BookField::BookNumber, u"B00200"_s}},
          // 100$a for want of 245$c, 264 for want of 260, 084 before 082.
          {{BookField::Barcode, u"0-306-40615-2"_s},
           {BookField::Title, u"Six easy pieces"_s},
           {BookField::Author, u"Feynman, Richard P"_s},
           {BookField::Publisher, u"Addison-Wesley"_s},
           {BookField::Edition, u"1995"_s},
           {BookField::Pages, u"146"_s},
           {BookField::ClassNumber, u"O4-49"_s}}}},
    };
    // SCOPED_TRACE labels every failure with the fixture's file name, so a failure shows which
    // case it came from.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const MarcReading reading = readMarc(fixture(c.file), c.given);
        ASSERT_EQ(reading.refusal, QString());
        EXPECT_EQ(reading.encoding, c.read);
        EXPECT_EQ(reading.isXml, c.xml);
        // The count is asserted, not just expected, because the loop below indexes c.books and
        // reading.records together.
        ASSERT_EQ(reading.records.size(), c.books.size());
        for (qsizetype i = 0; i < c.books.size(); ++i) {
            // The format is taken from the record itself, and the expected format is then passed
            // to the mapping. A wrong guess here fails on its own, apart from the mapping.
            EXPECT_EQ(marcFormatOf(reading.records.at(i)), c.format);
            EXPECT_EQ(bookValuesFromMarc(reading.records.at(i), c.format), bookOf(c.books.at(i)))
                << i;
        }
    }
}

// withoutIsbdPunctuation drops one trailing ISBD mark with its space and trims blanks, so 'xii,
// 188 p. ;' becomes 'xii, 188 p.'. A slash inside text stays. numberIn returns the first run of
// digits with its decimal part, so 'CNY59.70' gives 59.70 and '380页' gives 380. It returns the
// text unchanged when there are no digits, as for 'Title /'.
TEST(MarcFile, IsbdPunctuationAndNumbersAsATable)
{
    const struct
    {
        QString text, withoutPunctuation, number;
    } cases[] = {
        {u"Title /"_s, u"Title"_s, u"Title /"_s},
        {u"New York :"_s, u"New York"_s, u"New York :"_s},
        {u"xii, 188 p. ;"_s, u"xii, 188 p."_s, u"188"_s},
        {u"Crown,"_s, u"Crown"_s, u"Crown,"_s},
        {u"1961."_s, u"1961"_s, u"1961"_s},
        {u"CNY59.70"_s, u"CNY59.70"_s, u"59.70"_s},
        {u"380页"_s, u"380页"_s, u"380"_s},
        {u" 红楼梦 "_s, u"红楼梦"_s, u" 红楼梦 "_s},
        {u"a/b"_s, u"a/b"_s, u"a/b"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(withoutIsbdPunctuation(c.text), c.withoutPunctuation) << c.text.toStdString();
        EXPECT_EQ(numberIn(c.text), c.number) << c.text.toStdString();
    }
}

// Covers all eight combinations of format, encoding and form. Each write is read back with Detect,
// so the reader must recognise the encoding, the format and XML from the bytes alone.
TEST(MarcFile, BooksWrittenAreReadBackInBothFormatsEncodingsAndForms)
{
    const QStringList book = bookOf(kNorwegianWood);
    for (const MarcFormat format : {MarcFormat::Cnmarc, MarcFormat::Marc21}) {
        for (const MarcEncoding encoding : {MarcEncoding::Utf8, MarcEncoding::Gb18030}) {
            for (const bool xml : {false, true}) {
                // The trace packs format, encoding and form into hundreds, tens and units, so a
                // failure names its combination.
                SCOPED_TRACE(int(format) * 100 + int(encoding) * 10 + int(xml));
                // The write returns no value when it fails, which the assertion below turns into a
                // failure for this combination.
                const std::optional<QByteArray> bytes =
                    writeMarc({marcFromBookValues(book, format)}, xml, encoding);
                ASSERT_TRUE(bytes);
                const MarcReading reading = readMarc(*bytes, MarcEncoding::Detect);
                ASSERT_EQ(reading.refusal, QString());
                ASSERT_EQ(reading.records.size(), 1);
                EXPECT_EQ(marcFormatOf(reading.records.at(0)), format);
                EXPECT_EQ(bookValuesFromMarc(reading.records.at(0), format), book);
                // Leader/09 tells Unicode, whatever YAZ writes there itself
                // (and YAZ's own reading, through MARCXML, always says "a").
                const char unicode = encoding == MarcEncoding::Utf8 ? 'a' : ' ';
                // In ISO 2709 the leader opens the file. In MARCXML its text starts right after
                // the eight characters of '<leader>', so a missing element gives -1 + 8 = 7, which
                // the next assertion catches.
                const qsizetype leader = xml ? bytes->indexOf("<leader>") + 8 : 0;
                ASSERT_TRUE(!xml || leader >= 8);
                // Position 9 of the leader is its tenth character: 'a' for the UTF-8 writes and a
                // blank for GB18030.
                EXPECT_EQ(bytes->at(leader + 9), unicode) << bytes->toStdString();
            }
        }
    }
}

// Field 100 is added only for CNMARC and only when an entry date is passed. MARC 21, and CNMARC
// without a date, give no 100.
TEST(MarcMapping, CnmarcRecordsEnteredOnADateCarryGeneralProcessingData)
{
    const QDate entered(2026, 12, 13);
    const QStringList book = bookOf(kNorwegianWood);
    // Returns 'none' when field 100 is missing, so a missing field is told apart from an empty $a.
    const auto field100 = [](const MarcRecord &record) {
        return record.hasField(u"100"_s) ? record.subfield(u"100"_s, u'a') : u"none"_s;
    };
    // The publication year from 版期, the character set as written; the
    // field in its place among the tags.
    const MarcRecord utf8 = marcFromBookValues(book, MarcFormat::Cnmarc, entered);
    // The expected $a is 36 characters long. It opens with the entry date as eight digits, then
    // 'd' and the year taken from the Edition value, with position 26 onward giving '50' and
    // blanks for UTF-8.
    EXPECT_EQ(field100(utf8), u"20261213d2019       y0chiy50      ea"_s);
    QStringList tags;
    for (const MarcField &field : utf8.fields)
        tags << field.tag;
    // Tags must come out in ascending order, so field 100 sits in its place instead of being
    // appended last.
    QStringList sorted = tags;
    sorted.sort();
    EXPECT_EQ(tags, sorted);
    // Positions 26 to 29 of $a hold the character set. A GB18030 write puts 0120 there, where the
    // UTF-8 write has '50' and two blanks.
    EXPECT_EQ(field100(marcFromBookValues(book, MarcFormat::Cnmarc, entered, MarcEncoding::Gb18030))
                  .sliced(26, 4),
              u"0120"_s);
    EXPECT_EQ(field100(marcFromBookValues(book, MarcFormat::Marc21, entered)), u"none"_s);
    EXPECT_EQ(field100(marcFromBookValues(book, MarcFormat::Cnmarc)), u"none"_s);
    // Read back through YAZ, 100 leaves the book's values as they were.
    const std::optional<QByteArray> bytes = writeMarc({utf8}, false, MarcEncoding::Utf8);
    ASSERT_TRUE(bytes);
    const MarcReading reading = readMarc(*bytes, MarcEncoding::Detect);
    ASSERT_EQ(reading.records.size(), 1);
    EXPECT_EQ(field100(reading.records.at(0)), field100(utf8));
    EXPECT_EQ(bookValuesFromMarc(reading.records.at(0), MarcFormat::Cnmarc), book);
}

// Each damaged input must be refused whole. The refusal starts with the expected text naming the
// record, and no records are returned, even when earlier records were good.
TEST(MarcFile, DamagedFilesAreRefusedWholeWithTheRecordNamed)
{
    const QByteArray good = fixture("cnmarc.mrc");
    // The first record ends at the first 0x1d terminator, so first is the offset where the second
    // record begins. Asserting that it is above 24 makes sure a whole leader lies before it.
    const qsizetype first = good.indexOf('\x1d') + 1;
    ASSERT_GT(first, 24);
    QByteArray wrongDirectory = good;
    // Offset 24 from a record's start is its first directory entry, and 3 more skips the tag to
    // reach the four-digit field length. Setting that length to 9999 makes the field run past the
    // record's end.
    wrongDirectory.replace(first + 24 + 3, 4, "9999"); // the second record's first entry
    QByteArray wrongLength = good;
    // The first five leader bytes give the record length, and 99 is shorter than the first record.
    wrongLength.replace(0, 5, "00099");
    // A leader, one field terminator and one record terminator: 24 + 1 + 1 = 26 bytes, matching
    // the length it states, with no fields.
    const QByteArray emptyRecord = "00026nam  2200025   4500\x1e\x1d";
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString refusal;
    } cases[] = {
        {"truncated last record", good.left(good.size() - 40), u"第 2 条记录已损坏"_s},
        {"truncated leader", good.left(first + 10), u"第 2 条记录已损坏"_s},
        {"directory past the end", wrongDirectory, u"第 2 条记录已损坏"_s},
        {"record length too short", wrongLength, u"第 1 条记录已损坏"_s},
        {"no number in the leader", "xxxxx" + good.mid(5), u"第 1 条记录已损坏"_s},
        // YAZ would read past the end of the shorter subfields.
        {"an identifier length past 2", good.left(11) + '9' + good.mid(12), u"第 1 条记录已损坏"_s},
        {"MARCXML with an identifier length past 2",
         "<collection><record><leader>00000nam0 2900000   450 </leader>"
         "<datafield tag=\"200\" ind1=\" \" ind2=\" \"><subfield code=\"a\">x</subfield>"
         "</datafield></record></collection>",
         u"第 1 条记录已损坏"_s},
        {"empty file", {}, u"文件中没有 MARC 记录"_s},
        {"only line ends", "\r\n\r\n", u"文件中没有 MARC 记录"_s},
        {"a million empty records", emptyRecord.repeated(1'000'000), u"第 1 条记录是空记录"_s},
        {"good, then empty", good + emptyRecord, u"第 3 条记录是空记录"_s},
        {"broken XML", fixture("cnmarc.xml").left(900), u"不是 MARCXML 文件"_s},
        {"other XML", "<html><body/></html>", u"不是 MARCXML 文件"_s},
        {"XML fetching an entity",
         "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<collection><record><leader>00000nam  2200000   450 </leader>"
         "<datafield tag=\"200\" ind1=\" \" ind2=\" \"><subfield code=\"a\">&x;</subfield>"
         "</datafield></record></collection>",
         {}},
    };
    // The million empty records and the good-then-empty case show that the refusal names the first
    // empty record: record 1 in one, record 3 after the two good ones in the other.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MarcReading reading = readMarc(c.bytes, MarcEncoding::Detect);
        if (c.refusal.isEmpty()) {
            // Read, but the entity is not fetched: the title is no file's text.
            ASSERT_EQ(reading.records.size(), 1);
            EXPECT_FALSE(reading.records.at(0).subfield(u"200"_s, u'a').contains(u"root"_s));
            continue;
        }
        // In the MARCXML case with an identifier length past 2, leader position 11 is also '9', so
        // ISO 2709 and MARCXML are held to the same rule.
        EXPECT_TRUE(reading.refusal.startsWith(c.refusal)) << reading.refusal.toStdString();
        EXPECT_TRUE(reading.records.isEmpty());
    }
}

TEST(MarcFile, OddTextsAndShapesAreReadAsMarcXmlCarriesThem)
{
    // The texts of a record read as an XML reader has always given them
    // (control characters left out, a carriage return read as a line end,
    // no U+FFFE), and shapes that YAZ's line form leaves unclear read whole.
    const auto field = [](const char16_t *tag, QChar code, const QString &value) {
        // Builds a data field with two blank indicators, no control-field data and one subfield.
        return MarcField{QString::fromUtf16(tag), u"  "_s, {}, {{code, value}}};
    };
    const MarcField title = field(u"200", u'a', u"书名"_s);
    // An empty read list means the write must still succeed, but reading must refuse record 1.
    const struct
    {
        const char *name;
        QList<MarcField> written;
        QList<MarcField> read; // empty: refused
    } cases[] = {
        {"control characters and carriage returns",
         {title, field(u"010", u'd', u"CNY\u0001 59\r\n.70\r1"_s)},
         {title, field(u"010", u'd', u"CNY 59\n.70\n1"_s)}},
        {"a control field's control characters",
         {{u"001"_s, {}, u"\u0002123"_s, {}}, title},
         {{u"001"_s, {}, u"123"_s, {}}, title}},
        {"a byte order mark opening a value",
         {field(u"200", u'a', u"\uFEFF书名"_s)},
         {field(u"200", u'a', u"\uFEFF书名"_s)}},
        {"a character XML forbids", {title, field(u"210", u'c', u"出版\uFFFE社"_s)}, {}},
        {"a tag with a blank",
         {field(u"2 0", u'a', u"x"_s), title},
         {field(u"2 0", u'a', u"x"_s), title}},
        {"a blank subfield code",
         {title, field(u"215", u' ', u"380页"_s)},
         {title, field(u"215", u' ', u"380页"_s)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is written as ISO 2709 in UTF-8 and read back with UTF-8 given, so only the
        // reader's handling of the odd texts decides the outcome.
        const std::optional<QByteArray> bytes =
            writeMarc({{u"00000nam0 2200000   450 "_s, c.written}}, false, MarcEncoding::Utf8);
        ASSERT_TRUE(bytes);
        const MarcReading reading = readMarc(*bytes, MarcEncoding::Utf8);
        if (c.read.isEmpty()) {
            EXPECT_TRUE(reading.refusal.startsWith(u"第 1 条记录已损坏"_s))
                << reading.refusal.toStdString();
            continue;
        }
        ASSERT_EQ(reading.records.size(), 1) << reading.refusal.toStdString();
        // The whole field list is compared. This checks tags, indicators, codes and values
        // together, including a tag containing a blank and a blank subfield code kept as written.
        EXPECT_EQ(reading.records.at(0).fields, c.read);
    }
    // GB18030 bytes read as UTF-8 are no UTF-8: refused, not read as
    // replacement characters.
    EXPECT_TRUE(readMarc(fixture("cnmarc-gb18030.mrc"), MarcEncoding::Utf8)
                    .refusal.startsWith(u"第 1 条记录已损坏"_s));
}

// The file holds a single subfield of two million bytes. That is far beyond the 9,999 bytes an ISO
// 2709 field can carry, yet the subfield must come back at full size.
TEST(MarcFile, HugeFieldsOfMarcXmlAreRead)
{
    // MARCXML has no length limit of its own: a field of megabytes is read
    // (within the file's own bound), and the import lists the record as too
    // long for any column.
    const auto withTitle = [](qsizetype length) -> QByteArray {
        return "<collection><record><leader>00000nam0 2200000   450 </leader>"
               "<datafield tag=\"200\" ind1=\"1\" ind2=\" \"><subfield code=\"a\">"
            + QByteArray(length, 'x') + "</subfield></datafield></record></collection>";
    };
    const MarcReading big = readMarc(withTitle(2'000'000), MarcEncoding::Detect);
    ASSERT_EQ(big.records.size(), 1);
    EXPECT_EQ(big.records.at(0).subfield(u"200"_s, u'a').size(), 2'000'000);
}

} // namespace
