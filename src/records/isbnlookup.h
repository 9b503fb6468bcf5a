#pragma once

#include "records/marcfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace songtao {

// A catalogue server asked over Z39.50: "tcp:host:port/database" (YAZ's
// form; "host:port/database" too), the record syntax it serves
// ("usmarc" or "unimarc") and the character set of its records.
struct LookupServer
{
    QString target;
    QString recordSyntax = QStringLiteral("usmarc");
    MarcEncoding encoding = MarcEncoding::Detect;

    friend bool operator==(const LookupServer &, const LookupServer &) = default;
};

struct LookupOutcome
{
    // Each record found, as the sixteen values of a book (docs/marc.md),
    // the servers in the order given.
    QList<QStringList> books;
    int serversAnswered = 0;
    QStringList failures; // one line per server that did not answer
    QStringList failedTargets; // those servers' targets
};

// The longest a server is waited for, connecting and searching.
inline constexpr int kLookupSeconds = 15;

// Asks every server for the records of `isbn`, by each form it may hold
// (isbnQueryForms), as the ISBN attribute (bib-1 use 7). At most 20
// records a server. Safe to run off the GUI thread (each call has its own
// connections); once `cancelled` is set no further server is asked (the
// one being asked is waited for: YAZ's calls cannot be interrupted).
LookupOutcome lookUpIsbn(const QString &isbn, const QList<LookupServer> &servers,
                         int timeoutSeconds = kLookupSeconds,
                         const std::atomic<bool> *cancelled = nullptr);

} // namespace songtao
