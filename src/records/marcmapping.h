#pragma once

#include "records/marcfile.h"
#include "records/marcrecord.h"

#include <QDate>

#include <QString>
#include <QStringList>

namespace songtao {

enum class MarcFormat { Unknown, Cnmarc, Marc21 };

// Told from the record's own fields: a title in 200 (and none in 245) is
// CNMARC/UNIMARC, one in 245 is MARC 21; without either, an ISBN in 010 or
// 020 decides. Unknown when nothing does.
MarcFormat marcFormatOf(const MarcRecord &record);

// A subfield's text without the ISBD punctuation that ends it
// (" /", " :", " ;", ",", ".") and without blanks at either end.
QString withoutIsbdPunctuation(const QString &text);

// The first number in a text ("CNY59.70" → "59.70", "380页" → "380");
// the text as it is when it holds none.
QString numberIn(const QString &text);

// The sixteen values of a book (the column order of 图书数据) a record
// gives, by the mapping of docs/marc.md; the columns it has nothing for are
// empty. The barcode is the ISBN as the record writes it (the import
// normalises and checks it like any barcode).
QStringList bookValuesFromMarc(const MarcRecord &record, MarcFormat format);

// The record of a book's sixteen values: the same mapping backwards
// (CNMARC or MARC 21), the 图书编号 also in 001. Empty values make no
// subfield, and a field without subfields is left out. A CNMARC record
// entered on a valid date carries UNIMARC's general processing data (100)
// for the character set it is written in.
MarcRecord marcFromBookValues(const QStringList &values, MarcFormat format,
                              const QDate &entered = {},
                              MarcEncoding encoding = MarcEncoding::Utf8);

} // namespace songtao
