// Two programs on one register file: each is a data module with its own
// connection, as two workstations on a shared folder would be.
#include "db/DBMain.h"
#include "db/DataList.h"
#include "db/Engine.h"
#include "db/RegisterCopy.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "foundation/Errors.h"
#include "support/MessageRecorder.h"
#include "support/PgServer.h"
#include "support/RegisterQuery.h"
#include "support/RegisterRows.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <functional>

namespace {

using ListOfModule = std::function<TDataList *(TDBModule &)>;

// Makes the row with `key` the current one and opens it for editing.
void editRow(TDataList *list, qint64 key)
{
    QVERIFY(list->locate(list->keyColumn(), key));
    list->edit();
}

QString conflictOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const TRowConflict &e) {
        return e.message();
    }
    return {};
}

const QString kChanged = QStringLiteral("Запись изменена другим пользователем. Данные будут перечитаны.");

} // namespace

Q_DECLARE_METATYPE(ListOfModule)

class TestSharedRegister : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void saveOverAnotherProgramsChangeIsRefused_data();
    void saveOverAnotherProgramsChangeIsRefused();
    void saveOfARowDeletedElsewhereIsRefused();
    void deleteOfAChangedOrDeletedRow();
    void actDeletedAfterAnotherProgramsChangeStaysWhole();
    void ownWritesNeverConflict();
    void insertsAtOnceGetDistinctKeys();
    void anotherProgramsWriteIsSeen();
    void actSavedOverAnotherProgramsChangeKeepsTheInput();
    void readOnlyUserIsToldAndNothingChanges();
    void aHeldRegisterIsWaitedForAWhileOnly();
    void listsReadInTheBackgroundEqualTheOthers();

private:
    void exec(const QString &sql, const QVariantMap &binds = {}) { RunOnRegister(FLocation, sql, binds); }
    QVariant scalar(const QString &sql, const QVariantMap &binds = {}) { return RunOnRegister(FLocation, sql, binds); }
    bool onServer() const { return IsServerLocation(FLocation); }

    QString FLocation;
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TDBModule> FMine;   // this program
    std::unique_ptr<TDBModule> FOther;  // the other workstation
    int FSite = 0;
    int FAct = 0;
};

