#pragma once

#include <QSqlDatabase>

struct sqlite3;

// The SQLite handle under a QtSql connection, for reading lists straight
// through the C API. Handed out only when QtSql's driver runs the very SQLite
// library this program links (Debian's Qt uses the system library; a Qt build
// that carries its own copy does not): the two libraries would each take the
// other's handle for their own, which is undefined. Null otherwise, and the
// caller reads through QtSql instead.
sqlite3 *sharedSqliteHandle(const QSqlDatabase &db);
