/*
 * Opens the register's database connection, fills the lists read from it and keeps them in step
 * with writes made elsewhere. Construction sets up the lists, opens the connection, prepares the
 * history and only then reads, either at once or through two background readers. After that a file
 * can be polled for a changed data version, which re-reads the open lists in the background, while
 * a server announces single rows, which are re-read directly. Destruction closes the lists before
 * the connection. The remaining methods hand out new keys, look rows up and reach lists by table
 * number.
 */
#include "DBMain.h"

#include "SqlScripts.h"
#include "db/SqlError.h"
#include "db/BackgroundLoad.h"
#include "db/Engine.h"
#include "db/History.h"
#include "db/SqliteHandle.h"
#include "foundation/Errors.h"
#include "foundation/Messages.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <memory>

TDBModule *DBModule = nullptr;

namespace {

// How long a write waits for a file that another program holds before it is refused.
constexpr int kBusyTimeoutMs = 5000;
// How often the program looks for another program's writes to the same file.
constexpr int kWatchIntervalMs = 3000;

// The left joins keep a person whose post or user is not found; the joined names are then null.
const QString kUserPersonsSql = QStringLiteral(
    "SELECT USERPERSONS.*, POSTS.NAME AS PTNAME, USERS.NAME AS UNAME FROM USERPERSONS\n"
    "LEFT JOIN [POSTS]\n"
    "ON USERPERSONS.ID_POST=POSTS.ID_POST\n"
    "LEFT JOIN [USERS]\n"
    "ON USERPERSONS.ID_USER=USERS.ID_USER");
const QString kPersonsSql = QStringLiteral(
    "SELECT PERSONS.*, POSTS.NAME AS PTNAME, FORESTRES.NAME AS FNAME FROM PERSONS\n"
    "LEFT JOIN [POSTS]\n"
    "ON PERSONS.ID_POST=POSTS.ID_POST\n"
    "LEFT JOIN [FORESTRES]\n"
    "ON PERSONS.ID_FORESTRY=FORESTRES.ID_FORESTRY");
// The user is reached through the person, so a power without a matching person shows neither name.
const QString kPowersSql = QStringLiteral(
    "SELECT POWERS.*, USERPERSONS.FAMILY_NAME, USERS.NAME FROM POWERS\n"
    "LEFT JOIN [USERPERSONS]\n"
    "ON POWERS.ID_USERPERSON=USERPERSONS.ID_USERPERSON\n"
    "LEFT JOIN [USERS]\n"
    "ON USERPERSONS.ID_USER=USERS.ID_USER");

} // namespace

