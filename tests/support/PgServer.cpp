/*
 * Finds an installed PostgreSQL, creates a cluster in a temporary folder and starts it, all in the
 * constructor. A step that fails leaves its reason in FError and FRunning false, which
 * newDatabase() later turns into an exception. Programs go through run(), which reports failure by
 * its result; SQL goes through exec(), which throws.
 */
#include "support/PgServer.h"

#include "db/Engine.h"

#include <QDir>
#include <algorithm>
#include <stdexcept>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <unistd.h>

namespace {

const QString kOwner = QStringLiteral("glademark");

QString findBin()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares as numbers, so 16 comes before 9, which text order would reverse. A name that is
    // not a whole number counts as 0 and sinks to the end.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

} // namespace

PgServer &PgServer::instance()
{
    // Built on the first call and kept until the program exits, so a failed start is not tried
    // again.
    static PgServer server;
    return server;
}

PgServer::PgServer()
{
    FBin = findBin();
    if (FBin.isEmpty()) {
        FError = QStringLiteral("PostgreSQL is not installed (scripts/install-deps installs it)");
        return;
    }
    // A short path: the socket's name must fit in 107 bytes.
    FDir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/gm-pg-XXXXXX"));
    // Must be set before the first run(), which reads it to choose the user.
    FAsPostgres = geteuid() == 0;
    if (FAsPostgres && !run(QStringLiteral("chown"), {QStringLiteral("postgres"), FDir->path()}))
        return;
    FData = FDir->path() + QStringLiteral("/data");
    // With trust authentication the roles log in without a password, so a location needs none.
    if (!run(FBin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), FData, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"), kOwner,
              QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8")}))
        return;
    // The empty address list turns TCP off; the port still forms part of the socket's file name.
    // The other settings give up crash durability for speed, as the data is thrown away.
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -p 5432 -c fsync=off "
                                           "-c full_page_writes=off -c synchronous_commit=off")
                                .arg(FDir->path());
    // -w waits for the server to accept connections, so FRunning means it is ready.
    if (!run(FBin + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), FData, QStringLiteral("-o"), options,
                                               QStringLiteral("-l"), FDir->path() + QStringLiteral("/log"),
                                               QStringLiteral("-w"), QStringLiteral("start")}))
        return;
    FRunning = true;
}

PgServer::~PgServer()
{
    // Runs before FDir is destroyed, so the server stops while its folder still exists.
    if (FRunning)
        run(FBin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), FData, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

bool PgServer::run(const QString &program, const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    // chown runs directly, since giving the folder away takes root. The "--" keeps runuser from
    // reading the program's own options.
    if (FAsPostgres && program != QLatin1String("chown")) {
        QStringList all{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program};
        all << args;
        p.start(QStringLiteral("runuser"), all);
    } else {
        p.start(program, args);
    }
    const bool done = p.waitForFinished(120000);
    const QString text = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = text;
    if (!done || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        FError = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") + text;
        return false;
    }
    return true;
}

QString PgServer::location(const QString &database, const QString &user) const
{
    return ServerPrefix + QStringLiteral("host=%1 port=5432 dbname=%2 user=%3").arg(FDir->path(), database, user);
}

void PgServer::exec(const QString &where, const QString &sql)
{
    const QString name = QStringLiteral("pg-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    {
        QSqlDatabase db = AddRegisterConnection(where, name);
        db.setUserName(kOwner);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                failure = q.lastError().text() + QStringLiteral(" in ") + sql;
        }
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection being removed, hence the inner
    // block and the error text carried out of it.
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

QString PgServer::newDatabase()
{
    if (!FRunning)
        throw std::runtime_error(FError.toStdString());
    const QString name = QStringLiteral("register_%1").arg(++FDatabases);
    // CREATE DATABASE has to be sent from an existing database; initdb provides "postgres".
    exec(location(QStringLiteral("postgres"), kOwner), QStringLiteral("CREATE DATABASE %1").arg(name));
    return location(name, kOwner);
}

QString PgServer::readOnlyLocation(const QString &where)
{
    // Roles belong to the whole cluster, so a second database finds the reader already there, and
    // CREATE ROLE has no IF NOT EXISTS.
    exec(where, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'reader') THEN "
                               "CREATE ROLE reader LOGIN; END IF; END $$"));
    // Covers only tables that exist now, so call this after the schema is created.
    exec(where, QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"));
    QString reader = where;
    return reader.replace(QStringLiteral("user=") + kOwner, QStringLiteral("user=reader"));
}
