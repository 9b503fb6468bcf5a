#pragma once

#include "records/isbnlookup.h"

#include <QDialog>
#include <QList>

class QTableWidget;

namespace songtao {

class Database;
class Dialogs;

// "编目服务器": the Z39.50 servers asked for an ISBN's records (the book
// form's 按ISBN查询, the command line's lookup), one a row: the address
// (tcp:host:port/database), the record syntax and the character set. Saved
// into the library's settings only when every row is right.
class LookupServersPage final : public QDialog
{
    Q_OBJECT
public:
    LookupServersPage(Database &database, Dialogs &dialogs, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    void addRow(const LookupServer &server = {});
    void removeSelectedRow();
    // Checks and saves the rows; closes only when saved.
    void save();

    // The servers the rows name (rows without an address left out), or the
    // first row's refusal.
    QList<LookupServer> servers(QString &refusal) const;

private:
    Database &m_database;
    Dialogs &m_dialogs;
    QTableWidget *m_table;
};

} // namespace songtao
