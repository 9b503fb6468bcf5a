/*
 * Keeps the ISBN look-up servers in the library's settings, one numbered value per server in the
 * form "target|syntax|encoding". Reading stops at the first number whose value does not split into
 * exactly three parts. Saving reads the old list first so that numbers past the new list can be
 * blanked, all in one transaction. lookupServerRefusal checks a server's target, port and record
 * syntax. encodingName and encodingNamed turn the character set into its settings text and back.
 */
#include "records/lookupservers.h"

#include "store/database.h"
#include "store/settingstable.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace songtao {
namespace {

// One setting per server, numbered from 1: a list of any length fits the
// settings' one value per name, and each value stays short.
const QString kServerName = u"编目服务器%1"_s;
constexpr QChar kSeparator = u'|';

// The separator cannot occur in a target that passes lookupServerRefusal, whose pattern keeps '|'
// out of the database part.
QString serverSetting(const LookupServer &server)
{
    return QStringList{server.target, server.recordSyntax, encodingName(server.encoding)}.join(
        kSeparator);
}

} // namespace

QString encodingName(MarcEncoding encoding)
{
    switch (encoding) {
    case MarcEncoding::Utf8:
        return u"utf-8"_s;
    case MarcEncoding::Gb18030:
        return u"gb18030"_s;
    case MarcEncoding::Detect:
        break;
    }
    // Detect is written as an empty value, which encodingNamed reads back as Detect.
    return {};
}

std::optional<MarcEncoding> encodingNamed(const QString &name)
{
    const QString lower = name.trimmed().toLower();
    if (lower.isEmpty() || lower == u"auto"_s)
        return MarcEncoding::Detect;
    if (lower == u"utf-8"_s || lower == u"utf8"_s)
        return MarcEncoding::Utf8;
    if (lower == u"gb18030"_s || lower == u"gbk"_s)
        return MarcEncoding::Gb18030;
    return std::nullopt;
}

QString lookupServerRefusal(const LookupServer &server)
{
    static const QRegularExpression target(u"^(tcp:)?[A-Za-z0-9.\\-]+:[0-9]{1,5}(/[^\\s|]+)?$"_s);
    if (!target.match(server.target).hasMatch())
        return u"服务器地址应写作 tcp:主机:端口/数据库："_s + server.target;
    // The port is the text after the last colon and before any slash, so "tcp:host:210/db" gives
    // 210. The pattern lets five digits through, so 99999 is caught only by this range check.
    const int port = server.target.section(u':', -1).section(u'/', 0, 0).toInt();
    if (port < 1 || port > 65535)
        return u"端口应在 1 到 65535 之间："_s + server.target;
    if (server.recordSyntax != u"usmarc"_s && server.recordSyntax != u"unimarc"_s)
        return u"记录格式只能是 usmarc 或 unimarc："_s + server.recordSyntax;
    return {};
}

std::optional<QList<LookupServer>> readLookupServers(Database &database)
{
    const std::optional<QHash<QString, QString>> values = SettingsTable(database).all();
    if (!values)
        return std::nullopt;
    QList<LookupServer> servers;
    for (int number = 1;; ++number) {
        // A missing setting splits into one empty part and ends the list. An unknown encoding name
        // falls back to Detect.
        const QStringList parts = values->value(kServerName.arg(number)).split(kSeparator);
        if (parts.size() != 3)
            break;
        servers.append(
            {parts.at(0), parts.at(1), encodingNamed(parts.at(2)).value_or(MarcEncoding::Detect)});
    }
    return servers;
}

bool saveLookupServers(Database &database, const QList<LookupServer> &servers)
{
    const std::optional<QList<LookupServer>> before = readLookupServers(database);
    if (!before || !database.beginTransaction())
        return false;
    SettingsTable settings(database);
    bool written = true;
    // Writing up to the longer list blanks the old tail. Saving 2 servers over 3 writes number 3
    // as empty, so a later read stops there.
    for (qsizetype i = 0; written && i < std::max(servers.size(), before->size()); ++i)
        written = settings.write(kServerName.arg(i + 1),
                                 i < servers.size() ? serverSetting(servers.at(i)) : QString());
    if (written && database.commitTransaction())
        return true;
    database.rollbackTransaction();
    return false;
}

} // namespace songtao
