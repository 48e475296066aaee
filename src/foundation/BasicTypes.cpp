#include "BasicTypes.h"

#include "IniFile.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int clampKey(int value)
{
    return std::max(1, value); // an int cannot exceed the upper bound
}

double clampVolume(double x)
{
    if (std::isnan(x) || x < 0.0)
        return 0.0;
    return std::min(x, 2147483647.0);
}

TProgramOptions g_programOptions;

} // namespace

TProgramOptions *ProgramOptions = &g_programOptions;

TPost::TPost() : Name(QStringLiteral("Новая должность")) {}

void TPost::SetID(int value)
{
    FID = clampKey(value);
}

TCustomPerson::TCustomPerson() = default;

void TCustomPerson::SetID(int value)
{
    FID = clampKey(value);
}

void TCustomPerson::SetPostID(int value)
{
    FPostID = clampKey(value);
}

void TCustomPerson::SetDef()
{
    Name = QStringLiteral("Иван");
    FamilyName = QStringLiteral("Иванов");
    PatroName = QStringLiteral("Иванович");
    SetPostID(15);
}

TPerson::TPerson()
{
    FCompanyID = 55;
}

TUserPerson::TUserPerson()
{
    FCompanyID = 1;
    FPostID = 17;
}

TPower::TPower() : Number(QStringLiteral("1")), FUserPerson(std::make_unique<TUserPerson>())
{
    FUserPerson->SetID(1);
    Date = TDateTime::now();
    DateEnd = Date.addMonths(12);
}

TCleaning::TCleaning()
{
    SetOperation(2);
}

void TCleaning::SetOperation(int value)
{
    FOperation = std::clamp(value, 0, 2);
}

bool TPercentCalculator::InRange(double Plan, double Fact, int Tolerance)
{
    const double p = clampVolume(Plan);
    const double f = clampVolume(Fact);
    if (p <= 0.0)
        return f <= 0.0;
    const double a = p * std::abs(double(Tolerance)) / 100.0;
    const double lo = p - a;
    const double hi = p + a;
    return f >= lo && f <= hi;
}

double TPercentCalculator::Percent(double AVolume, double AVolumeCut)
{
    const double v = clampVolume(AVolume);
    const double c = clampVolume(AVolumeCut);
    if (v <= 0.0)
        return 0.0;
    // A planned volume far below a field's 0.001 (a damaged file) can make the
    // ratio overflow: the deviation stays a number, the largest there is.
    const double d = c / v * 100.0 - 100.0;
    return std::isfinite(d) ? d : std::numeric_limits<double>::max();
}

QString TPercentCalculator::PercentStr(double AVolume, double AVolumeCut)
{
    const double d = Percent(AVolume, AVolumeCut);
    // Round the exact decimal value of d half away from zero: print it with
    // plenty of digits first so a binary value just below .x5 is not rounded up,
    // then decide on the digits themselves. The whole part stays digits, as long
    // as it is: past 64 bits an integer conversion gave 0.
    // Qt's own conversion: the C library's would write the locale's decimal comma.
    const QString digits = QString::number(std::abs(d), 'f', 17);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString whole = digits.left(dot);
    int tenths = digits.at(dot + 1).digitValue();
    // Exact halves: the rest after the tenths digit is "5" followed by zeros or
    // more; anything from 5 upward rounds away from zero.
    if (digits.at(dot + 2).digitValue() >= 5 && ++tenths == 10) {
        tenths = 0;
        qsizetype i = whole.size() - 1;
        for (; i >= 0 && whole.at(i) == QLatin1Char('9'); --i)
            whole[i] = QLatin1Char('0');
        if (i >= 0)
            whole[i] = QChar(whole.at(i).unicode() + 1);
        else
            whole.prepend(QLatin1Char('1'));
    }
    const bool isZero = whole == QStringLiteral("0") && tenths == 0;
    QString sign;
    if (d > 0)
        sign = QStringLiteral("+");
    else if (d < 0 && !isZero)
        sign = QStringLiteral("-");
    const QLocale loc;
    return sign + whole + loc.decimalPoint() + QString::number(tenths) + QStringLiteral("%");
}

void TPercentCalculator::SetValues(double ABig, double AMed, double ASml, double AFireWood, double ABush)
{
    FTimber = clampVolume(ABig) + clampVolume(AMed) + clampVolume(ASml);
    FFirewood = clampVolume(AFireWood);
    FBush = clampVolume(ABush);
}

double TPercentCalculator::Total() const
{
    return FTimber + FFirewood + FBush;
}

TDateCreator::TDateCreator() : PermitDate(TDateTime::now()) {}

int TDateCreator::Year() const
{
    return PermitDate.year();
}

TDateTime TDateCreator::CutEnd() const
{
    return TDateTime::encode(Year(), 12, 31);
}

TDateTime TDateCreator::ForwardEnd() const
{
    if (ForwardDateDef)
        return TDateTime::encode(Year() + 1, 3, 31);
    return CutEnd();
}

QString CleaningOperationToStr(int Code)
{
    switch (Code) {
    case 0:
        return QStringLiteral("и");
    case 1:
        return QStringLiteral("или");
    default:
        return QStringLiteral("и(или)");
    }
}

namespace {
const QString kSection = QStringLiteral("ProgramOptions");
}

void TProgramOptions::LoadFromIni(const QString &AFileName)
{
    const TIniFile ini(AFileName);
    FRegionID = ini.ReadInteger(kSection, QStringLiteral("RegionID"), DefRegionID);
    FDistrictID = ini.ReadInteger(kSection, QStringLiteral("DistrictID"), DefDistrictID);
    FPLHOID = ini.ReadInteger(kSection, QStringLiteral("PLHOID"), DefPLHOID);
    FForestryID = ini.ReadInteger(kSection, QStringLiteral("ForestryID"), DefForestryID);
    FSubForestryID = ini.ReadInteger(kSection, QStringLiteral("SubForestryID"), DefSubForestryID);
}

void TProgramOptions::SaveToIni(const QString &AFileName) const
{
    TIniFile ini(AFileName);
    ini.WriteInteger(kSection, QStringLiteral("RegionID"), FRegionID);
    ini.WriteInteger(kSection, QStringLiteral("DistrictID"), FDistrictID);
    ini.WriteInteger(kSection, QStringLiteral("PLHOID"), FPLHOID);
    ini.WriteInteger(kSection, QStringLiteral("ForestryID"), FForestryID);
    ini.WriteInteger(kSection, QStringLiteral("SubForestryID"), FSubForestryID);
    ini.UpdateFile();
}

QString FixedStr(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    const double rounded = std::round(value * factor) / factor;
    return QString::number(rounded, 'f', decimals).replace(QLatin1Char('.'), QLocale().decimalPoint());
}
