#include "session/librarywatch.h"

#include "store/database.h"

#include <QSocketNotifier>

namespace songtao {
namespace {

// Statements of our own read announcements in passing, leaving the socket
// quiet: a look this often keeps another desk's change within a second.
constexpr int kLookAgainMs = 250;

} // namespace

LibraryWatch::LibraryWatch(Database &database, QObject *parent)
    : QObject(parent), m_database(database)
{
    m_lookAgain.setInterval(kLookAgainMs);
    connect(&m_lookAgain, &QTimer::timeout, this, &LibraryWatch::look);
}

LibraryWatch::~LibraryWatch() = default;

void LibraryWatch::arm()
{
    m_notifier.reset();
    m_socket = m_database.announcementSocket();
    if (!m_database.isServer()) {
        m_lookAgain.stop();
        return;
    }
    m_lookAgain.start();
    if (m_socket < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(m_socket), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &LibraryWatch::look);
}

void LibraryWatch::look()
{
    // A transaction left open across the event loop (a question asked in
    // the middle of an operation) is not to be read past; the socket, still
    // readable, is left alone until the timer's look after it ends.
    if (m_database.inTransaction()) {
        if (m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
    if (m_notifier)
        m_notifier->setEnabled(true);
    const bool changed = m_database.takeAnnouncements();
    // A broken connection closed its socket (a readable end, which would
    // wake us without end), and a reconnection opened another one.
    if (m_database.announcementSocket() != m_socket || !m_database.isServer())
        arm();
    if (changed)
        Q_EMIT changedElsewhere();
}

} // namespace songtao
