#pragma once

#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

// What the tests of the copies share: a file's fingerprint, a register with
// many table pages, and a damaged page in the middle of a file.
namespace BackupFixture {

inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Many small rows, so the file has many table pages and a copy many steps.
inline void addFiller(const TestDatabase &db, int rows)
{
    db.exec(QStringLiteral("CREATE TABLE FILLER (ID INTEGER PRIMARY KEY, TEXT_VALUE TEXT)"));
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :ROWS) "
                           "INSERT INTO FILLER SELECT i, printf('%0120d', i) FROM n"),
            {{QStringLiteral("ROWS"), rows}});
}

// Overwrites the page in the middle of the file with a pattern no page holds.
inline void damageMiddle(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    QVERIFY(f.seek((f.size() / page / 2) * page));
    QVERIFY(f.write(QByteArray(int(page), '\xA5')) == page);
}

} // namespace BackupFixture
