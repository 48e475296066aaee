#pragma once

#include "support/TestDatabase.h"

#include <QString>
#include <QVariantMap>

// Rows of the register for tests: each kind with every column the program's
// lists join on filled with a plain default, so a test names only what it is
// about. A column in `over` replaces the default; a key not given is the
// table's largest plus one. Written on the database's own test connection.
class RegisterRows
{
public:
    explicit RegisterRows(const TestDatabase &db) : FDb(db) {}

    // A felling site of forest enterprise 61 (region 4, forestry district 11,
    // forestry 519) with 5 ha and 100 m³ of large timber planned, accounting
    // method 1 (tolerance 10 %), not a thinning, no undergrowth to keep,
    // harvest to 31.12.2024 and haulage to 31.03.2025, hauled, not inspected.
    int site(const QVariantMap &over = {}) const;
    // A stored act of a site, dated 10.05.2024; the site is marked inspected.
    int act(int cut, const QVariantMap &over = {}) const;
    // A violation of an act: 1 m³ of the given kind.
    int violation(int act, int type, const QVariantMap &over = {}) const;
    // A power of attorney of representative 1, "T-1", 10.01.2024 to 10.01.2025.
    int power(const QVariantMap &over = {}) const;
    // A cleaning method of a site (kind 1, not the main operation).
    int cleaning(int cut, const QVariantMap &over = {}) const;

    // Inserts a row of a table from its columns, every value bound.
    void insert(const QString &table, const QVariantMap &columns) const;
    int nextKey(const QString &table, const QString &key) const;

private:
    int add(const QString &table, const QString &key, QVariantMap row, const QVariantMap &over) const;

    const TestDatabase &FDb;
};
