#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A PostgreSQL server of the tests' own: a new cluster in a temporary folder,
// listening only on a socket in that folder, started on first use and stopped
// when the test program ends. PostgreSQL refuses to run as root, so under root
// the cluster belongs to the system's "postgres" user.
class PgServer
{
public:
    static PgServer &instance();
    ~PgServer();

    bool isRunning() const { return FRunning; }
    QString error() const { return FError; }

    // A new empty database; its location for the program ("postgres:…").
    QString newDatabase();
    // The location of the same database for a role that may only read it.
    QString readOnlyLocation(const QString &location);
    // Runs one statement on the database of a location as the cluster's owner.
    void exec(const QString &location, const QString &sql);

private:
    PgServer();
    bool run(const QString &program, const QStringList &args, QString *output = nullptr);
    QString location(const QString &database, const QString &user) const;

    std::unique_ptr<QTemporaryDir> FDir;
    QString FBin;
    QString FData;
    bool FRunning = false;
    bool FAsPostgres = false;
    QString FError;
    int FDatabases = 0;
};
