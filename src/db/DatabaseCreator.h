#pragma once

#include <QString>
#include <QStringList>

// Makes the database file of a new installation: the schema, the reference
// rows the program relies on and, on request, a small sample register.
// The program itself never creates a database; glademark-initdb and the
// test fixtures do, through this class.
class DatabaseCreator
{
public:
    // Creates PATH (and its folders) in one transaction with the tables of the
    // register version `version` (the current one unless a test asks for an
    // earlier release's file) and sets that version. Refuses with AppError when PATH already exists, leaving it
    // untouched; on any other failure the half-made file is removed.
    static void create(const QString &path, bool demo = false, int version = 0);
    // The tables alone, at the given version: the receiving file of a copy.
    static void createEmpty(const QString &path, int version);
    // A new register on the server ("postgres:…"): the same tables and rows
    // as a new file, copied there from one made for the purpose.
    static void createOnServer(const QString &location, bool demo = false);
    // Removes a database file with the engine's side files.
    static void removeFiles(const QString &path);

    // Splits an SQL script into statements at the semicolons that lie outside
    // quotes, brackets and comments; comments are dropped, empty statements skipped.
    static QStringList splitStatements(const QString &script);
    // The text of one of the scripts (schema.sql, reference.sql, demo.sql).
    static QString script(const QString &name);

    // The scripts that make the tables of a register version.
    static QStringList schemaScripts(int version);

private:
    static void make(const QString &path, const QStringList &scripts, int version);
};