// Every case on both engines: a file two programs share, and a server database.
void TestSharedRegister::initTestCase_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestSharedRegister::init()
{
    QFETCH_GLOBAL(bool, server);
    FDb = std::make_unique<TestDatabase>();
    RegisterRows rows(*FDb);
    rows.insert(QStringLiteral("USERS"), {{"ID_USER", 1}, {"NAME", "ООО Лес"}});
    rows.insert(QStringLiteral("USERS"), {{"ID_USER", 2}, {"NAME", "ЧУП Бор"}});
    FSite = rows.site({{"ID_USER", 1}, {"AREAUNDER", QVariant()}});
    rows.site({{"ID_USER", 2}, {"COMPARTMENT", "9"}});
    FAct = rows.act(FSite, {{"VOLUMEBIG_CUT", 98.5}, {"OTHER_CLAIM", QVariant()}});
    rows.violation(FAct, 1);
    FLocation = FDb->path();
    if (server) {
        QVERIFY2(PgServer::instance().isRunning(), qPrintable(PgServer::instance().error()));
        try {
            FLocation = PgServer::instance().newDatabase();
            RegisterCopy::copy(FDb->path(), FLocation);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
    FMessages = std::make_unique<MessageRecorder>();
    FMine = std::make_unique<TDBModule>(FLocation);
    FOther = std::make_unique<TDBModule>(FLocation);
    FMine->OpenUsers();
    FOther->OpenUsers();
}

void TestSharedRegister::cleanup()
{
    FMine.reset();
    FOther.reset();
    FMessages.reset();
    FDb.reset();
}

void TestSharedRegister::saveOverAnotherProgramsChangeIsRefused_data()
{
    QTest::addColumn<ListOfModule>("listOf");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("theirColumn");
    QTest::addColumn<QVariant>("theirValue");
    QTest::addColumn<QString>("myColumn");
    QTest::addColumn<QVariant>("myValue");

    const ListOfModule cuts = [](TDBModule &m) { return m.Cuts; };
    const ListOfModule acts = [](TDBModule &m) { return m.Acts; };
    const ListOfModule users = [](TDBModule &m) { return m.Users; };
    QTest::newRow("site: other columns") << cuts << "CUTS" << "COMPARTMENT" << QVariant("17") << "STAND"
                                         << QVariant("4");
    QTest::newRow("act: the volumes") << acts << "INSPECTIONS" << "VOLUMEBIG_CUT" << QVariant(101.25)
                                      << "VOLUMEMED_CUT" << QVariant(7.5);
    QTest::newRow("act: a text set where it was empty")
        << acts << "INSPECTIONS" << "OTHER_CLAIM" << QVariant("Нет") << "DECISION" << QVariant("Акт утвердить.");
    QTest::newRow("forest user: the same column") << users << "USERS" << "NAME" << QVariant("ООО Лес-2")
                                                  << "NAME" << QVariant("ООО Лесхоз");
}

// The other program saves first; this one's save is refused and writes
// nothing, its list shows what the other stored, and what was typed stays
// pending, so the next OK stores it (over the change now seen).
void TestSharedRegister::saveOverAnotherProgramsChangeIsRefused()
{
    QFETCH(ListOfModule, listOf);
    QFETCH(QString, table);
    QFETCH(QString, theirColumn);
    QFETCH(QVariant, theirValue);
    QFETCH(QString, myColumn);
    QFETCH(QVariant, myValue);
    TDataList *mine = listOf(*FMine);
    TDataList *theirs = listOf(*FOther);
    const qint64 key = table == QLatin1String("USERS") ? 1 : table == QLatin1String("CUTS") ? FSite : FAct;
    const QString keyColumn = mine->keyColumn();
    const QString where = QStringLiteral(" FROM %1 WHERE %2 = %3").arg(table, keyColumn).arg(key);

    editRow(mine, key);
    mine->setValue(myColumn, myValue);
    editRow(theirs, key);
    theirs->setValue(theirColumn, theirValue);
    theirs->post();

    QCOMPARE(conflictOf([&] { mine->post(); }), kChanged);
    QCOMPARE(scalar(QStringLiteral("SELECT ") + theirColumn + where), theirValue);
    QVERIFY(mine->isEditing());
    QCOMPARE(mine->value(myColumn), myValue);
    if (myColumn != theirColumn)
        QCOMPARE(mine->value(theirColumn), theirValue); // the fields show the other's change

    mine->post();
    QCOMPARE(scalar(QStringLiteral("SELECT ") + myColumn + where), myValue);
    if (myColumn != theirColumn)
        QCOMPARE(scalar(QStringLiteral("SELECT ") + theirColumn + where), theirValue);
    QCOMPARE(mine->value(myColumn), myValue);
}

void TestSharedRegister::saveOfARowDeletedElsewhereIsRefused()
{
    editRow(FMine->Users, 2);
    FMine->Users->setValue(QStringLiteral("NAME"), QStringLiteral("ЧУП Бор-2"));
    exec(QStringLiteral("DELETE FROM USERS WHERE ID_USER = 2"));

    QCOMPARE(conflictOf([&] { FMine->Users->post(); }),
             QStringLiteral("Запись удалена другим пользователем. Сохранить изменения нельзя."));
    QVERIFY(!scalar(QStringLiteral("SELECT 1 FROM USERS WHERE ID_USER = 2")).isValid()); // not written back
    QVERIFY(FMine->Users->isEditing());
    QCOMPARE(FMine->Users->asString(QStringLiteral("NAME")), QStringLiteral("ЧУП Бор-2"));
}

void TestSharedRegister::deleteOfAChangedOrDeletedRow()
{
    TDataList *users = FMine->Users;
    QVERIFY(users->locate(QStringLiteral("ID_USER"), 2));
    exec(QStringLiteral("UPDATE USERS SET NAME = 'ЧУП Бор и К' WHERE ID_USER = 2"));
    QCOMPARE(conflictOf([&] { users->deleteCurrent(); }), kChanged);
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM USERS WHERE ID_USER = 2")).toString(),
             QStringLiteral("ЧУП Бор и К"));
    QCOMPARE(users->asString(QStringLiteral("NAME")), QStringLiteral("ЧУП Бор и К")); // read again

    // Seen now, it goes.
    users->deleteCurrent();
    QVERIFY(!scalar(QStringLiteral("SELECT 1 FROM USERS WHERE ID_USER = 2")).isValid());

    // Deleted by the other program first: the list lets it go too.
    QVERIFY(users->locate(QStringLiteral("ID_USER"), 1));
    exec(QStringLiteral("DELETE FROM USERS WHERE ID_USER = 1"));
    QCOMPARE(conflictOf([&] { users->deleteCurrent(); }), QStringLiteral("Запись уже удалена другим пользователем."));
    QCOMPARE(users->rowOfKey(1), -1);
    QCOMPARE(users->rowCount(), 0);
}

// Deleting an act another program has changed since: refused with the
// reason; the act, its violations and its site's flag stay as they were.
void TestSharedRegister::actDeletedAfterAnotherProgramsChangeStaysWhole()
{
    QVERIFY(FMine->MainInspections->locate(QStringLiteral("ID_INSPECTION"), FAct));
    exec(QStringLiteral("UPDATE INSPECTIONS SET DECISION = 'Пересмотреть' WHERE ID_INSPECTION = :ID"), {{"ID", FAct}});
    QCOMPARE(conflictOf([&] { FMine->DeleteAct(); }), kChanged);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :ID"), {{"ID", FAct}}).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID"), {{"ID", FSite}}).toInt(), 1);
    QCOMPARE(FMine->Acts->value(FMine->Acts->rowOfKey(FAct), FMine->Acts->fieldIndex(QStringLiteral("DECISION")))
                 .toString(),
             QStringLiteral("Пересмотреть"));
    // Seen now, it goes whole.
    QVERIFY(FMine->MainInspections->locate(QStringLiteral("ID_INSPECTION"), FAct));
    QVERIFY(FMine->DeleteAct());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :ID"), {{"ID", FAct}}).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :ID"), {{"ID", FSite}}).toInt(), 0);
}

