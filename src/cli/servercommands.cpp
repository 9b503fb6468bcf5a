// A library on a PostgreSQL server: making it on an empty database.
#include "cli/command.h"
#include "cli/commandrun.h"
#include "store/server/serverschema.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

int serverInit(CommandRun &run)
{
    Session &session = run.session();
    if (!session.onServer())
        return run.usage(u"server-init 需要 --database 地址（服务器上的一个空数据库）"_s);
    QString failure;
    if (!run.database().openServer(session.serverAddress(), &failure)) {
        run.err() << failure << u'\n';
        return kDataFault;
    }
    const ServerSetup setup = setUpServerLibrary(run.database());
    if (!setup.ok)
        return run.dataFault(setup.message);
    if (setup.madeTables.isEmpty())
        run.out() << u"服务器上的图书馆已经建好，没有更改："_s << session.location() << u'\n';
    else
        run.out() << u"已建立 "_s << setup.madeTables.size() << u" 个数据表："_s
                  << setup.madeTables.join(u'、') << u'\n';
    run.out() << u"柜台用的账户请加入角色 "_s << kDeskRole << u"，只查询的账户加入角色 "_s
              << kLookupRole << u"（CREATE ROLE 名称 LOGIN IN ROLE "_s << kDeskRole
              << u"；密码放在 ~/.pgpass）\n"_s;
    return kDone;
}

} // namespace

QList<Command> serverCommands()
{
    return {
        {u"server-init"_s,
         {},
         u"在 --database 指定的空数据库上建立图书馆（数据表、索引、规则与两个角色），再次运行不作更改"_s,
         {},
         0,
         serverInit},
    };
}

} // namespace songtao::cli
