#pragma once

#include "records/isbnlookup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Dialogs;

// Whether Enter in the book form asks the catalogue servers: nothing but
// the barcode is filled in, and it is an ISBN with a right check digit (a
// scanner types the ISBN and then Enter into an empty form).
bool looksUpOnEnter(const QStringList &values);

// The form after a record is chosen: every value the record has replaces
// what was there, except the library's own 图书编号 and 书架名称 once typed;
// the barcode is the ISBN as the form had it, compact.
QStringList filledFromRecord(const QStringList &form, const QStringList &record);

// One hit as the chooser lists it: title, author, publisher, edition and
// ISBN, the empty ones left out.
QString hitLine(const QStringList &record);

enum class IsbnFillResult {
    Filled,
    NotIsbn, // the barcode holds no ISBN
    NoServers, // none set up in the library's settings
    NoAnswer, // no server answered
    NotFound,
    Cancelled, // the librarian closed the chooser
};

struct IsbnFill
{
    IsbnFillResult result = IsbnFillResult::NotIsbn;
    QStringList values; // the form to show: filled, or as it was
    QString message; // what the librarian is told (empty when filled or cancelled)
};

// What the servers are asked for the form's barcode; `refusal` set (NotIsbn
// or NoServers) when nothing is to be asked.
struct IsbnQuestion
{
    QString isbn;
    QList<LookupServer> servers;
    std::optional<IsbnFill> refusal;
};
IsbnQuestion isbnQuestion(const QStringList &form, const QList<LookupServer> &servers);

// The form once the servers answered the question: one hit fills it,
// several are offered to choose from (Dialogs::chooseItem). The form is
// the one on screen now (the number typed while the servers were asked is
// kept).
IsbnFill fillFromAnswer(const QStringList &form, const IsbnQuestion &question,
                        const LookupOutcome &outcome, Dialogs &dialogs);

// The three in a row: asks the servers for the ISBN in the form's barcode
// and fills the form from the answer.
IsbnFill fillByIsbn(const QStringList &form, const QList<LookupServer> &servers, Dialogs &dialogs,
                    int timeoutSeconds = kLookupSeconds);

} // namespace songtao
