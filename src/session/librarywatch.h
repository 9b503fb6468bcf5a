#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace songtao {

class Database;

// Hears other desks' changes to a library on a server as they are
// announced, in the event loop: the announcements move the stamps the pages
// compare, and changedElsewhere() tells the pages to look again. The
// server is never asked in a loop; a look four times a second at what
// already arrived (a local read, no round trip) takes up announcements read
// in passing by our own statements and watches the new socket after a
// reconnection. Nothing
// happens on a file, whose pages compare stamps when shown.
class LibraryWatch final : public QObject
{
    Q_OBJECT
public:
    explicit LibraryWatch(Database &database, QObject *parent = nullptr);
    ~LibraryWatch() override;

    // Watches the database's connection as it is now; again after the
    // library was opened anew.
    void arm();
    bool watching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Another desk changed the library: the stamps have moved.
    void changedElsewhere();

private:
    void look();

    Database &m_database;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_socket = -1;
    QTimer m_lookAgain;
};

} // namespace songtao