// Values of every kind, written by this program and read back as stored
// (an integer into a real column, NULLs, dates, texts), never look like
// another program's change.
void TestSharedRegister::ownWritesNeverConflict()
{
    TDataList *cuts = FMine->Cuts;
    const qint64 site = FSite;
    editRow(cuts, site);
    cuts->setValue(QStringLiteral("AREA"), 3);              // an integer into a REAL column
    cuts->setValue(QStringLiteral("VOLUMEBIG"), 0.1 + 0.2); // no short decimal form
    cuts->setValue(QStringLiteral("PERMIT_NUMBER"), 457);   // a number into a TEXT column
    cuts->setValue(QStringLiteral("AREAUNDER"), QVariant()); // NULL stays NULL
    cuts->post();
    for (int round = 0; round < 3; ++round) {
        editRow(cuts, site);
        cuts->setValue(QStringLiteral("STAND"), QString::number(round));
        cuts->post();
        editRow(FMine->Acts, FAct);
        FMine->Acts->setValue(QStringLiteral("VOLUMEMED_CUT"), 1.0 / 3 + round);
        FMine->Acts->post();
    }
    QCOMPARE(scalar(QStringLiteral("SELECT STAND FROM CUTS WHERE ID_CUT = :ID"), {{"ID", site}}).toString(),
             QStringLiteral("2"));
    QCOMPARE(scalar(QStringLiteral("SELECT AREA FROM CUTS WHERE ID_CUT = :ID"), {{"ID", site}}).toDouble(), 3.0);
}

