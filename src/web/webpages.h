#pragma once

#include "web/webcatalogue.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace songtao {

// What a search page was asked for: the box and the two options.
struct WebQuery
{
    QString text;
    int page = 1;
    TitleOptions options;
};

// The catalogue's pages, rendered on the server so that they work without
// JavaScript; the script only fetches the same results as the text is typed.
// Every text from the library is escaped.
QByteArray searchPageHtml(const QString &schoolName, const WebQuery &query,
                          const WebSearchPage &results);
QByteArray bookPageHtml(const QString &schoolName, const std::optional<WebBook> &book);
QByteArray notFoundPageHtml(const QString &schoolName);

// The address of a results page, as the page's links and the script write it.
QString searchAddress(const WebQuery &query, int page);

} // namespace songtao
