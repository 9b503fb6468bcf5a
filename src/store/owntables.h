#pragma once

#include "store/fielddefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace songtao {

class Database;

// A table this program makes, with the columns it makes it with.
struct OwnTable
{
    QString name;
    FieldDefinitions fields; // in their stored order

    QStringList columns() const;
};

// Every table the program makes: the four of every version first, then the
// newer ones, each made when first written. A table added to the store is
// added here (files holding a table not listed are refused as foreign, and
// a server library is made with exactly these).
const QList<OwnTable> &ownTables();
// The table of that name, or nothing.
const OwnTable *ownTable(const QString &name);

// Makes the newer table `name` when the library does not hold it yet.
bool ensureOwnTable(Database &database, const QString &name);

} // namespace songtao