// Both programs start a new forest user with the key each computed before
// the other stored: both are stored, under different keys.
void TestSharedRegister::insertsAtOnceGetDistinctKeys()
{
    TUser first;
    TUser second;
    first.Name = QStringLiteral("ИП Берёза");
    second.Name = QStringLiteral("ИП Осина");
    const int key = FMine->Users->rowCount() + 1;
    for (TDataList *users : {FMine->Users, FOther->Users}) {
        users->append();
        users->setValue(QStringLiteral("ID_USER"), key);
    }
    FMine->Users->setValue(QStringLiteral("NAME"), first.Name);
    FOther->Users->setValue(QStringLiteral("NAME"), second.Name);
    FMine->Users->post();
    FOther->Users->post();
    QCOMPARE(FMine->Users->postedKey(), qint64(key));
    QCOMPARE(FOther->Users->postedKey(), qint64(key + 1));
    QCOMPARE(FOther->Users->asInteger(QStringLiteral("ID_USER")), key + 1);
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM USERS WHERE ID_USER = :K"), {{"K", key + 1}}).toString(),
             second.Name);

    // Through the storage operation: the key handed back is the stored one.
    FOther->UserAdd(second);
    FMine->UserAdd(first);
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM USERS WHERE ID_USER = :K"), {{"K", first.ID()}}).toString(),
             first.Name);
    QCOMPARE(first.ID(), second.ID() + 1);
}

// The other program's write reaches this one's open lists without a command:
// the rows change, the current row and the filter stay.
void TestSharedRegister::anotherProgramsWriteIsSeen()
{
    // The file is asked every few seconds; the server tells at once.
    const auto look = [this] { return onServer() || FMine->CheckOtherWriters(); };
    QVERIFY(!FMine->CheckOtherWriters());
    TDataList *cuts = FMine->Cuts;
    cuts->setFilter([](const TDataList &list, int raw) {
        return list.rawValue(raw, list.fieldIndex(QStringLiteral("COMPARTMENT"))).toString() != QLatin1String("5");
    });
    QCOMPARE(cuts->rowCount(), 2);
    QVERIFY(cuts->locate(QStringLiteral("ID_CUT"), FSite));
    const int otherSite = FMine->Cuts->value(1 - cuts->currentRow(), 0).toInt();

    editRow(FOther->Cuts, otherSite);
    FOther->Cuts->setValue(QStringLiteral("STAND"), QStringLiteral("88"));
    FOther->Cuts->post();
    QVERIFY(look());
    QTRY_COMPARE(cuts->value(cuts->rowOfKey(otherSite), cuts->fieldIndex(QStringLiteral("STAND"))).toString(),
                 QStringLiteral("88"));
    QCOMPARE(cuts->asInteger(QStringLiteral("ID_CUT")), FSite);

    // Into the filter's reach: the row leaves the view.
    editRow(FOther->Cuts, otherSite);
    FOther->Cuts->setValue(QStringLiteral("COMPARTMENT"), QStringLiteral("5"));
    FOther->Cuts->post();
    QVERIFY(look());
    QTRY_COMPARE(cuts->rowCount(), 1);
    QCOMPARE(cuts->asInteger(QStringLiteral("ID_CUT")), FSite);

    // Its own writes are not another program's.
    editRow(cuts, FSite);
    cuts->setValue(QStringLiteral("STAND"), QStringLiteral("3"));
    cuts->post();
    QVERIFY(!FMine->CheckOtherWriters());
    QVERIFY(FMessages->messages().isEmpty());
}

// An act saved while another program changed it: the save is refused with
// the message, nothing is written, the site is not marked twice, and the next
// save stores what the user typed.
void TestSharedRegister::actSavedOverAnotherProgramsChangeKeepsTheInput()
{
    editRow(FMine->Acts, FAct);
    FMine->Acts->setValue(QStringLiteral("VOLUMEBIG_CUT"), 120.0);
    exec(QStringLiteral("UPDATE INSPECTIONS SET VOLUMEMED_CUT = 12 WHERE ID_INSPECTION = :ID"), {{"ID", FAct}});
    {
        TTransaction tx(FMine->MainConnection); // as the act's save: its pending row stays
        QCOMPARE(conflictOf([&] { FMine->Acts->post(); }), kChanged);
    } // rolled back, as a failed save is
    QCOMPARE(scalar(QStringLiteral("SELECT VOLUMEBIG_CUT FROM INSPECTIONS WHERE ID_INSPECTION = :ID"),
                         {{"ID", FAct}}).toDouble(), 98.5);
    QVERIFY(FMine->Acts->isEditing());
    QCOMPARE(FMine->Acts->asFloat(QStringLiteral("VOLUMEBIG_CUT")), 120.0);
    QCOMPARE(FMine->Acts->asFloat(QStringLiteral("VOLUMEMED_CUT")), 12.0);
    FMine->Acts->post();
    QCOMPARE(scalar(QStringLiteral("SELECT VOLUMEBIG_CUT FROM INSPECTIONS WHERE ID_INSPECTION = :ID"),
                         {{"ID", FAct}}).toDouble(), 120.0);
}