// Qt registers connections by name, so the random part lets several modules exist side by side
// without taking over each other's connection.
TDBModule::TDBModule(const QString &databasePath, QObject *parent, Loading loading)
    : QObject(parent), FConnectionName(QStringLiteral("glademark-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    MainConnection = AddRegisterConnection(databasePath, FConnectionName);
    MainInspections = new TDataList(MainConnection, this);
    Acts = new TDataList(MainConnection, this);
    Cuts = new TDataList(MainConnection, this);
    Violations = new TDataList(MainConnection, this);
    Users = new TDataList(MainConnection, this);
    UserPersons = new TDataList(MainConnection, this);
    Persons = new TDataList(MainConnection, this);
    Posts = new TDataList(MainConnection, this);
    Powers = new TDataList(MainConnection, this);
    Users->setSql(QStringLiteral("SELECT * FROM USERS"));
    UserPersons->setSql(kUserPersonsSql);
    Persons->setSql(kPersonsSql);
    Posts->setSql(QStringLiteral("select * from Posts"));
    Powers->setSql(kPowersSql);
    DataModuleCreate(databasePath, loading);
}

TDBModule::~TDBModule()
{
    DataModuleDestroy();
    MainConnection.close();
    // removeDatabase expects that no QSqlDatabase object still refers to the connection, so the
    // member is emptied first.
    MainConnection = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TDBModule::DataModuleCreate(const QString &databasePath, Loading loading)
{
    // A failed open is shown and not thrown, so the module is still constructed; the later steps
    // test isOpen for themselves.
    if (!MainConnection.open())
        ShowMessage(SqlErrorText(MainConnection.lastError()), QStringLiteral("Ошибка подключения к базе данных"),
                    MsgKind::Error);
    else if (sqlite3 *handle = sharedSqliteHandle(MainConnection))
        InstallBusyWait(handle, kBusyTimeoutMs);
    // Done before the first list is read, so that the lists see the upgraded schema and no write
    // gets in ahead of Attach.
    if (MainConnection.isOpen())
        PrepareHistory(databasePath);

    FDatabasePath = databasePath;
    MainInspections->setSql(INSPECTIONS_VIEW);
    Cuts->setSql(CUTS_LIST);
    Acts->setSql(ACTS_LIST);
    Violations->setSql(VIOLATIONS_LIST);
    const bool server = EngineOf(MainConnection) == TEngine::Postgres;
    // Subscribing, or noting the data version, comes before the reading. A write that lands while
    // the lists are being read is then noticed afterwards; in the opposite order it would be
    // missed.
    if (server && MainConnection.isOpen())
        ListenToOtherWorkstations();
    else
        CheckOtherWriters(); // the version the lists are read at
    // With a closed connection even a background start takes the direct path below, which tries to
    // open once more and tells the failure.
    if (loading == Loading::Background && MainConnection.isOpen()) {
        StartTwoReaders(databasePath);
        // Only this path starts the timer; after Loading::Now a file is watched only once
        // WatchOtherWriters is called.
        if (!server)
            WatchOtherWriters(kWatchIntervalMs);
        return;
    }
    try {
        if (!MainConnection.isOpen() && !MainConnection.open())
            throw AppError(SqlErrorText(MainConnection.lastError()));
        MainInspections->setSql(INSPECTIONS_VIEW);
        MainInspections->open();
        Cuts->setSql(CUTS_LIST);
        Cuts->open();
        Acts->setSql(ACTS_LIST);
        Acts->open();
        // Violations gets its statement but stays closed here, like the reference lists, which
        // have open methods of their own.
        Violations->setSql(VIOLATIONS_LIST);
    } catch (const std::exception &e) {
        ShowMessage(ErrorText(e), QStringLiteral("Ошибка открытия базовых таблиц"), MsgKind::Error);
    }
}

// The acts view on one reader, the sites and the acts on another: each core
// reads a part. The user is told as if they were read one after the other:
// when the acts view fails, that is the one message and the other lists stay
// closed; a failure of the others is told once the acts view is in.
void TDBModule::StartTwoReaders(const QString &databasePath)
{
    // viewIn says the acts view has arrived, told that a message has been shown and no second may
    // follow, and laterFailure holds the other reader's error until the view's outcome is known.
    struct Outcome {
        bool viewIn = false;
        bool told = false;
        QString laterFailure;
    };
    // The handlers run after this method has returned; their copies of the pointer keep the
    // outcome alive.
    auto outcome = std::make_shared<Outcome>();
    auto *view = new TBackgroundLoad(databasePath, {MainInspections}, this);
    // A QPointer, because this reader may already be gone when the view's failure is handled.
    QPointer<TBackgroundLoad> rest = new TBackgroundLoad(databasePath, {Cuts, Acts}, this);
    const auto tell = [outcome](const QString &message) {
        if (outcome->told)
            return;
        outcome->told = true;
        ShowMessage(message, QStringLiteral("Ошибка открытия базовых таблиц"), MsgKind::Error);
    };
    connect(view, &TBackgroundLoad::listLoaded, this, [outcome, tell](TDataList *) {
        outcome->viewIn = true;
        if (!outcome->laterFailure.isEmpty())
            tell(outcome->laterFailure);
    });
    connect(view, &TBackgroundLoad::failed, this, [this, rest, tell](const QString &message) {
        // The sites and acts must not stay open without the acts view: their reader is given up,
        // and whatever it had already filled is closed.
        if (rest) {
            rest->abandon();
            rest->deleteLater();
        }
        Cuts->close(); // when its reader was quicker
        Acts->close();
        tell(message);
    });
    // If the sites fail first, the message waits in laterFailure. It is shown when the view
    // arrives; if the view fails instead, only the view's message appears.
    connect(rest, &TBackgroundLoad::failed, this, [outcome, tell](const QString &message) {
        if (outcome->viewIn)
            tell(message);
        else
            outcome->laterFailure = message;
    });
    view->start();
    rest->start();
}

void TDBModule::PrepareHistory(const QString &databasePath)
{
    try {
        if (History::NeedsUpgrade(MainConnection)) {
            // Used for files only, and with no hook set the upgrade goes straight ahead. An
            // exception from the hook goes to the catch below before Upgrade has changed anything.
            if (BeforeUpgrade && EngineOf(MainConnection) == TEngine::Sqlite)
                BeforeUpgrade(databasePath);
            History::Upgrade(MainConnection);
        }
    } catch (const std::exception &e) {
        // On a file the connection's triggers then find no table and refuse every write; the
        // server's tables have no triggers yet, so its writes go on unrecorded.
        const QString consequence = EngineOf(MainConnection) == TEngine::Postgres
                                        ? QStringLiteral("Изменения данных не будут записываться в историю.")
                                        : QStringLiteral("Изменения данных не будут сохраняться.");
        ShowMessage(QStringLiteral("Не удалось обновить базу данных до версии %1: %2\n%3")
                        .arg(History::Version)
                        .arg(ErrorText(e), consequence),
                    QStringLiteral("Ошибка базы данных"), MsgKind::Error);
    }
    try {
        // Made even when the upgrade failed: without the history's table every write is then refused.
        History::Attach(MainConnection, History::CurrentLogin(), History::CurrentComputer());
    } catch (const std::exception &e) {
        ShowMessage(ErrorText(e), QStringLiteral("Ошибка базы данных"), MsgKind::Error);
    }
}

// Called while the connection is still open, so that no list is open when it is closed and
// removed.
void TDBModule::DataModuleDestroy()
{
    Acts->close();
    Cuts->close();
    MainInspections->close();
    Violations->close();
    ClosePosts();
    ClosePersons();
    ClosePowers();
    CloseUsers();
    CloseUserPersons();
}

void TDBModule::WatchOtherWriters(int intervalMs)
{
    // The timer is made and connected once; a further call only restarts it with the new interval.
    if (!FWatch) {
        FWatch = new QTimer(this);
        connect(FWatch, &QTimer::timeout, this, [this] {
            // Qt does not support exceptions that leave a slot, so a failed check ends here.
            try {
                CheckOtherWriters();
            } catch (const std::exception &e) {
                qWarning("checking for other writers: %s", e.what()); // the next tick tries again
            }
        });
    }
    FWatch->start(intervalMs);
}

// Compares the file's data version with the one in FDataVersion. The first call only records it:
// -1 becomes, say, 5. A later 6 differs and starts a re-read of the open lists. The value -2 is
// set to force this: it equals neither -1 nor a version from the engine, so the next call sees a
// change.
bool TDBModule::CheckOtherWriters()
{
    if (!MainConnection.isOpen() || EngineOf(MainConnection) != TEngine::Sqlite)
        return false;
    QSqlQuery q(MainConnection);
    // Changes only when another connection commits: our own writes refresh
    // their rows as they go.
    RunSql(q, QStringLiteral("PRAGMA data_version"));
    const qint64 version = q.next() ? q.value(0).toLongLong() : -1;
    const bool changed = FDataVersion != -1 && version != FDataVersion; // -1: not asked yet
    FDataVersion = version;
    if (!changed)
        return false;
    // Only one refresh runs at a time. The new version has just been stored and would hide this
    // change from the next call, which is why -2 replaces it.
    if (FRefresh && !FRefresh->isDone()) {
        FDataVersion = -2; // a read is under way: look again next time
        return false;
    }
    QList<TDataList *> open;
    for (TDataList *list : {MainInspections, Cuts, Acts, Violations, Users, UserPersons, Persons, Posts, Powers})
        if (list->isOpen() && !list->isLoading())
            open << list;
    if (open.isEmpty())
        return false;
    if (FRefresh)
        FRefresh->deleteLater();
    FRefresh = new TBackgroundLoad(FDatabasePath, open, this, TBackgroundLoad::Purpose::Refresh);
    connect(FRefresh, &TBackgroundLoad::failed, this, [this](const QString &message) {
        qWarning("re-reading after another program's write: %s", qPrintable(message));
        FDataVersion = -2; // held by the other program now: try again on the next tick
    });
    FRefresh->start();
    return true;
}

void TDBModule::ListenToOtherWorkstations()
{
    QSqlDriver *driver = MainConnection.driver();
    // A refused subscription is only logged: the program goes on, but its lists do not follow the
    // other workstations.
    if (!driver->subscribeToNotification(ChangeChannel)) {
        qWarning("cannot listen to the server's changes: %s", qPrintable(driver->lastError().text()));
        return;
    }
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload) {
                // SelfSource marks what this connection announced itself; the code that made such
                // a write refreshes its own rows.
                if (name != ChangeChannel || source == QSqlDriver::SelfSource)
                    return;
                try {
                    RowChangedElsewhere(payload.toString());
                } catch (const std::exception &e) {
                    qWarning("re-reading a row another workstation changed: %s", e.what());
                }
            });
}

