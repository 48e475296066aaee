#include "DBMain.h"

#include "SqlScripts.h"
#include "db/SqlError.h"
#include "db/BackgroundLoad.h"
#include "db/SqliteHandle.h"
#include "foundation/Errors.h"
#include "foundation/Messages.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

TDBModule *DBModule = nullptr;

namespace {

// How long a write waits for a file that another program holds before it is refused.
constexpr int kBusyTimeoutMs = 5000;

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
const QString kPowersSql = QStringLiteral(
    "SELECT POWERS.*, USERPERSONS.FAMILY_NAME, USERS.NAME FROM POWERS\n"
    "LEFT JOIN [USERPERSONS]\n"
    "ON POWERS.ID_USERPERSON=USERPERSONS.ID_USERPERSON\n"
    "LEFT JOIN [USERS]\n"
    "ON USERPERSONS.ID_USER=USERS.ID_USER");

} // namespace

TDBModule::TDBModule(const QString &databasePath, QObject *parent, Loading loading)
    : QObject(parent), FConnectionName(QStringLiteral("glademark-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    MainConnection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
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
    MainConnection = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TDBModule::DataModuleCreate(const QString &databasePath, Loading loading)
{
    // Read-write without create: a missing file is an error, never a new empty database.
    MainConnection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    MainConnection.setDatabaseName(QUrl::fromLocalFile(databasePath).toString(QUrl::FullyEncoded)
                                   + QStringLiteral("?mode=rw"));
    if (!MainConnection.open())
        ShowMessage(SqlErrorText(MainConnection.lastError()), QStringLiteral("Ошибка подключения к базе данных"),
                    MsgKind::Error);
    else if (sqlite3 *handle = sharedSqliteHandle(MainConnection))
        InstallBusyWait(handle, kBusyTimeoutMs);

    MainInspections->setSql(INSPECTIONS_VIEW);
    Cuts->setSql(CUTS_LIST);
    Acts->setSql(ACTS_LIST);
    Violations->setSql(VIOLATIONS_LIST);
    if (loading == Loading::Background && MainConnection.isOpen()) {
        auto *load = new TBackgroundLoad(databasePath, {MainInspections, Cuts, Acts}, this);
        connect(load, &TBackgroundLoad::failed, this, [](const QString &message) {
            ShowMessage(message, QStringLiteral("Ошибка открытия базовых таблиц"), MsgKind::Error);
        });
        load->start();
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
        Violations->setSql(VIOLATIONS_LIST);
    } catch (const std::exception &e) {
        ShowMessage(ErrorText(e), QStringLiteral("Ошибка открытия базовых таблиц"), MsgKind::Error);
    }
}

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

int TDBModule::MaxID(const QString &statement)
{
    QSqlQuery q(MainConnection);
    RunSql(q, statement);
    if (!q.next())
        return 1;
    const QVariant v = q.value(QStringLiteral("MAXID"));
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
    q.setForwardOnly(true);
    RunSql(q, statement, {{param, value}});
    QList<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    return keys;
}

void TDBModule::RefreshRowsOf(TDataList *list, const QString &keysSql, qint64 value)
{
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
    return !list->isOpen() || list->isEmpty();
}

bool TDBModule::IsTableEmpty(int TableID)
{
    const TDataList *list = ListOf(TableID);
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
    if (!q.exec(USER_VERSION) || !q.next())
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
