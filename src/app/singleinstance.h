#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace songtao {

// One window per library file: a second start on the same database asks the
// running window to come forward and ends, rather than opening a second
// window whose writes would race the first one's. Libraries in different
// folders are different instances; the command line never takes part. A
// library on a server has one window per desk and server address (other
// desks are other computers, or other users).
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // `key` from keyFor() or keyForServer().
    explicit SingleInstance(QString key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is to show the window: it is the first on this
    // file (and now answers later starts), or the running one could not be
    // reached. False when the running window was asked to come forward.
    bool claim();
    // Gives the file up: a start from now on opens its own window.
    void release();

    // The name later starts look for: the same for every spelling of the
    // database's path that leads to the same file.
    static QString keyFor(const QString &databasePath);
    // The same for a server library, by its address as shown (without a
    // password, which a lock file's name must never carry).
    static QString keyForServer(const QString &shownAddress);

Q_SIGNALS:
    // A later start on the same file asked for the window.
    void activationRequested();

private:
    bool askRunningInstance();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace songtao
