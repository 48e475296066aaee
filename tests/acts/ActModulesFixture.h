#pragma once

// Felling sites, acts, powers and violations of known content on a fresh copy
// of the demo database, with the program's globals and a message recorder.
#include "acts/DBAct.h"
#include "db/DBMain.h"
#include "support/AppGlobals.h"
#include "support/MessageRecorder.h"
#include "support/RegisterRows.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>

struct ActModulesFixture {
    explicit ActModulesFixture(TestEngine engine = TestEngine::File) : globals(true, engine) {}

    AppGlobals globals;
    MessageRecorder messages;

    TestDatabase &db() { return *globals.db; }

    RegisterRows rows() { return RegisterRows(db()); }

    int site(const QVariantMap &over = {}) { return rows().site(over); }
    int act(int cut, const QVariantMap &over = {}) { return rows().act(cut, over); }
    int violation(int actID, int type) { return rows().violation(actID, type); }
    int power(const QString &from, const QString &to) { return rows().power({{"DATE", from}, {"DATE_END", to}}); }
    void insert(const QString &table, const QVariantMap &columns) { rows().insert(table, columns); }
    int nextKey(const QString &table, const QString &key) { return rows().nextKey(table, key); }

    // The main lists read again, as after a change made elsewhere.
    void reload()
    {
        DBModule->UpdateTable(ActsId);
        DBModule->UpdateTable(CutsId);
    }

    void selectAct(int id) { DBModule->MainInspections->locate(QStringLiteral("ID_INSPECTION"), id); }

    QVariant stored(const QString &sql, const QVariantMap &binds = {}) { return db().scalar(sql, binds); }
    int count(const QString &sql, const QVariantMap &binds = {}) { return stored(sql, binds).toInt(); }
};
