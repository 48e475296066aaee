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
    // Creates PATH (and its folders) in one transaction and sets the database
    // version to 1. Refuses with AppError when PATH already exists, leaving it
    // untouched; on any other failure the half-made file is removed.
    static void create(const QString &path, bool demo = false);

    // Splits an SQL script into statements at the semicolons that lie outside
    // quotes, brackets and comments; comments are dropped, empty statements skipped.
    static QStringList splitStatements(const QString &script);
};
