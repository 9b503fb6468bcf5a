#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

// One MARC record as the import and export see it: its leader and fields,
// texts already decoded. YAZ reads and writes the files (records/marcfile).
struct MarcSubfield
{
    QChar code;
    QString value;

    friend bool operator==(const MarcSubfield &, const MarcSubfield &) = default;
};

struct MarcField
{
    QString tag;
    QString indicators; // data fields: two characters; control fields: empty
    QString data; // control fields (00X) only
    QList<MarcSubfield> subfields;

    bool isControl() const { return tag.startsWith(u"00"); }
    friend bool operator==(const MarcField &, const MarcField &) = default;
};

struct MarcRecord
{
    QString leader; // 24 characters
    QList<MarcField> fields;

    bool hasField(const QString &tag) const;
    // The first `code` subfield of the first `tag` field that has one; empty
    // when there is none.
    QString subfield(const QString &tag, QChar code) const;

    friend bool operator==(const MarcRecord &, const MarcRecord &) = default;
};

} // namespace songtao
