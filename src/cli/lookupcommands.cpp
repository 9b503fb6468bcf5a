// Catalogue records looked up by ISBN on Z39.50 servers.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/exitcode.h"
#include "cli/tsv.h"
#include "common/numbertext.h"
#include "records/isbn.h"
#include "records/isbnlookup.h"
#include "records/lookupservers.h"
#include "store/schema.h"
#include "transfer/isbndelivery.h"
#include "workbook/workbookfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// A list of ISBNs is a few thousand lines; what is far larger is no list.
constexpr qint64 kMaxIsbnListBytes = 16LL * 1024 * 1024;

// The servers named by --server, or else the library's own (系统设置);
// nothing, with the usage shown, when there are none or they are wrong.
std::optional<QList<LookupServer>> chosenServers(CommandRun &run, int &failure)
{
    // With no --server the library is opened only to read its saved servers; if it cannot be
    // opened, failure is set to kDataFault directly and no message is printed here.
    const QStringList targets = run.values(u"server"_s);
    if (targets.isEmpty()) {
        if (!run.openLibrary()) {
            failure = kDataFault;
            return std::nullopt;
        }
        // readLookupServers returns nothing when the settings cannot be read, and an empty list
        // when they hold no servers; the two cases get different exit statuses below.
        const std::optional<QList<LookupServer>> saved = readLookupServers(run.database());
        if (!saved) {
            failure = run.dataFault(u"无法读取系统设置"_s);
            return std::nullopt;
        }
        if (saved->isEmpty()) {
            failure = run.usage(
                u"没有设置编目服务器：请用 --server 给出（tcp:主机:端口/数据库），或在数据维护页设置"_s);
            return std::nullopt;
        }
        return saved;
    }
    // One record syntax applies to every --server target. lookup has already refused anything but
    // usmarc and unimarc, so the value is only lower-cased here: --syntax UNIMARC becomes unimarc.
    const QString syntax = run.isSet(u"syntax"_s) ? run.value(u"syntax"_s).toLower() : u"usmarc"_s;
    QList<LookupServer> servers;
    for (const QString &target : targets) {
        // Each command-line server is built with MarcEncoding::Detect.
        const LookupServer server{target, syntax, MarcEncoding::Detect};
        // The first target that lookupServerRefusal objects to ends the run with its text as
        // usage, and no lookup is made with the other targets.
        if (const QString refusal = lookupServerRefusal(server); !refusal.isEmpty()) {
            failure = run.usage(refusal);
            return std::nullopt;
        }
        servers.append(server);
    }
    return servers;
}

