#pragma once

#include "records/marcfile.h"
#include "records/marcmapping.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

class Database;

struct MarcExportOptions
{
    MarcFormat format = MarcFormat::Cnmarc;
    bool xml = false;
    MarcEncoding encoding = MarcEncoding::Utf8;
    // The date the records are entered on, for CNMARC's field 100.
    QDate entered;
};

struct MarcExportOutcome
{
    bool done = false;
    int written = 0;
    QString message; // what the librarian is told
};

// Writes the books (each its sixteen values) to `path` as MARC records by
// the mapping of docs/marc.md, atomically: the file holds all of them or
// is as it was.
MarcExportOutcome writeMarcFile(const QString &path, const QList<QStringList> &books,
                                const MarcExportOptions &options);

// The books the page shows (each number's first book, in the order given);
// a number no book has any more is passed over.
MarcExportOutcome exportMarcOf(Database &database, const QStringList &bookNumbers,
                               const QString &path, const MarcExportOptions &options);

// Every book of the catalogue, in table order.
MarcExportOutcome exportMarc(Database &database, const QString &path,
                             const MarcExportOptions &options);

} // namespace songtao
