#include "SqliteHandle.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {

// Asked through QtSql, so only the driver's own library answers: a build that
// differs from ours in any way gives another source id.
bool driverRunsOurLibrary(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT sqlite_source_id()")) || !q.next())
        return false;
    return q.value(0).toString() == QString::fromLatin1(sqlite3_sourceid());
}

} // namespace

sqlite3 *sharedSqliteHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // Checked once per connection; the answer cannot change while it is open.
    const QByteArray mark("glademarkSharedSqlite");
    QSqlDriver *driver = db.driver();
    QVariant known = driver->property(mark.constData());
    if (!known.isValid()) {
        known = driverRunsOurLibrary(db);
        driver->setProperty(mark.constData(), known);
    }
    return known.toBool() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
}
