#pragma once

#include "db/DataList.h"
#include "foundation/BasicTypes.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class TInspectionRecord;
class TBackgroundLoad;
class QTimer;

// Table index: numbers the main lists; the same numbers are the positions of
// the main window's views.
inline constexpr int ActsId = 0;
inline constexpr int CutsId = 1;
inline constexpr int UsersId = 2;
inline constexpr int UserPersonsId = 3;
inline constexpr int PersonsId = 4;
inline constexpr int PostsID = 5;
inline constexpr int PowersID = 6;
// The largest key of the predefined job titles, which are never edited or deleted.
inline constexpr int SystemPostID = 17;

// The main data module: the one database connection, the lists the main window
// shows, identifier allocation and refreshes. The storage operations of each
// subsystem are defined in that subsystem's folder.
class TDBModule : public QObject
{
    Q_OBJECT

public:
    // Connects to databasePath and opens the main lists; failures are shown
    // as messages and start-up goes on. In the background, the lists are read
    // on a worker and arrive after the constructor returns (the program's
    // start-up, so the window shows at once); the messages then come later.
    enum class Loading { Now, Background };
    explicit TDBModule(const QString &databasePath, QObject *parent = nullptr, Loading loading = Loading::Now);
    ~TDBModule() override;

    QSqlDatabase MainConnection;

    // Runs before a register file of an earlier version gets the change
    // history (the program keeps a copy of the file there); raising stops the
    // upgrade, and the register's writes are then refused.
    static inline std::function<void(const QString &file)> BeforeUpgrade;

    TDataList *MainInspections = nullptr;
    TDataList *Acts = nullptr;
    TDataList *Cuts = nullptr;
    TDataList *Violations = nullptr;
    TDataList *Users = nullptr;
    TDataList *UserPersons = nullptr;
    TDataList *Persons = nullptr;
    TDataList *Posts = nullptr;
    TDataList *Powers = nullptr;

    int NewCutID();
    int NewActID();
    int NewViolationID();
    int NewCleaningID();

    void OpenPersons();
    void OpenPosts();
    void OpenPowers();
    void OpenUsers();
    void OpenUserPersons();
    void ClosePersons();
    void ClosePosts();
    void ClosePowers();
    void CloseUsers();
    void CloseUserPersons();

    // Another program writing the same file: every intervalMs the module asks
    // the engine whether the file changed, and re-reads the open lists in the
    // background when it did (keeping each list's current row and filter).
    void WatchOtherWriters(int intervalMs);
    // One such check; true when a re-read was started.
    bool CheckOtherWriters();
    // On the server: a row another workstation wrote ("TABLE key") is read
    // again in every open list of its table (reference rows: the lists whole).
    void RowChangedElsewhere(const QString &change);

Q_SIGNALS:
    void ChangedElsewhere(const QString &table, qint64 key);

public:

    bool IsTableEmpty(int TableID);
    void UpdateTable(int TableID);
    bool CompressDB();
    QString DBVersion();

    // The list of a table index (0..6), or nullptr.
    TDataList *ListOf(int TableID) const;

    // Forest users (defined in src/cuts).
    void UserAdd(TUser &Value);
    void UserEdit(const TUser &Value);
    bool UserDelete();
    bool UserUsed(int ID);
    void UserValue(TUser &Value);
    int UsersCount();

    // Felling sites (defined in src/cuts).
    // Starts a new unsaved felling site with its defaults as the current row
    // of Cuts, dropping any pending change first.
    void InsertCut();
    // Stores the pending felling site and refreshes the rows that show it;
    // raises the database's error with the row still pending.
    void PostCut();
    void CancelCut();
    // Deletes the current felling site with its cleaning methods in one
    // transaction; false (and nothing deleted) when an act names it or a step fails.
    bool DeleteCut();
    bool CutUsed(int CutID);
    void DeleteCleaning(int CutID);

    // Staff, representatives, posts and powers (defined in src/refs).
    void PersonAdd(TPerson &Value);
    void PersonEdit(const TPerson &Value);
    bool PersonDelete();
    void PersonValue(TPerson &Value);
    int PersonsCount();
    bool LocatePerson(int PersonID);
    void UserPersonAdd(TUserPerson &Value);
    void UserPersonEdit(const TUserPerson &Value);
    bool UserPersonDelete();
    void UserPersonValue(TUserPerson &Value);
    void PostInsert(TPost &Value);
    void PostEdit(const TPost &Value);
    bool PostDelete();
    void PostValue(TPost &Value);
    bool PostUsed(int PostID);
    void PowerAdd(TPower &Value);
    void PowerEdit(const TPower &Value);
    bool PowerDelete();
    void PowerValue(TPower &Value);
    int PowersCount();

    // Acts (defined in src/acts).
    // A new unsaved act of the felling site becomes the current row of Acts.
    void InsertAct(int CutID);
    // Deletes the act selected in MainInspections with its violations, and
    // clears its felling site's INSPECTED when no act of it remains, all in
    // one transaction; false when the act is not found or a step fails.
    bool DeleteAct();
    void DeleteViolations(int ActID);

    // Print record (defined in src/printing).
    // The one-record print table; made by the first GenerateAct, owned by this module.
    TInspectionRecord *Inspection = nullptr;
    bool GenerateAct();
    void GetPersonAndPostInAct(int PersonID, QString &PostName, QString &FamilyName, QString &AName,
                               QString &PatroName);
    QString GetUserPersonAndPostInAct(int UserPersonID, QString &APost, QString &AFamily, QString &AName,
                                      QString &APatro);
    static QString GetFamilyName(const QString &AF, const QString &AN, const QString &APn);
    QString GetCutCleaning(int CutID);
    static QString GetUndergrowth(const TDataList &Query);
    static QString GetCutQuality(const TDataList &Query);
    static bool ThiningDefined(const TDataList &Query);

    // The allocation rule: the statement's MAXID plus one, 1 for an empty table.
    int MaxID(const QString &statement);
    // True when the statement with the one integer parameter finds a row.
    bool FindsRow(const QString &statement, const QString &param, int value);
    // The first column of every row the statement with the one integer
    // parameter finds: the keys of the rows a write changed, for refreshRows().
    QList<qint64> Keys(const QString &statement, const QString &param, qint64 value);
    // Re-reads, in an open list, the rows whose keys keysSql (one parameter
    // :ID) finds for value: the rows that show what a write changed.
    void RefreshRowsOf(TDataList *list, const QString &keysSql, qint64 value);

private:
    void DataModuleCreate(const QString &databasePath, Loading loading);
    void DataModuleDestroy();
    void ListenToOtherWorkstations();
    void StartTwoReaders(const QString &databasePath);
    // Upgrades a register of an earlier version and makes the connection
    // record its writes; a failure is told and leaves writes refused.
    void PrepareHistory(const QString &databasePath);
    static bool IsTableEmptyFD(const TDataList *list);
    static void UpdateTableFD(TDataList *list);
    static void OpenList(TDataList *list);

    int PersonsMaxID();
    int PostMaxID();
    int UsersMaxID();
    int UserPersonsMaxID();
    bool PersonUsed(int ID);
    bool UserPersonUsed(int ID);
    bool PowerUsed(int ID);

    QString FConnectionName;
    QString FDatabasePath;
    qint64 FDataVersion = -1;
    QPointer<TBackgroundLoad> FRefresh;
    QTimer *FWatch = nullptr;
};

// The one main data module of the program.
extern TDBModule *DBModule;