void TDBModule::RowChangedElsewhere(const QString &change)
{
    // "CUTS 42" gives the table CUTS and the key 42. Text that does not split into exactly two
    // parts is ignored.
    const QStringList parts = change.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return;
    const QString table = parts[0].toUpper();
    const qint64 key = parts[1].toLongLong();
    // For these four tables only a list of the same table is re-read, and just the one row. Any
    // other table counts as reference data: "POSTS 5" re-reads row 5 in Posts and the whole of
    // every other open list that is not being edited.
    const bool register_ = table == QLatin1String("INSPECTIONS") || table == QLatin1String("VIOLATIONS")
                           || table == QLatin1String("CLEANING") || table == QLatin1String("CUTS");
    for (TDataList *list : {MainInspections, Cuts, Acts, Violations, Users, UserPersons, Persons, Posts, Powers}) {
        // A list with an edit in progress is passed over, so the user's unsaved row is not
        // disturbed.
        if (!list->isOpen() || list->isEditing())
            continue;
        if (list->tableName().toUpper() == table)
            list->refreshRows({key});
        else if (!register_)
            list->refresh(); // a reference row: any row may show its name
    }
    // The acts view shows its sites' place and forest user.
    if (table == QLatin1String("CUTS") && !MainInspections->isEditing())
        RefreshRowsOf(MainInspections, QStringLiteral("SELECT ID_INSPECTION FROM INSPECTIONS WHERE ID_CUT = :ID"), key);
    // Sent even when no open list shows the table, so listeners need not depend on the lists here.
    Q_EMIT ChangedElsewhere(table, key);
}

