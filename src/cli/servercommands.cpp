// A library on a PostgreSQL server: making it on an empty database, and
// moving a library between its file and the server.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "maintenance/migration.h"
#include "store/librarycopy.h"
#include "store/server/serverschema.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

int serverInit(CommandRun &run)
{
    // Only a session given --database is on a server; without one there is nothing to initialise.
    Session &session = run.session();
    if (!session.onServer())
        return run.usage(u"server-init 需要 --database 地址（服务器上的一个空数据库）"_s);
    QString failure;
    // The server is opened with openServer rather than openLibrary; its failure text is printed as
    // it is and the status is kDataFault.
    if (!run.database().openServer(session.serverAddress(), &failure)) {
        run.err() << failure << u'\n';
        return kDataFault;
    }
    // setUpServerLibrary reports the tables it made; an empty list means all were already there,
    // so a repeat run changes nothing.
    const ServerSetup setup = setUpServerLibrary(run.database());
    if (!setup.ok)
        return run.dataFault(setup.message);
    if (setup.madeTables.isEmpty())
        run.out() << u"服务器上的图书馆已经建好，没有更改："_s << session.location() << u'\n';
    else
        run.out() << u"已建立 "_s << setup.madeTables.size() << u" 个数据表："_s
                  << setup.madeTables.join(u'、') << u'\n';
    // The two role names are printed on every successful run, including a repeat run, so the
    // account setup can be read from any run.
    run.out() << u"柜台用的账户请加入角色 "_s << kDeskRole << u"，只查询的账户加入角色 "_s
              << kLookupRole << u"（CREATE ROLE 名称 LOGIN IN ROLE "_s << kDeskRole
              << u"；密码放在 ~/.pgpass）\n"_s;
    return kDone;
}

// A libpq address (URI or key=value words) rather than a file name.
bool isServerAddress(const QString &text)
{
    static const QRegularExpression address(uR"(^postgres(?:ql)?://|^\s*\w+\s*=)"_s);
    return address.match(text).hasMatch();
}

void printCounts(CommandRun &run, const QList<CopiedTable> &tables)
{
    // The table goes to standard output, while the success lines go to standard error, so the
    // counts can be piped on their own.
    TsvWriter table(run.out());
    table.row({u"数据表"_s, u"行数"_s});
    for (const CopiedTable &copied : tables)
        table.row({copied.name, QString::number(copied.rows)});
}

int migrateToServer(CommandRun &run, const QString &address)
{
    Session &session = run.session();
    // The file is read as it is; a library that is not there is not made.
    if (!QFileInfo(session.databasePath()).isFile())
        return run.dataFault(u"数据库文件不存在："_s + session.databasePath());
    if (!run.openLibrary())
        return kDataFault;
    // A second Database holds the server connection, while run.database() stays open on the
    // library file as the source.
    Database server;
    QString failure;
    if (!server.openServer(address, &failure)) {
        run.err() << failure << u'\n';
        return kDataFault;
    }
    const MigrationOutcome outcome =
        songtao::migrateToServer(run.database(), server, run.isSet(u"merge-duplicate-loans"_s));
    for (const QString &line : outcome.merged)
        run.err() << line << u'\n';
    // Each MigrationResult is handled, and only Migrated falls through to the summary.
    switch (outcome.result) {
    case MigrationResult::Refused:
        return run.refused(outcome.messages.join(u'\n'));
    case MigrationResult::Failed:
        return run.dataFault(outcome.messages.join(u'\n'));
    case MigrationResult::Migrated:
        break;
    }
    if (outcome.madeLibrary)
        run.err() << u"已在服务器上建立图书馆："_s << server.location() << u'\n';
    printCounts(run, outcome.tables);
    run.err() << u"已迁移到服务器并逐行核对无误："_s << server.location() << u'\n';
    return kDone;
}

int migrateToFile(CommandRun &run, const QString &target)
{
    // A refused name gives kUsage. An existing file, or a symlink even when it is broken, is never
    // overwritten.
    const QString path = run.outputPath(target);
    if (path.isEmpty())
        return kUsage;
    const QFileInfo file(path);
    if (file.exists() || file.isSymLink())
        return run.usage(u"文件已存在，不会覆盖："_s + path);
    // Here the session is on a server, so openLibrary opens the server library as the source.
    if (!run.openLibrary())
        return kDataFault;
    const LibraryCopy copy = copyServerToFile(run.database(), path);
    if (copy.result != CopyResult::Copied)
        return run.dataFault(u"未写成文件："_s + copy.message);
    printCounts(run, copy.tables);
    run.err() << u"已写成图书馆文件并逐行核对无误："_s << path << u'\n';
    return kDone;
}

// From the folder's file to a server (--data, or the window's folder), or
// from the server (--database) to a new file.
int migrate(CommandRun &run)
{
    // The session sets the direction: on a server --to must be a file, and otherwise it must be a
    // server address. A file session with --to mylibrary.sdb is therefore refused as usage.
    const QString target = run.value(u"to"_s);
    if (target.isEmpty())
        return run.usage(
            u"migrate 需要 --to：服务器地址，或（与 --database 一起）新的 .sdb 文件"_s);
    if (run.session().onServer()) {
        if (isServerAddress(target))
            return run.usage(u"从服务器迁出时 --to 须是一个新的 .sdb 文件"_s);
        // --merge-duplicate-loans belongs only to the direction into a server and is refused here.
        if (run.isSet(u"merge-duplicate-loans"_s))
            return run.usage(u"--merge-duplicate-loans 只用于迁入服务器"_s);
        return migrateToFile(run, target);
    }
    if (!isServerAddress(target))
        return run.usage(
            u"--to 须是服务器地址（postgresql://…）；迁出到文件时请用 --database 指定服务器"_s);
    return migrateToServer(run, target);
}

} // namespace

// merge-duplicate-loans has an empty value name, so it is a flag that takes no value.
QList<Command> serverCommands()
{
    return {
        {u"server-init"_s,
         {},
         u"在 --database 指定的空数据库上建立图书馆（数据表、索引、规则与两个角色），再次运行不作更改"_s,
         {},
         0,
         serverInit},
        {u"migrate"_s,
         {},
         u"把数据库文件的全部数据迁到服务器上的空图书馆（--to 地址），或把 --database 的图书馆写成新的 .sdb 文件（--to 文件）；写完逐行核对"_s,
         {{u"to"_s, u"地址|文件"_s, u"迁往何处"_s},
          {u"merge-duplicate-loans"_s,
           {},
           u"一本书在借出数据中有多条未还记录时，保留最早的一条并改正读者的借书记录（默认拒绝迁移）"_s}},
         0,
         migrate},
    };
}

} // namespace songtao::cli