// A server user with only read rights opens everything; a write is refused
// with the reason, and nothing changes.
void TestSharedRegister::readOnlyUserIsToldAndNothingChanges()
{
    if (!onServer())
        QSKIP("rights are the server's");
    FMine.reset();
    FMine = std::make_unique<TDBModule>(PgServer::instance().readOnlyLocation(FLocation));
    QVERIFY(FMine->Cuts->isOpen());
    QVERIFY(FMine->MainInspections->rowCount() > 0);
    editRow(FMine->Acts, FAct);
    FMine->Acts->setValue(QStringLiteral("VOLUMEBIG_CUT"), 5.0);
    try {
        FMine->Acts->post();
        QFAIL("a reader wrote");
    } catch (const AppError &e) {
        // The reason, then the server's own message without its severity
        // word and lines of context.
        QVERIFY2(e.message().startsWith(QStringLiteral("нет прав на изменение данных на сервере (")),
                 qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QLatin1Char('\n')) && !e.message().contains(QStringLiteral(":  ")),
                 qPrintable(e.message()));
    }
    QVERIFY(FMine->Acts->isEditing()); // what was typed stays
    QCOMPARE(scalar(QStringLiteral("SELECT VOLUMEBIG_CUT FROM INSPECTIONS WHERE ID_INSPECTION = :ID"),
                    {{"ID", FAct}}).toDouble(), 98.5);
    FMine->Acts->cancel();
    FMine->OpenUsers();
    QVERIFY(FMine->Users->locate(QStringLiteral("ID_USER"), 2));
    QVERIFY_THROWS_EXCEPTION(AppError, FMine->Users->deleteCurrent());
    QVERIFY(scalar(QStringLiteral("SELECT 1 FROM USERS WHERE ID_USER = 2")).isValid());
}

// Another workstation holding a table must not freeze this one for as long
// as it holds it: a write waits a few seconds, as on a busy file, then fails
// with the reason.
void TestSharedRegister::aHeldRegisterIsWaitedForAWhileOnly()
{
    if (!onServer())
        QSKIP("a file's wait is the busy handler's, tested with the act dialog");
    QSqlQuery q(FMine->MainConnection);
    RunSql(q, QStringLiteral("SHOW lock_timeout"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("5s"));
}

// The program starts with its lists read on a worker (on the server through
// a connection of the worker's own) and shows the same rows.
void TestSharedRegister::listsReadInTheBackgroundEqualTheOthers()
{
    TDBModule later(FLocation, nullptr, TDBModule::Loading::Background);
    QTRY_VERIFY(later.Acts->isOpen());
    QVERIFY(later.MainInspections->isOpen());
    QVERIFY(later.Cuts->isOpen());
    for (const auto &[mine, theirs] : {std::pair{FMine->MainInspections, later.MainInspections},
                                        std::pair{FMine->Cuts, later.Cuts}, std::pair{FMine->Acts, later.Acts}}) {
        // The server may hand rows out in another order from one read to the next.
        const auto rows = [](const TDataList *list) {
            QStringList all;
            for (int r = 0; r < list->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < list->columnCount(); ++c)
                    cells << list->value(r, c).toString();
                all << cells.join(QLatin1Char('|'));
            }
            all.sort();
            return all;
        };
        QVERIFY(mine->rowCount() > 0);
        QCOMPARE(rows(theirs), rows(mine));
    }
    // A save goes through at once and the list shows it.
    editRow(later.Cuts, FSite);
    later.Cuts->setValue(QStringLiteral("STAND"), QStringLiteral("41"));
    later.Cuts->post();
    QCOMPARE(scalar(QStringLiteral("SELECT STAND FROM CUTS WHERE ID_CUT = :ID"), {{"ID", FSite}}).toString(),
             QStringLiteral("41"));
    QVERIFY(FMessages->messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestSharedRegister)
#include "tst_sharedregister.moc"