// Nothing is reserved: two calls with no insert between them return the same number, so the row
// must be stored before the next key is asked for.
int TDBModule::MaxID(const QString &statement)
{
    QSqlQuery q(MainConnection);
    RunSql(q, statement);
    if (!q.next())
        return 1;
    const QVariant v = q.value(QStringLiteral("MAXID"));
    // SQL's MAX over an empty table still gives one row, holding null, which leads to key 1; a
    // highest key of 41 gives 42.
    return v.isNull() ? 1 : v.toInt() + 1;
}

bool TDBModule::FindsRow(const QString &statement, const QString &param, int value)
{
    QSqlQuery q(MainConnection);
    RunSql(q, statement, {{param, value}});
    return q.next();
}

QList<qint64> TDBModule::Keys(const QString &statement, const QString &param, qint64 value)
{
    QSqlQuery q(MainConnection);
    // Has to be set before the statement runs. The rows are read once from first to last, so the
    // driver need not keep them for moving back.
    q.setForwardOnly(true);
    RunSql(q, statement, {{param, value}});
    QList<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    return keys;
}

void TDBModule::RefreshRowsOf(TDataList *list, const QString &keysSql, qint64 value)
{
    // The key query runs only for an open list; a null or closed one costs nothing.
    if (list && list->isOpen())
        list->refreshRows(Keys(keysSql, QStringLiteral("ID"), value));
}