// The -o name is checked before the list is read, so a bad output name stops the run before any
// server is asked.
int lookupList(CommandRun &run, const QList<LookupServer> &servers)
{
    const QString output = run.value(u"o"_s);
    if (output.isEmpty())
        return run.usage(u"缺少 -o 文件.xlsx"_s);
    if (!output.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        return run.usage(u"-o 的文件名应以 .xlsx 结尾"_s);
    // An empty path means outputPath refused the name, and kUsage is returned without a further
    // message.
    const QString path = run.outputPath(output);
    if (path.isEmpty())
        return kUsage;
    const QString listPath = run.absolutePath(run.value(u"isbns"_s));
    QFile list(listPath);
    // The size is checked before anything is read, so an oversized file is never loaded whole: a
    // 20 MB file is over the 16 MiB cap and ends as a data fault.
    if (!QFileInfo(listPath).isFile() || QFileInfo(listPath).size() > kMaxIsbnListBytes
        || !list.open(QIODevice::ReadOnly))
        return run.dataFault(u"无法读取 ISBN 清单："_s + listPath);
    // isbnLines splits the raw bytes into lines, and lookUpDelivery sorts them into books,
    // failures, lines that are not ISBNs, ISBNs not found and ISBNs no server was asked about.
    const DeliveryLookup delivery = lookUpDelivery(isbnLines(list.readAll()), servers);
    for (const QString &failure : delivery.failures)
        run.err() << failure << u'\n';
    for (const QString &line : delivery.notIsbn)
        run.err() << u"不是 ISBN："_s << line << u'\n';
    for (const QString &isbn : delivery.notFound)
        run.err() << u"没有找到："_s << isbn << u'\n';
    for (const QString &isbn : delivery.notAsked)
        run.err() << u"没有服务器应答："_s << isbn << u'\n';
    // Only total silence with ISBNs still unasked is a data fault; if any server answered, the
    // missing ones are listed above and the run goes on.
    if (delivery.serversAnswered == 0 && !delivery.notAsked.isEmpty())
        return run.dataFault(u"没有服务器应答"_s);
    // With no book found, no workbook is written, so no empty file is left behind.
    if (delivery.books.isEmpty())
        return run.refused(u"清单中的 ISBN 都没有找到记录"_s);
    const QByteArray workbook = deliveryWorkbook(delivery.books);
    if (workbook.isEmpty() || !writeWorkbookFile(path, workbook))
        return run.dataFault(u"无法写入文件："_s + path);
    // The second count adds up three groups: 40 books with 2 non-ISBN lines, 3 not found and 1 not
    // asked prints 40 and 6.
    run.err() << u"共找到 "_s << integerText(int(delivery.books.size())) << u" 本，"_s
              << integerText(int(delivery.notFound.size() + delivery.notIsbn.size()
                                 + delivery.notAsked.size()))
              << u" 行没有找到"_s << u'\n';
    // Only the path goes to standard output, so a script can capture it; every other message goes
    // to standard error.
    run.out() << path << u'\n';
    return kDone;
}

// All arguments are checked before chosenServers, which may open the library, so a usage error
// never touches the database.
int lookup(CommandRun &run)
{
    const bool list = run.isSet(u"isbns"_s);
    // With --isbns no positional may be given, and without it exactly one. Given both an ISBN and
    // --isbns, one positional is present where zero are expected, so the run is refused.
    if (run.positionals().size() != (list ? 0 : 1))
        return run.usage(list ? u"--isbns 与单个 ISBN 不能同时给出"_s : u"请给出一个 ISBN"_s);
    const QString isbn = run.positional(0);
    // Only the single ISBN is checked here; list lines are sorted out by lookUpDelivery.
    if (!list && checkIsbn(isbn).kind == IsbnKind::NotIsbn)
        return run.usage(u"不是 ISBN："_s + isbn);
    if (run.isSet(u"syntax"_s) && run.value(u"syntax"_s).toLower() != u"usmarc"_s
        && run.value(u"syntax"_s).toLower() != u"unimarc"_s)
        return run.usage(u"--syntax 只能是 usmarc 或 unimarc"_s);
    // chosenServers sets failure on every path that returns nothing; the starting value only keeps
    // the variable defined.
    int failure = kUsage;
    const std::optional<QList<LookupServer>> servers = chosenServers(run, failure);
    if (!servers)
        return failure;
    if (list)
        return lookupList(run, *servers);
    const LookupOutcome outcome = lookUpIsbn(isbn, *servers);
    for (const QString &failureLine : outcome.failures)
        run.err() << failureLine << u'\n';
    // The failure lines are printed first, so the reasons are shown even when the run then ends as
    // a data fault.
    if (outcome.serversAnswered == 0)
        return run.dataFault(u"没有服务器应答"_s);
    // The header row is written even when no book follows, so the output keeps its column layout
    // before the refusal.
    TsvWriter table(run.out());
    table.row(bookColumns());
    for (const QStringList &book : outcome.books)
        table.row(book);
    if (outcome.books.isEmpty())
        return run.refused(u"没有找到 ISBN 为 "_s + isbn + u" 的记录"_s);
    return kDone;
}

} // namespace

// The command takes kAnyPositionals, so the positional count is checked in lookup rather than by
// the command table.
QList<Command> lookupCommands()
{
    return {
        {u"lookup"_s,
         u"ISBN"_s,
         u"按 ISBN 向 Z39.50 服务器查询编目记录，按图书数据的 16 列列出（15 秒内无应答即放弃）；"
         u"--isbns 把一批 ISBN 查成可导入图书的工作簿"_s,
         {{u"server"_s, u"TARGET"_s,
           u"服务器：tcp:主机:端口/数据库（可给出多个；不给出时用系统设置中的编目服务器）"_s},
          {u"syntax"_s, u"usmarc|unimarc"_s, u"请求的记录格式（默认 usmarc）"_s},
          {u"isbns"_s, u"FILE"_s, u"ISBN 清单（每行一个），代替单个 ISBN"_s},
          {u"o"_s, u"OUT.xlsx"_s, u"与 --isbns 一起：写成的工作簿，可直接导入图书"_s}},
         kAnyPositionals,
         lookup},
    };
}

} // namespace songtao::cli
