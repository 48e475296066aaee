/*
 * Keeps one act as a list of values that runs parallel to a fixed table of field definitions, so a
 * field's index in the table is also its place in the list. The table and the name index are built
 * once, on first use, and shared by all records. Append fills the list with empty values, SetValue
 * converts a value to its field's kind before storing it, and Value reads it back; lookups by name
 * go through CheckedIndex, which refuses an unknown one.
 */
#include "printing/ActPrintRecord.h"

#include "foundation/Errors.h"

#include <QHash>

namespace {

QVector<TFieldDef> makeFieldDefs()
{
    using K = TFieldKind;
    // Names must stay unique without regard to case: FieldIndex keeps one index per upper-cased
    // name, so a repeated name would hide the earlier field.
    QVector<TFieldDef> f = {
        {"ID_INSPECTION", K::Integer, 0},
        {"DATE", K::Date, 0},
        {"REGION_NAME", K::String, 12},
        {"DISTRICT_NAME", K::String, 100},
        {"FORESTRY_NAME", K::String, 100},
        {"SUBFORESTRY_NAME", K::String, 60},
        {"INSPECTOR", K::String, 120},
        {"USER", K::String, 220},
        {"POWER_NUMBER", K::String, 12},
        {"POWER_DATE", K::Date, 0},
        {"NOTIFICATION_DATE", K::Date, 0},
        {"NOTIFICATION_NAME", K::String, 12},
        {"PERSON2", K::String, 120},
        {"PERSON3", K::String, 120},
        {"INSPECTIONTYPE", K::String, 12},
        {"COMPARTMENT", K::String, 10},
        {"STAND", K::String, 20},
        {"CUT", K::Integer, 0},
        {"PERMITNUMBER", K::String, 5},
        {"PERMITDATE", K::Date, 0},
        {"PERMITISSUED", K::String, 100},
        {"CUT_END", K::Date, 0},
        {"FORWARD_END", K::Date, 0},
        {"CUT_TYPE", K::String, 10},
        {"ACCOUNTING_TIPE", K::String, 115},
        {"CLEARING", K::String, 2000},
        {"UNDERGROWTH", K::String, 250},
        {"CUT_QUALITY", K::String, 250},
        {"USER_CLAIM", K::String, 250},
        {"INSPECTOR_CLAIM", K::String, 250},
        {"OTHER_CLAIM", K::String, 250},
        {"DESIGION", K::String, 250},
        {"AREA", K::Float, 0},
        {"AREA_CUT", K::Float, 0},
        {"INSPECTORPOSTNAME", K::String, 30},
        {"INSPECTORNAME", K::String, 30},
        {"PERSON2POSTNAME", K::String, 30},
        {"PERSON2NAME", K::String, 30},
        {"PERSON3POSTNAME", K::String, 30},
        {"PERSON3NAME", K::String, 30},
        {"DIRECTORNAME", K::String, 30},
        {"OTHERNAME", K::String, 30},
        {"ANNEXES", K::String, 300},
        {"USERNAME", K::String, 30},
    };
    // "VOLUME" with "_CUT" gives VOLUME_CUT. Three suffixes by seven volumes make 21 fields; the
    // two UNDER fields add four more, as "_NF" has neither.
    for (const char *suffix : {"", "_CUT", "_NF"}) {
        for (const char *volume :
             {"VOLUME", "VOLUMETIMBER", "VOLUMEBIG", "VOLUMEMED", "VOLUMESML", "VOLUMEFIREWOOD", "VOLUMEBRUSH"})
            f.append({QLatin1String(volume) + QLatin1String(suffix), K::Float, 0});
        if (QLatin1String(suffix) != QLatin1String("_NF")) {
            f.append({QStringLiteral("AREAUNDER") + QLatin1String(suffix), K::Float, 0});
            f.append({QStringLiteral("AMOUNTUNDER") + QLatin1String(suffix), K::Float, 0});
        }
    }
    f.append({QStringLiteral("VIOLCOUNT"), K::Integer, 0});
    // 13 is the length of "не установлен" (2 + 1 + 10), the text used when there is no date; a
    // printed date takes 10.
    f.append({QStringLiteral("FORWARD_END_STR"), K::String, 13});
    return f;
}

QVariant emptyValue(TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::Integer:
        return 0;
    case TFieldKind::Date:
        return TInspectionRecord::DayZero();
    case TFieldKind::Float:
        return 0.0;
    case TFieldKind::String:
        break;
    }
    return QString();
}

} // namespace

TInspectionRecord::TInspectionRecord(QObject *parent) : QObject(parent) {}

const QVector<TFieldDef> &TInspectionRecord::FieldDefs()
{
    static const QVector<TFieldDef> defs = makeFieldDefs();
    return defs;
}

int TInspectionRecord::FieldIndex(const QString &name)
{
    // The keys are upper-cased here and the name again at lookup, which is what makes "Date" and
    // "DATE" find the same field.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < FieldDefs().size(); ++i)
            h.insert(FieldDefs().at(i).Name.toUpper(), i);
        return h;
    }();
    return index.value(name.toUpper(), -1);
}

void TInspectionRecord::Clear()
{
    FHasRecord = false;
    FValues.clear();
}

void TInspectionRecord::Append()
{
    // Dropping the old values first makes a second Append restart the record instead of
    // lengthening the list past the field table.
    FValues.clear();
    for (const TFieldDef &def : FieldDefs())
        FValues.append(emptyValue(def.Kind));
    FHasRecord = true;
}

int TInspectionRecord::CheckedIndex(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw AppError(QStringLiteral("Поле %1 не найдено").arg(name));
    return i;
}

void TInspectionRecord::SetValue(const QString &name, const QVariant &value)
{
    const int i = CheckedIndex(name);
    // The name is checked before this, so an unknown field throws without starting a record.
    if (!FHasRecord)
        Append();
    switch (FieldDefs().at(i).Kind) {
    case TFieldKind::Integer:
        FValues[i] = value.toInt();
        break;
    case TFieldKind::Date:
        // A null becomes day zero, the same value Append gives an untouched date, and so prints
        // blank.
        FValues[i] = value.isNull() ? DayZero() : value.toDate();
        break;
    case TFieldKind::Float:
        FValues[i] = value.toDouble();
        break;
    case TFieldKind::String:
        FValues[i] = value.toString();
        break;
    }
}

QString TInspectionRecord::DateText(const QDate &date)
{
    if (!date.isValid() || date == DayZero())
        return {};
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QVariant TInspectionRecord::Value(const QString &name) const
{
    const int i = CheckedIndex(name);
    // Without a record the result is a null variant, so AsInteger gives 0 and AsDate an invalid
    // date, not day zero.
    return FHasRecord ? FValues.at(i) : QVariant();
}
