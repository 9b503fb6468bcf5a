// Catalogue records looked up by ISBN on Z39.50 servers.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/exitcode.h"
#include "cli/tsv.h"
#include "records/isbn.h"
#include "records/isbnlookup.h"
#include "store/schema.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

int lookup(CommandRun &run)
{
    const QString isbn = run.positional(0);
    if (checkIsbn(isbn).kind == IsbnKind::NotIsbn)
        return run.usage(u"不是 ISBN："_s + isbn);
    const QStringList targets = run.values(u"server"_s);
    if (targets.isEmpty())
        return run.usage(u"请用 --server 给出至少一个服务器（tcp:主机:端口/数据库）"_s);
    const QString syntax = run.isSet(u"syntax"_s) ? run.value(u"syntax"_s).toLower() : u"usmarc"_s;
    if (syntax != u"usmarc"_s && syntax != u"unimarc"_s)
        return run.usage(u"--syntax 只能是 usmarc 或 unimarc"_s);
    QList<LookupServer> servers;
    for (const QString &target : targets)
        servers.append({target, syntax, MarcEncoding::Detect});
    const LookupOutcome outcome = lookUpIsbn(isbn, servers);
    for (const QString &failure : outcome.failures)
        run.err() << failure << u'\n';
    if (outcome.serversAnswered == 0)
        return run.dataFault(u"没有服务器应答"_s);
    TsvWriter table(run.out());
    table.row(bookColumns());
    for (const QStringList &book : outcome.books)
        table.row(book);
    if (outcome.books.isEmpty())
        return run.refused(u"没有找到 ISBN 为 "_s + isbn + u" 的记录"_s);
    return kDone;
}

} // namespace

QList<Command> lookupCommands()
{
    return {
        {u"lookup"_s,
         u"ISBN"_s,
         u"按 ISBN 向 Z39.50 服务器查询编目记录，按图书数据的 16 列列出（15 秒内无应答即放弃）"_s,
         {{u"server"_s, u"TARGET"_s, u"服务器：tcp:主机:端口/数据库（可给出多个）"_s},
          {u"syntax"_s, u"usmarc|unimarc"_s, u"请求的记录格式（默认 usmarc）"_s}},
         1,
         lookup},
    };
}

} // namespace songtao::cli
