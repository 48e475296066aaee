#pragma once

#include <QString>

// Where the register lives: the file (the default) or a PostgreSQL database
// on a server; section "Database" of the options file. The password is never
// kept here: libpq reads it from its password file (~/.pgpass or PGPASSFILE).
struct TRegisterOptions {
    bool Server = false;
    QString Host;
    int Port = 5432;
    QString Database;
    QString User;
    QString SslMode = QStringLiteral("prefer");

    // A missing file, section or key gives the defaults above.
    void LoadFromIni(const QString &fileName);
    // Writes this section's keys, leaving every other section and key as it was.
    void SaveToIni(const QString &fileName) const;
    // The location to open (see db/Engine.h): the file, or the server database.
    QString Location(const QString &file) const;
    // A message when the server's fields are not enough to connect; empty when they are.
    QString Problem() const;

    bool operator==(const TRegisterOptions &other) const = default;

    static const QString Section;
};
