#include "records/marcmapping.h"

#include "store/bookstable.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Where a value of the book is found, or written: a tag and a subfield.
struct Place
{
    BookField field;
    const char16_t *tag;
    char16_t code;
};

// Taken from the first of the places that holds the field.
constexpr Place kCnmarcPlaces[] = {
    {BookField::Barcode, u"010", u'a'},    {BookField::Price, u"010", u'd'},
    {BookField::Title, u"200", u'a'},      {BookField::Author, u"200", u'f'},
    {BookField::Publisher, u"210", u'c'},  {BookField::Edition, u"210", u'd'},
    {BookField::Printing, u"205", u'a'},   {BookField::Pages, u"215", u'a'},
    {BookField::Format, u"215", u'd'},     {BookField::ClassNumber, u"690", u'a'},
    {BookField::BookNumber, u"905", u'b'},
};

constexpr Place kMarc21Places[] = {
    {BookField::Barcode, u"020", u'a'},     {BookField::Price, u"020", u'c'},
    {BookField::Title, u"245", u'a'},       {BookField::Author, u"245", u'c'},
    {BookField::Author, u"100", u'a'},      {BookField::Publisher, u"260", u'b'},
    {BookField::Publisher, u"264", u'b'},   {BookField::Edition, u"260", u'c'},
    {BookField::Edition, u"264", u'c'},     {BookField::Printing, u"250", u'a'},
    {BookField::Pages, u"300", u'a'},       {BookField::Format, u"300", u'c'},
    {BookField::ClassNumber, u"084", u'a'}, {BookField::ClassNumber, u"082", u'a'},
    {BookField::BookNumber, u"852", u'p'},
};

// An ISBN subfield often goes on with a qualifier: "9780306406157 (pbk.)".
QString isbnPart(const QString &text)
{
    static const QRegularExpression leading(u"^\\s*([0-9Xx][0-9Xx\\- ]*)"_s);
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : text.trimmed();
}

// UNIMARC 100$a, the general processing data, in its 36 fixed positions:
// the date entered, the publication date's type and year (from 版期, "u"
// with blanks when it holds no year), no audience, not a government
// publication, not modified, catalogued in Chinese without transliteration,
// the character sets (ISO 10646 for UTF-8, ISO 646 and GB 2312/GB 18030
// otherwise) and the title's script (Han, or Latin when it has no Han).
QString generalProcessingData(const QDate &entered, const QString &edition, const QString &title,
                              MarcEncoding encoding)
{
    static const QRegularExpression year(u"(?<![0-9])[12][0-9]{3}(?![0-9])"_s);
    const QRegularExpressionMatch published = year.match(edition);
    static const QRegularExpression han(u"\\p{Han}"_s);
    QString data = entered.toString(u"yyyyMMdd"_s);
    data += published.hasMatch() ? u"d"_s + published.captured() + u"    "_s : u"u        "_s;
    data += u"   "_s; // 17-19: audience
    data += u"y0chiy"_s; // 20-25
    data += encoding == MarcEncoding::Gb18030 ? u"0120"_s : u"50  "_s;
    data += u"    "_s; // 30-33: no additional sets
    data += han.match(title).hasMatch() ? u"ea"_s : u"ba"_s;
    return data;
}

} // namespace

MarcFormat marcFormatOf(const MarcRecord &record)
{
    if (record.hasField(u"245"_s))
        return MarcFormat::Marc21;
    if (record.hasField(u"200"_s))
        return MarcFormat::Cnmarc;
    if (record.hasField(u"010"_s))
        return MarcFormat::Cnmarc;
    if (record.hasField(u"020"_s))
        return MarcFormat::Marc21;
    return MarcFormat::Unknown;
}

QString withoutIsbdPunctuation(const QString &text)
{
    QString value = text.trimmed();
    for (const QString &end : {u" /"_s, u" :"_s, u" ;"_s}) {
        if (value.endsWith(end)) {
            value.chop(end.size());
            return value.trimmed();
        }
    }
    if (value.endsWith(u',') || value.endsWith(u'.'))
        value.chop(1);
    return value.trimmed();
}

QString numberIn(const QString &text)
{
    static const QRegularExpression number(u"[0-9]+(\\.[0-9]+)?"_s);
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0) : text;
}

