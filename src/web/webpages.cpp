/*
 * Builds the catalogue's HTML pages as UTF-8 bytes from WebBook and WebSearchPage values.
 * pageStart opens each page with its tab title and heading, and kPageEnd closes it. fieldsHtml and
 * stateHtml render a book's details for both the result list and the book page. searchAddress
 * writes the query into the paging links, and text from the library passes through escaped before
 * it enters the markup.
 */
#include "web/webpages.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// With no school name the heading stands alone; otherwise the name comes first, then a space.
QString heading(const QString &schoolName)
{
    return schoolName.isEmpty() ? u"图书馆书目"_s : schoolName + u" 图书馆书目"_s;
}

// The title goes into the tab title; main is left open here and closed by kPageEnd.
QString pageStart(const QString &schoolName, const QString &title)
{
    return u"<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>"_s
        + escaped(title)
        + u"</title>\n<link rel=\"stylesheet\" href=\"/static/catalogue.css\">\n"
          "<script src=\"/static/catalogue.js\" defer></script>\n</head>\n<body>\n"
          "<header><h1><a href=\"/\">"_s
        + escaped(heading(schoolName)) + u"</a></h1></header>\n<main id=\"main\">\n"_s;
}

const QString kPageEnd = u"</main>\n</body>\n</html>\n"_s;

// The CSS class follows the state text, and any text other than the three known ones gets "lost".
// The copy line appears only for more than one copy: 3 copies with 2 on shelf gives "共 3 册，在架 2
// 册".
QString stateHtml(const WebBook &book)
{
    QString text = book.state;
    if (!book.due.isEmpty())
        text += u"，应还日期 "_s + book.due;
    const QString kind = book.state == u"在架"_s ? u"shelf"_s
        : book.state == u"借出"_s                ? u"out"_s
        : book.state == u"预约保留"_s            ? u"held"_s
                                                 : u"lost"_s;
    QString html = u"<span class=\"state "_s + kind + u"\">"_s + escaped(text) + u"</span>"_s;
    if (book.copies > 1)
        html += u" <span class=\"copies\">共 %1 册，在架 %2 册</span>"_s.arg(book.copies)
                    .arg(book.copiesOnShelf);
    return html;
}

// The labels are constant, so only the values are escaped.
QString fieldsHtml(const WebBook &book)
{
    QString html = u"<dl>"_s;
    const std::pair<QString, QString> fields[] = {{u"著译者"_s, book.author},
                                                  {u"出版处"_s, book.publisher},
                                                  {u"书架名称"_s, book.shelf},
                                                  {u"图书编号"_s, book.number}};
    for (const auto &[name, value] : fields)
        html += u"<div><dt>"_s + name + u"</dt><dd>"_s + escaped(value) + u"</dd></div>"_s;
    return html + u"</dl>"_s;
}

} // namespace

// query.page is ignored; the page comes from the argument, and page 1 leaves the parameter out.
// Text "A&B" with acrossScripts on, for page 2, gives "/?q=A%26B&fj=1&page=2".
QString searchAddress(const WebQuery &query, int page)
{
    // Every byte but the unreserved ones escaped: a "+" or "&" in a title
    // stays itself however the address is read back.
    QString address = u"/?q="_s + QString::fromLatin1(QUrl::toPercentEncoding(query.text));
    if (query.options.acrossScripts)
        address += u"&fj=1"_s;
    if (query.options.initials)
        address += u"&py=1"_s;
    if (page > 1)
        address += u"&page="_s + QString::number(page);
    return address;
}