int TDBModule::NewCutID()
{
    return MaxID(CUTS_MAXID);
}

int TDBModule::NewActID()
{
    return MaxID(ACTS_MAXID);
}

int TDBModule::NewViolationID()
{
    return MaxID(VIOLATION_MAXID);
}

int TDBModule::NewCleaningID()
{
    return MaxID(CLEANING_MAXID);
}

void TDBModule::OpenList(TDataList *list)
{
    // A list that is already open is left as it is and not read again.
    if (!list->isOpen())
        list->open();
}

void TDBModule::OpenPersons() { OpenList(Persons); }
void TDBModule::OpenPosts() { OpenList(Posts); }
void TDBModule::OpenPowers() { OpenList(Powers); }
void TDBModule::OpenUsers() { OpenList(Users); }
void TDBModule::OpenUserPersons() { OpenList(UserPersons); }
void TDBModule::ClosePersons() { Persons->close(); }
void TDBModule::ClosePosts() { Posts->close(); }
void TDBModule::ClosePowers() { Powers->close(); }
void TDBModule::CloseUsers() { Users->close(); }
void TDBModule::CloseUserPersons() { UserPersons->close(); }

// ActsId leads to MainInspections, the view of the acts, and not to Acts, which has no number of
// its own.
TDataList *TDBModule::ListOf(int TableID) const
{
    switch (TableID) {
    case ActsId:
        return MainInspections;
    case CutsId:
        return Cuts;
    case UsersId:
        return Users;
    case UserPersonsId:
        return UserPersons;
    case PersonsId:
        return Persons;
    case PostsID:
        return Posts;
    case PowersID:
        return Powers;
    default:
        return nullptr;
    }
}

bool TDBModule::IsTableEmptyFD(const TDataList *list)
{
    // A closed list counts as empty, whatever its table holds.
    return !list->isOpen() || list->isEmpty();
}

bool TDBModule::IsTableEmpty(int TableID)
{
    const TDataList *list = ListOf(TableID);
    // An unknown number raises an error here, while UpdateTable passes over it silently.
    if (!list)
        throw AppError(QStringLiteral("Неизвестный индекс таблицы в IsTabelEmpty"));
    return IsTableEmptyFD(list);
}

void TDBModule::UpdateTableFD(TDataList *list)
{
    list->refresh();
}

void TDBModule::UpdateTable(int TableID)
{
    // The acts are held in two lists, and both have to be re-read to stay in agreement.
    if (TableID == ActsId) {
        UpdateTableFD(MainInspections);
        UpdateTableFD(Acts);
        return;
    }
    if (TDataList *list = ListOf(TableID))
        UpdateTableFD(list);
}

bool TDBModule::CompressDB()
{
    QSqlQuery q(MainConnection);
    if (q.exec(COMPRESS))
        return true;
    ShowMessage(QStringLiteral("Ошибка при сжатии базы данных: %1").arg(SqlErrorText(q.lastError())),
                QStringLiteral("Ошибка базы данных"), MsgKind::Error);
    return false;
}

QString TDBModule::DBVersion()
{
    QSqlQuery q(MainConnection);
    // The value is read by column name below, so either engine's statement has to return a column
    // called USER_VERSION.
    if (!q.exec(EngineOf(MainConnection) == TEngine::Postgres ? SERVER_VERSION : USER_VERSION) || !q.next())
        throw AppError(SqlErrorText(q.lastError()));
    return q.value(QStringLiteral("USER_VERSION")).toString();
}

int TDBModule::PersonsMaxID() { return MaxID(PERSONS_MAXID); }
int TDBModule::PostMaxID() { return MaxID(POST_MAXID); }
int TDBModule::UsersMaxID() { return MaxID(USERS_MAXID); }
int TDBModule::UserPersonsMaxID() { return MaxID(USERPERSONS_MAXID); }

// A thinning (kinds 7 to 10) has its quality assessed: the act dialog asks for it
// and the printed act states it.
bool TDBModule::ThiningDefined(const TDataList &Query)
{
    const int kind = Query.asInteger(QStringLiteral("ID_CUTKIND"));
    return kind >= 7 && kind <= 10;
}
