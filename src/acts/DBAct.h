#pragma once

#include "db/DataList.h"
#include "foundation/BasicTypes.h"
#include "foundation/DateTime.h"

#include <QObject>
#include <QString>

// The act editing module: the lists the act and violation dialogs offer, the
// felling site of the act and the act's violations, and the operations that
// open, save and discard an act and store its violations. The act itself is
// the current row of the main data module's Acts.
class TDMAct : public QObject
{
    Q_OBJECT

public:
    explicit TDMAct(QObject *parent = nullptr);
    ~TDMAct() override;

    // The act being edited: the main data module's editable acts list.
    TDataList *Acts() const;

    TDataList *ChairMan = nullptr;
    TDataList *Person2 = nullptr;
    TDataList *Person3 = nullptr;
    TDataList *OtherPerson = nullptr;
    TDataList *Director = nullptr;
    TDataList *UserPerson = nullptr;
    TDataList *Power = nullptr; // follows UserPerson
    TDataList *NotificationType = nullptr;
    TDataList *InspectionType = nullptr;
    TDataList *Cuts = nullptr;     // the act's felling site only, read by key
    TDataList *CutsList = nullptr; // every felling site, for the chooser
    TDataList *Violations = nullptr; // follows the act
    TDataList *AUnits = nullptr;
    TDataList *ViolationTypes = nullptr;
    TDataList *FRConditions = nullptr;
    TDataList *FRPlacements = nullptr;
    TDataList *FRReliabilities = nullptr;
    TDataList *FRMeasures = nullptr;
    TDataList *CQCleanings = nullptr;
    TDataList *CQStates = nullptr;
    TDataList *CQOffers = nullptr;

    // Display widths of the name and post columns of the staff and
    // representative drop-downs, in characters.
    static constexpr int FullNameWidth = 31;
    static constexpr int PostNameWidth = 20;

    // Act lifecycle.
    void OpenAct();
    void InsertAct(int CutID);
    // Stores a changed or new act with its site's inspected flag in one
    // transaction; true when the act is stored (or had nothing to store).
    // A failure is shown and leaves the act's pending row as it was.
    bool PostAct();
    void CancelAct();
    void CloseAct();
    bool Modified() const;
    bool IsEmptyAct() const;
    int ActCutID() const;
    int ActID() const;
    void ClearOtherPerson();
    // Puts a stored act into editing, so that the dialog's fields write to it.
    void EditAct();

    // Felling site.
    bool LocateCut(int CutID);
    QString CutInfo() const;
    int CutID() const;
    bool IsCutsEmpty() const;
    bool ThiningDefined() const;
    bool UndergrowthDefined() const;
    int Tolerance() const;
    void OpenCutsList();
    void CloseCutsList();

    // Violations of the act.
    // Stores a new violation (a new or changed act is stored first); its key,
    // or -1 when the act could not be stored.
    int AddViolation(const TViolation &Value);
    // Stores Value into the current violation; false when the act could not be stored.
    bool EditViolation(const TViolation &Value);
    void GetViolationValue(TViolation &Value) const;
    bool DeleteViolation();
    void CancelViolation();
    bool IsEmptyViolation() const;
    bool ViolationExists(int ViolationTypeID) const;
    bool ViolationCutOver() const { return ViolationExists(6); }
    bool ViolationCutUnder() const { return ViolationExists(7); }
    bool IsViolationInList(int ViolationTypeID) const;

    bool IsPowerValid(int PowerID, const TDateTime &ActDate) const;

private:
    void DataModuleCreate();
    void FollowAct();
    void InspectedEdit();
    void SetUndergrowth();
    void SetThining();
    void RefreshAct(int actID, int cutID);
    QList<TDataList *> OwnLists() const;

    bool FOpen = false;
};

// The one act editing module of the program.
extern TDMAct *DMAct;
