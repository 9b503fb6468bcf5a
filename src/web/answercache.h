#pragma once

#include <QByteArray>
#include <QCache>
#include <QtHttpServer/QHttpServerResponder>

#include <memory>

namespace songtao {

// One answer of the catalogue server as it goes out: its status, type and
// body.
struct WebAnswer
{
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
    QByteArray contentType;
    QByteArray body;
    bool lasting = false; // the program's own files, the same until it is updated
};

// The answers already made for the library as it is now. A class searching
// for the same title sends the same question again and again, and the index
// answers it the same way until something in the library changes; rendering
// the JSON or the page again each time is most of what a search costs.
//
// An answer is kept with the revision it was made from (the index it was
// read out of, held so that its address is never reused for another); when
// the revision moves on, every answer goes. The most recently used answers
// are kept up to a size, so a client asking for endless different texts
// costs memory only up to that.
class AnswerCache
{
public:
    explicit AnswerCache(qsizetype maxBytes = 16 * 1024 * 1024) : m_answers(maxBytes) { }

    // The answer to `question` made at `revision`; nothing when none was kept
    // or the revision is another (then every kept answer is let go).
    const WebAnswer *find(const std::shared_ptr<const void> &revision, const QByteArray &question);
    // Keeps `answer` to `question` for as long as `revision` lasts; a null
    // revision (the library could not be read) keeps nothing.
    void keep(const std::shared_ptr<const void> &revision, const QByteArray &question,
              const WebAnswer &answer);

private:
    std::shared_ptr<const void> m_revision;
    QCache<QByteArray, WebAnswer> m_answers;
};

} // namespace songtao
