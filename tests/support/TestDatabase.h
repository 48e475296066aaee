#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

// A real database file in a temporary folder, made by DatabaseCreator with the
// schema and reference rows (and the sample register when demo is true); the
// creator runs once per process and kind, each fixture is a copy of its file.
// Removed with the object. exec() and scalar() arrange and inspect rows on a
// connection of their own, opened for the one statement, so they hold no lock
// between calls and never share state with the code under test.
//
// On the server engine the same register is copied into a new database of
// the tests' own PostgreSQL server; path() is then that database's location
// and exec()/scalar() run there, so a suite runs unchanged on both engines.
enum class TestEngine { File, Server };

class TestDatabase
{
public:
    explicit TestDatabase(bool demo = false, TestEngine engine = TestEngine::File);

    // Where the program opens the register: the file, or the server database.
    QString path() const { return FLocation; }
    QString folder() const { return FDir.path(); }
    bool onServer() const { return FLocation != FPath; }

    // Runs one statement. Keys of binds may be written with or without the
    // leading colon. Throws when the statement fails, or when a placeholder of
    // the statement is left unbound or a bind names no placeholder (QtSql
    // would bind NULL without a word).
    void exec(const QString &sql, const QVariantMap &binds = {}) const;

    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantMap &binds = {}) const;

    // The named placeholders of a statement (":NAME"), each once, in order of
    // appearance; text inside quotes and brackets is skipped.
    static QStringList placeholders(const QString &sql);

    // Makes every `event` ("BEFORE DELETE", "BEFORE UPDATE OF INSPECTED") on
    // `table` fail with `message`, as a full disk or a refusing server would,
    // until allowWrites(name). The trigger is written for the engine in use.
    void failWrites(const QString &name, const QString &event, const QString &table, const QString &message) const;
    void allowWrites(const QString &name, const QString &table) const;

private:
    QVariant run(const QString &sql, const QVariantMap &binds, bool wantValue) const;

    QTemporaryDir FDir;
    QString FPath;
    QString FLocation;
};
