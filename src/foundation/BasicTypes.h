#pragma once

#include "DateTime.h"

#include <QString>
#include <memory>

// Plain records that dialogs and storage pass to each other, the volume and
// date rules of felling sites and acts, and the program options.

inline constexpr int MaxKey = 2147483647;

class TPost
{
public:
    TPost();
    int ID() const { return FID; }
    void SetID(int value);
    QString Name;

private:
    int FID = 0;
};

class TCustomPerson
{
public:
    TCustomPerson();
    virtual ~TCustomPerson() = default;

    int CompanyID() const { return FCompanyID; }
    void SetCompanyID(int value) { FCompanyID = value; }
    int ID() const { return FID; }
    void SetID(int value);
    int PostID() const { return FPostID; }
    void SetPostID(int value);

    QString FamilyName;
    QString Name;
    QString PatroName;

    // Fills the values the person dialog shows for a new person.
    void SetDef();

protected:
    int FCompanyID = 0;
    int FID = 1;
    int FPostID = 0;
};

class TPerson : public TCustomPerson
{
public:
    TPerson();
};

class TUserPerson : public TCustomPerson
{
public:
    TUserPerson();
};

class TPower
{
public:
    TPower();
    virtual ~TPower() = default;
    TPower(const TPower &) = delete;
    TPower &operator=(const TPower &) = delete;

    int ID() const { return FID; }
    void SetID(int value) { FID = value; }
    TUserPerson &UserPerson() { return *FUserPerson; }
    const TUserPerson &UserPerson() const { return *FUserPerson; }

    TDateTime Date;
    TDateTime DateEnd;
    QString Number;

private:
    int FID = 0;
    std::unique_ptr<TUserPerson> FUserPerson;
};

class TUser
{
public:
    int ID() const { return FID; }
    void SetID(int value) { FID = value; }
    QString Name;

private:
    int FID = 0;
};

class TCleaning
{
public:
    TCleaning();
    QString Caption;
    int ID = 3;
    int Operation() const { return FOperation; }
    void SetOperation(int value);

private:
    int FOperation = 2;
};

class TViolation
{
public:
    TViolation() = default;
    virtual ~TViolation() = default;

    double Amount() const { return FAmount; }
    void SetAmount(double value) { FAmount = value; }

    QString ViolationName;
    int ID = 0;
    QString Notice;
    int TypeID = 1;
    int UnitID = 2;
    QString UnitCaption;

private:
    double FAmount = 0.0;
};

// Sums of the five assortments and the deviation of the actual from the planned volume.
class TPercentCalculator
{
public:
    static bool InRange(double Plan, double Fact, int Tolerance);
    static double Percent(double AVolume, double AVolumeCut);
    static QString PercentStr(double AVolume, double AVolumeCut);

    void SetValues(double ABig, double AMed, double ASml, double AFireWood, double ABush);
    double Timber() const { return FTimber; }
    double Total() const;

private:
    double FBush = 0.0;
    double FFirewood = 0.0;
    double FTimber = 0.0;
};

// Felling year and the default felling and hauling deadlines of a permit.
class TDateCreator
{
public:
    TDateCreator();
    TDateTime PermitDate;
    bool ForwardDateDef = true;

    int Year() const;
    TDateTime CutEnd() const;
    TDateTime ForwardEnd() const;
};

QString CleaningOperationToStr(int Code);

// The line break between the parts of the program's messages and of the act's
// composed texts ("\n\r", as they have always been written).
inline const QString LineEnd = QStringLiteral("\n\r");

// A number as "%.Nf" with the user's decimal separator: no group separators,
// halves rounded away from zero.
QString FixedStr(double value, int decimals);

// The default territorial place of the user's work, kept in the INI file.
class TProgramOptions
{
public:
    TProgramOptions() = default;

    int RegionID() const { return FRegionID; }
    void SetRegionID(int v) { FRegionID = v; }
    int DistrictID() const { return FDistrictID; }
    void SetDistrictID(int v) { FDistrictID = v; }
    int PLHOID() const { return FPLHOID; }
    void SetPLHOID(int v) { FPLHOID = v; }
    int ForestryID() const { return FForestryID; }
    void SetForestryID(int v) { FForestryID = v; }
    int SubForestryID() const { return FSubForestryID; }
    void SetSubForestryID(int v) { FSubForestryID = v; }

    void LoadFromIni(const QString &AFileName);
    void SaveToIni(const QString &AFileName) const;

    static constexpr int DefRegionID = 4;
    static constexpr int DefDistrictID = 11;
    static constexpr int DefPLHOID = 4;
    static constexpr int DefForestryID = 61;
    static constexpr int DefSubForestryID = 519;

private:
    int FRegionID = DefRegionID;
    int FDistrictID = DefDistrictID;
    int FPLHOID = DefPLHOID;
    int FForestryID = DefForestryID;
    int FSubForestryID = DefSubForestryID;
};

// The one options object of the program; created at load with the defaults.
extern TProgramOptions *ProgramOptions;
