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
class TestDatabase
{
public:
    explicit TestDatabase(bool demo = false);

    QString path() const { return FPath; }
    QString folder() const { return FDir.path(); }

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

private:
    QVariant run(const QString &sql, const QVariantMap &binds, bool wantValue) const;

    QTemporaryDir FDir;
    QString FPath;
};
