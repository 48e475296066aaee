/*
 * Builds a new SQLite database file from SQL scripts kept in the program's resources. The creation
 * methods differ only in the scripts and version they choose; the work is done in one place, which
 * runs the scripts in list order inside a single transaction and stamps the version. A failure
 * leaves no half-built file behind. A server database is first built as a temporary local file and
 * then copied over.
 */
#include "db/DatabaseCreator.h"

#include "db/History.h"
#include "db/RegisterCopy.h"
#include "foundation/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

// Resources of a static library are not registered by themselves; the macro
// must be expanded outside any namespace.
static void initDbResources()
{
    Q_INIT_RESOURCE(db);
}

namespace {

QString readScript(const QString &name)
{
    // Needed here as well, since a script can be asked for without any database being created.
    initDbResources();
    QFile file(QStringLiteral(":/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не найден сценарий базы данных: %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

void runScript(QSqlDatabase &db, const QString &name)
{
    // The SQLite driver executes one statement per call, so the script is split first. The first
    // failing statement ends the run by exception, and the caller's transaction undoes the earlier
    // ones.
    const QStringList statements = DatabaseCreator::splitStatements(readScript(name));
    for (const QString &statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw AppError(QStringLiteral("Ошибка в сценарии %1: %2\n%3")
                               .arg(name, query.lastError().text(), statement.left(200)));
    }
}

} // namespace

QString DatabaseCreator::script(const QString &name)
{
    return readScript(name);
}

// SQLite keeps its journal, write-ahead log and shared memory beside the database under these
// suffixes. A stale one could be applied to a later file of the same name. Files that do not exist
// are simply passed over.
void DatabaseCreator::removeFiles(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

QStringList DatabaseCreator::schemaScripts(int version)
{
    QStringList scripts{QStringLiteral("schema.sql")};
    if (version >= History::Version)
        scripts << QStringLiteral("history.sql");
    return scripts;
}

void DatabaseCreator::create(const QString &path, bool demo, int version)
{
    // Zero or a negative number selects the current version; createEmpty has no such substitution
    // and passes its version on as given.
    if (version <= 0)
        version = History::Version;
    QStringList scripts = schemaScripts(version);
    // Order matters: scripts that use tables must follow the schema that creates them.
    scripts << QStringLiteral("reference.sql");
    if (demo)
        scripts << QStringLiteral("demo.sql");
    make(path, scripts, version);
}

void DatabaseCreator::createEmpty(const QString &path, int version)
{
    make(path, schemaScripts(version), version);
}

void DatabaseCreator::createOnServer(const QString &location, bool demo)
{
    // The folder and the file in it are deleted when this object goes out of scope, also when the
    // copy throws.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw AppError(QStringLiteral("Не удалось создать временную папку"));
    const QString file = dir.filePath(QStringLiteral("Glademark.db"));
    create(file, demo);
    RegisterCopy::copy(file, location);
}

void DatabaseCreator::make(const QString &path, const QStringList &scripts, int version)
{
    const QFileInfo info(path);
    // A dangling symbolic link counts as existing too: SQLite would follow it.
    if (info.exists() || info.isSymLink())
        throw AppError(QStringLiteral("Файл базы данных уже существует: %1").arg(QDir::toNativeSeparators(path)));
    if (!QDir().mkpath(info.absolutePath()))
        throw AppError(QStringLiteral("Не удалось создать папку базы данных: %1")
                           .arg(QDir::toNativeSeparators(info.absolutePath())));

    initDbResources();
    // Connection names are global in Qt, and adding one already in use would replace that
    // connection; the UUID keeps each run apart.
    const QString connection = QStringLiteral("glademark-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool failed = false;
    QString failure;
    {
        // The inner block destroys this handle before removeDatabase is called, which must not
        // happen while the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(info.absoluteFilePath());
        try {
            if (!db.open())
                throw AppError(db.lastError().text());
            if (!db.transaction())
                throw AppError(db.lastError().text());
            try {
                for (const QString &script : scripts)
                    runScript(db, script);
                QSqlQuery setVersion(db);
                if (!setVersion.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
                    throw AppError(setVersion.lastError().text());
                if (!db.commit())
                    throw AppError(db.lastError().text());
            } catch (...) {
                db.rollback();
                throw;
            }
        } catch (const std::exception &e) {
            // Only the text is kept here, so that the connection is closed before the file is
            // deleted; Windows does not delete a file still open.
            failed = true;
            failure = ErrorText(e);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);

    if (failed) {
        // Deletes only what this call made, since an existing path was refused at the start.
        removeFiles(info.absoluteFilePath());
        throw AppError(QStringLiteral("Не удалось создать базу данных %1: %2")
                           .arg(QDir::toNativeSeparators(path), failure));
    }
}

// Cuts at each semicolon outside quotes and comments. From "A 'x;y'; -- z", a new line and "B"
// come two statements: "A 'x;y'" and "B".
QStringList DatabaseCreator::splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;

    auto flush = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements << statement;
        current.clear();
    };

    while (i < n) {
        const QChar c = script.at(i);
        // A null character stands in at the end of the text, so the two-character tests never read
        // past it.
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == u'-' && next == u'-') {
            // Line comment: dropped up to the line end, which is kept.
            while (i < n && script.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += u' ';
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // Quoted text or identifier, copied whole. A doubled quote inside
            // reads as two quoted runs back to back, which copies it unchanged.
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype end = script.indexOf(close, i + 1);
            // An unclosed quote takes the rest of the script; i then becomes n and the loop ends.
            if (end < 0)
                end = n - 1;
            current += QStringView(script).mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (c == u';') {
            flush();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement may lack a semicolon; blank remains are dropped.
    flush();
    return statements;
}
