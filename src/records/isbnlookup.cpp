/*
 * Asks Z39.50 servers through the YAZ ZOOM API for an ISBN and turns the MARC records they return
 * into book values. Servers are tried one after another with the same query built from
 * isbnQueryForms. A server that fails to connect or search is recorded in failures and
 * failedTargets and the next one is still tried. Cancellation is checked only between servers, so
 * a running search finishes first.
 */
#include "records/isbnlookup.h"

#include "records/isbn.h"
#include "records/marcmapping.h"

#include <yaz/zoom.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// Caps the records read from one server, however many it reports.
constexpr size_t kRecordsPerServer = 20;

// "@or @or @attr 1=7 "a" @attr 1=7 "b" @attr 1=7 "c"": the forms hold only
// digits, X and hyphens, so quoting cannot be broken out of.
QByteArray isbnQuery(const QStringList &forms)
{
    // Prefix notation needs n-1 @or operators for n forms, so one form gives no @or. Bib-1 use
    // attribute 7 is ISBN.
    QByteArray query;
    for (qsizetype i = 1; i < forms.size(); ++i)
        query += "@or ";
    for (const QString &form : forms)
        query += "@attr 1=7 \"" + form.toLatin1() + "\" ";
    // Drops the space after the last term.
    return query.trimmed();
}

QString connectionError(ZOOM_connection connection)
{
    const char *message = nullptr;
    const char *detail = nullptr;
    // A zero return means no error, and the empty text tells callers so.
    if (!ZOOM_connection_error(connection, &message, &detail))
        return {};
    QString text = QString::fromUtf8(message ? message : "");
    if (detail && *detail)
        text += u"（"_s + QString::fromUtf8(detail) + u"）"_s;
    return text;
}

} // namespace

LookupOutcome lookUpIsbn(const QString &isbn, const QList<LookupServer> &servers,
                         int timeoutSeconds, const std::atomic<bool> *cancelled)
{
    LookupOutcome outcome;
    const QStringList forms = isbnQueryForms(isbn);
    if (forms.isEmpty())
        return outcome;
    const QByteArray query = isbnQuery(forms);
    const QByteArray timeout = QByteArray::number(timeoutSeconds);
    for (const LookupServer &server : servers) {
        if (cancelled && cancelled->load())
            break;
        // Each handle is freed at the end of its iteration, also on `continue`. Reverse
        // declaration order frees the result set before the connection, and the connection before
        // its options.
        std::unique_ptr<std::remove_pointer_t<ZOOM_options>, decltype(&ZOOM_options_destroy)>
            options(ZOOM_options_create(), ZOOM_options_destroy);
        ZOOM_options_set(options.get(), "timeout", timeout.constData());
        ZOOM_options_set(options.get(), "preferredRecordSyntax",
                         server.recordSyntax.toLatin1().constData());
        std::unique_ptr<std::remove_pointer_t<ZOOM_connection>, decltype(&ZOOM_connection_destroy)>
            connection(ZOOM_connection_create(options.get()), ZOOM_connection_destroy);
        // The connect call reports nothing itself, so its error is read from the connection
        // afterwards.
        ZOOM_connection_connect(connection.get(), server.target.toUtf8().constData(), 0);
        if (const QString error = connectionError(connection.get()); !error.isEmpty()) {
            outcome.failures << server.target + u"："_s + error;
            outcome.failedTargets << server.target;
            continue;
        }
        std::unique_ptr<std::remove_pointer_t<ZOOM_resultset>, decltype(&ZOOM_resultset_destroy)>
            results(ZOOM_connection_search_pqf(connection.get(), query.constData()),
                    ZOOM_resultset_destroy);
        if (const QString error = connectionError(connection.get()); !error.isEmpty()) {
            outcome.failures << server.target + u"："_s + error;
            outcome.failedTargets << server.target;
            continue;
        }
        // Counts servers whose search succeeded, including those with no hits.
        ++outcome.serversAnswered;
        const size_t found = std::min(ZOOM_resultset_size(results.get()), kRecordsPerServer);
        for (size_t i = 0; i < found; ++i) {
            ZOOM_record record = ZOOM_resultset_record(results.get(), i);
            int length = 0;
            // A missing record or an empty raw buffer is skipped rather than parsed.
            const char *raw = record ? ZOOM_record_get(record, "raw", &length) : nullptr;
            if (!raw || length <= 0)
                continue;
            // One raw buffer may yield several MARC records. Those whose format is not recognised
            // are dropped.
            const MarcReading reading =
                readMarc(QByteArray(raw, qsizetype(length)), server.encoding);
            for (const MarcRecord &marc : reading.records) {
                const MarcFormat format = marcFormatOf(marc);
                if (format != MarcFormat::Unknown)
                    outcome.books.append(bookValuesFromMarc(marc, format));
            }
        }
    }
    return outcome;
}

} // namespace songtao