QStringList bookValuesFromMarc(const MarcRecord &record, MarcFormat format)
{
    QStringList values(kBookFieldCount);
    const auto fill = [&](const auto &places) {
        for (const Place &place : places) {
            QString &value = values[fieldIndex(place.field)];
            if (value.isEmpty())
                value = withoutIsbdPunctuation(
                    record.subfield(QString::fromUtf16(place.tag), QChar(place.code)));
        }
    };
    if (format == MarcFormat::Cnmarc)
        fill(kCnmarcPlaces);
    else if (format == MarcFormat::Marc21)
        fill(kMarc21Places);
    else
        return values;
    if (format == MarcFormat::Marc21) {
        // The title's remainder belongs to the title.
        const QString remainder = withoutIsbdPunctuation(record.subfield(u"245"_s, u'b'));
        QString &title = values[fieldIndex(BookField::Title)];
        if (!remainder.isEmpty())
            title = title.isEmpty() ? remainder : title + u" : "_s + remainder;
    }
    QString &barcode = values[fieldIndex(BookField::Barcode)];
    barcode = isbnPart(barcode);
    QString &price = values[fieldIndex(BookField::Price)];
    price = numberIn(price);
    QString &pages = values[fieldIndex(BookField::Pages)];
    pages = numberIn(pages);
    return values;
}

MarcRecord marcFromBookValues(const QStringList &values, MarcFormat format, const QDate &entered,
                              MarcEncoding encoding)
{
    MarcRecord record;
    const bool cnmarc = format != MarcFormat::Marc21;
    // Lengths and the base address are YAZ's to write; 09 is set by the
    // writer. MARC 21's 18 "c": ISBD punctuation left out, as we store none.
    record.leader = cnmarc ? u"00000nam0 2200000   450 "_s : u"00000nam a2200000 c 4500"_s;
    const QString number = values.value(fieldIndex(BookField::BookNumber));
    if (!number.isEmpty())
        record.fields.append({u"001"_s, {}, number, {}});
    QString price = values.value(fieldIndex(BookField::Price));
    static const QRegularExpression plainNumber(u"^[0-9]+(\\.[0-9]+)?$"_s);
    if (cnmarc && plainNumber.match(price).hasMatch())
        price = u"CNY"_s + price;
    const auto &places = cnmarc ? std::begin(kCnmarcPlaces) : std::begin(kMarc21Places);
    const auto &end = cnmarc ? std::end(kCnmarcPlaces) : std::end(kMarc21Places);
    // Each value once, at the first place it is read from; the tags in
    // ascending order, as readers expect.
    QList<MarcField> fields;
    QList<BookField> written;
    for (auto place = places; place != end; ++place) {
        if (written.contains(place->field))
            continue;
        written << place->field;
        const QString value =
            place->field == BookField::Price ? price : values.value(fieldIndex(place->field));
        if (value.isEmpty())
            continue;
        const QString tag = QString::fromUtf16(place->tag);
        auto field = std::find_if(fields.begin(), fields.end(),
                                  [&tag](const MarcField &f) { return f.tag == tag; });
        if (field == fields.end()) {
            // A title with its own added entry (245) or significant (200).
            const QString indicators = tag == u"200"_s ? u"1 "_s
                : tag == u"245"_s                      ? u"10"_s
                                                       : u"  "_s;
            fields.append({tag, indicators, {}, {}});
            field = fields.end() - 1;
        }
        field->subfields.append({QChar(place->code), value});
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const MarcField &a, const MarcField &b) { return a.tag < b.tag; });
    for (MarcField &field : fields)
        std::stable_sort(
            field.subfields.begin(), field.subfields.end(),
            [](const MarcSubfield &a, const MarcSubfield &b) { return a.code < b.code; });
    if (cnmarc && entered.isValid()) {
        const QString data =
            generalProcessingData(entered, values.value(fieldIndex(BookField::Edition)),
                                  values.value(fieldIndex(BookField::Title)), encoding);
        const auto after = std::find_if(fields.begin(), fields.end(),
                                        [](const MarcField &f) { return f.tag > u"100"_s; });
        fields.insert(after, {u"100"_s, u"  "_s, {}, {{u'a', data}}});
    }
    record.fields << fields;
    return record;
}

} // namespace songtao