QByteArray searchPageHtml(const QString &schoolName, const WebQuery &query,
                          const WebSearchPage &results)
{
    // The tab title puts the searched text ahead of the heading.
    QString html = pageStart(schoolName,
                             query.text.isEmpty() ? heading(schoolName)
                                                  : query.text + u" - "_s + heading(schoolName));
    const auto checked = [](bool on) {
        return on ? u" checked"_s : QString();
    };
    html += u"<form id=\"search\" role=\"search\" action=\"/\" method=\"get\">\n"
            "<label for=\"q\">书名</label>\n"
            "<input id=\"q\" name=\"q\" type=\"search\" autocomplete=\"off\" value=\""_s
        + escaped(query.text)
        + u"\" placeholder=\"输入书名中的字\">\n"
          "<button type=\"submit\">搜索</button>\n<div class=\"options\">\n"
          "<label><input type=\"checkbox\" id=\"fj\" name=\"fj\" value=\"1\""_s
        + checked(query.options.acrossScripts)
        + u"> 繁简通查</label>\n<label><input type=\"checkbox\" id=\"py\" name=\"py\" "
          "value=\"1\""_s
        + checked(query.options.initials) + u"> 拼音首字母</label>\n</div>\n</form>\n"_s;

    html += u"<p id=\"status\" role=\"status\">"_s;
    if (query.text.isEmpty())
        html += u"输入书名中的字，即可查到图书在不在架上。"_s;
    else if (results.total == 0)
        html += u"没有书名含“"_s + escaped(query.text) + u"”的图书。"_s;
    else
        html +=
            u"共 %1 本，第 %2 / %3 页"_s.arg(results.total).arg(results.page).arg(results.pages);
    // start keeps the numbering running across pages: page 3 starts at 41.
    html += u"</p>\n<ol id=\"results\" start=\""_s
        + QString::number((results.page - 1) * WebCatalogue::kBooksPerPage + 1) + u"\">\n"_s;
    for (const WebBook &book : results.books) {
        // The number is percent-encoded, so a "/" or "?" in it stays inside the /book/ path
        // segment.
        html += u"<li><h2><a href=\"/book/"_s
            + QString::fromLatin1(QUrl::toPercentEncoding(book.number)) + u"\">"_s
            + escaped(book.title.isEmpty() ? u"（无书名）"_s : book.title) + u"</a></h2>"_s
            + fieldsHtml(book) + u"<p>"_s + stateHtml(book) + u"</p></li>\n"_s;
    }
    html += u"</ol>\n<nav id=\"pages\" aria-label=\"翻页\">"_s;
    // There is no previous link on page 1 and no next link on the last page; with 0 pages neither
    // appears. The addresses are escaped because they contain "&".
    if (results.page > 1)
        html += u"<a rel=\"prev\" href=\""_s + escaped(searchAddress(query, results.page - 1))
            + u"\">上一页</a>"_s;
    if (results.page < results.pages)
        html += u"<a rel=\"next\" href=\""_s + escaped(searchAddress(query, results.page + 1))
            + u"\">下一页</a>"_s;
    html += u"</nav>\n"_s + kPageEnd;
    return html.toUtf8();
}

// With no book this gives the not-found page. An empty title shows a placeholder in both the
// heading and the tab title.
QByteArray bookPageHtml(const QString &schoolName, const std::optional<WebBook> &book)
{
    if (!book)
        return notFoundPageHtml(schoolName);
    const QString title = book->title.isEmpty() ? u"（无书名）"_s : book->title;
    QString html = pageStart(schoolName, title + u" - "_s + heading(schoolName));
    html += u"<article class=\"book\"><h2>"_s + escaped(title) + u"</h2>"_s + fieldsHtml(*book)
        + u"<p>"_s + stateHtml(*book)
        + u"</p></article>\n"
          "<p><a href=\"/\">返回搜索</a></p>\n"_s
        + kPageEnd;
    return html.toUtf8();
}

QByteArray notFoundPageHtml(const QString &schoolName)
{
    return (pageStart(schoolName, u"找不到 - "_s + heading(schoolName))
            + u"<p>找不到这本书或这个页面。</p>\n<p><a href=\"/\">返回搜索</a></p>\n"_s + kPageEnd)
        .toUtf8();
}

} // namespace songtao
