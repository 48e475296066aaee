#pragma once

#include "foundation/BasicTypes.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>

class TDataList;

// The editing module behind the felling-site dialog: the lookup lists of its
// boxes, the site's additional cleaning methods, and the operations that
// start, save, drop and delete a felling site, keep its district and
// forestry district consistent with their region and forest enterprise, and
// add, rename and delete forest users from within the dialog. The felling
// site itself is the current row of the main data module's Cuts.
class TDMCut : public QObject
{
    Q_OBJECT

public:
    explicit TDMCut(QObject *parent = nullptr);
    ~TDMCut() override;

    TDataList *CleaningTypes = nullptr;
    TDataList *Regions = nullptr;
    TDataList *Districts = nullptr; // follows Regions
    TDataList *Forestry = nullptr;
    TDataList *SubForestry = nullptr; // follows Forestry
    TDataList *CutKind = nullptr;
    TDataList *CutTypes = nullptr;
    TDataList *AccountingTypes = nullptr;
    TDataList *Cleanings = nullptr; // follows the felling site
    TDataList *Users = nullptr;

    // The felling site being edited: the main data module's Cuts (DSCuts).
    TDataList *DSCuts() const;

    void OpenCut();
    void CloseCut();
    bool IsOpen() const { return FOpen; }

    void InsertCut();
    // Puts a stored felling site into editing, so that the dialog's fields write to it.
    void EditCut();
    // Stores the felling site; a failure is shown ("Ошибка сохранения лесосеки
    // в БД №1. %s") and leaves it pending; true when it is stored.
    bool PostCut();
    void CancelCut();
    // Refreshes the rows that show the felling site, and those of forest users renamed meanwhile.
    void UpdateCut();
    bool DeleteCut();
    bool IsCutUsed() const;
    bool IsEmptyCut() const;

    // Cleaning methods; adding or changing one stores a changed felling site first.
    int AddCleaning(const TCleaning &Value);
    void EditCleaning(const TCleaning &Value);
    void GetCleaningValue(TCleaning &Value) const;
    bool IsEmptyCleaning() const;
    void DeleteCleaning();

    // The first district of the chosen region / forestry district of the chosen forest enterprise, 0 for none.
    int DistrictID() const;
    int SubForestryID() const;
    void SetDistrict();
    void SetSubforestry();

    // Forest users. UserEdit and UserDelete act on the forest user with Value.ID / UserID.
    void UserAdd(TUser &Value);
    void UserEdit(const TUser &Value);
    bool UserDelete(const QVariant &UserID);
    void CutEditUserValue(const TUser &Value);
    // Refreshes the main data module's forest-user rows changed from the dialog.
    void UserUpdate();

private:
    QList<TDataList *> OwnLists() const;
    void FollowCut();
    // Stores a new or changed felling site before a cleaning method refers to it.
    void SaveForCleaning(bool showFailure);
    void KeepEditing();

    bool FOpen = false;
    QVariant FCutKey; // the felling site whose cleaning methods are shown
    bool FCutKeySet = false;
    QSet<int> FChangedUsers; // forest users added, renamed or deleted while the dialog is open
};

// The one felling-site editing module of the program.
extern TDMCut *DMCut;
