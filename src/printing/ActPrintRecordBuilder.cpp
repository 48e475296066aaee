// The print record of one act: TDBModule's members that build `Inspection`
// and open the act's violations.
#include "db/DBMain.h"
#include "db/SqlScripts.h"
#include "foundation/BasicTypes.h"
#include "printing/ActPrintRecord.h"

#include <QLocale>

namespace {

// The act with everything printed about it, read by its key. The acts list may
// hold only the columns its grid shows, so the record never reads from it.
const QString &actByKeySql()
{
    // The list's own statement becomes a derived table and the key is filtered outside it, so the
    // columns here follow whatever that statement selects.
    static const QString sql =
        QStringLiteral("SELECT * FROM (%1) AS ACT WHERE ID_INSPECTION = :ID_INSPECTION").arg(INSPECTIONS_LIST);
    return sql;
}

struct PersonParts {
    QString Post, Family, Name, Patro;
    // All four go into one arg call, so a "%1" inside a name is not taken for a placeholder. The
    // separators stay when parts are empty: a person without a row gives three spaces here, while
    // ShortName gives an empty text.
    QString Line() const { return QStringLiteral("%1 %2 %3 %4").arg(Post, Family, Name, Patro); }
    QString ShortName() const { return TDBModule::GetFamilyName(Family, Name, Patro); }
};

// One looked-up row of a person statement; no row leaves every part empty.
void readPerson(const QSqlDatabase &db, const QString &sql, const QString &param, int id, PersonParts &parts)
{
    TDataList q(db);
    q.setSql(sql);
    q.setParam(param, id);
    q.open();
    // Cleared before the row check, so a reused object cannot keep the previous person's parts.
    parts = {};
    if (q.isEmpty())
        return;
    parts.Post = q.asString(QStringLiteral("POST_NAME"));
    parts.Family = q.asString(QStringLiteral("FAMILY_NAME"));
    parts.Name = q.asString(QStringLiteral("NAME"));
    parts.Patro = q.asString(QStringLiteral("PATRO_NAME"));
}

} // namespace

// All four outputs are overwritten on return, with empty texts when the key finds no row.
void TDBModule::GetPersonAndPostInAct(int PersonID, QString &PostName, QString &FamilyName, QString &AName,
                                      QString &PatroName)
{
    PersonParts p;
    readPerson(MainConnection, PERSON_IN_ACT, QStringLiteral("ID_PERSON"), PersonID, p);
    PostName = p.Post;
    FamilyName = p.Family;
    AName = p.Name;
    PatroName = p.Patro;
}

// Works as GetPersonAndPostInAct does, but on the user's representatives, and also returns the
// four parts joined into one line.
QString TDBModule::GetUserPersonAndPostInAct(int UserPersonID, QString &APost, QString &AFamily, QString &AName,
                                             QString &APatro)
{
    PersonParts p;
    readPerson(MainConnection, USERPERSON_IN_ACT, QStringLiteral("ID_USERPERSON"), UserPersonID, p);
    APost = p.Post;
    AFamily = p.Family;
    AName = p.Name;
    APatro = p.Patro;
    return p.Line();
}

QString TDBModule::GetFamilyName(const QString &AF, const QString &AN, const QString &APn)
{
    // A patronymic alone is not enough for a short name. Otherwise the initials follow the family
    // name: "Abcd", "Efg", "Hij" give "Abcd E.H.".
    if (AF.isEmpty() && AN.isEmpty())
        return {};
    return QStringLiteral("%1 %2.%3.").arg(AF, AN.left(1), APn.left(1));
}

QString TDBModule::GetCutCleaning(int CutID)
{
    TDataList q(MainConnection);
    q.setSql(CLEANING_LIST);
    q.setParam(QStringLiteral("ID_CUT"), CutID);
    q.open();
    QString result;
    for (int row = 0; row < q.rowCount(); ++row) {
        q.setCurrentRow(row);
        // Each operation brings its own leading space, so the result can be appended straight to
        // another text, and no operations add nothing to it.
        result += QStringLiteral(" %1 %2").arg(CleaningOperationToStr(q.asInteger(QStringLiteral("OPERATION"))),
                                               q.asString(QStringLiteral("NAME")));
    }
    return result;
}

// Reads the row the query stands on, so the caller must have it open and positioned. An area of 0
// or 0.0005 gives the fixed "not assessed" text; 0.001 gives the full sentence.
QString TDBModule::GetUndergrowth(const TDataList &Query)
{
    // Every stored area from the double nearest to 0.001 upwards is assessed;
    // "> 0.001" in double arithmetic would leave that very value out.
    if (!(Query.asFloat(QStringLiteral("AREAUNDER")) >= 0.001))
        return QStringLiteral("не оценивается");
    const QLocale locale;
    // The looked-up names are lower-cased because they stand in the middle of a sentence; the free
    // text at the end keeps its case as typed.
    return QStringLiteral("общее состояние - %1, размещение - %2, надежность возобновления выруки хозяйственно "
                          "ценными породами - %3, необходимые меры по воспроизводству лесов - %4. %5")
        .arg(locale.toLower(Query.asString(QStringLiteral("FRC_NAME"))),
             locale.toLower(Query.asString(QStringLiteral("FRP_NAME"))),
             locale.toLower(Query.asString(QStringLiteral("FRR_NAME"))),
             locale.toLower(Query.asString(QStringLiteral("FRM_NAME"))),
             Query.asString(QStringLiteral("UNDERGROWTH")));
}

// Built like GetUndergrowth, but ThiningDefined decides whether there is anything to assess. The
// density is written with one decimal and the default locale's separator.
QString TDBModule::GetCutQuality(const TDataList &Query)
{
    if (!ThiningDefined(Query))
        return QStringLiteral("не оценивается");
    const QLocale locale;
    return QStringLiteral("полнота после рубки %1, очистка лесосеки - %2, общее состояние лесного насаждения - %3, "
                          "предложения по проведению мероприятий - %4. %5")
        .arg(locale.toString(Query.asFloat(QStringLiteral("DENSITY")), 'f', 1),
             locale.toLower(Query.asString(QStringLiteral("CQC_NAME"))),
             locale.toLower(Query.asString(QStringLiteral("CQS_NAME"))),
             locale.toLower(Query.asString(QStringLiteral("CQO_NAME"))),
             Query.asString(QStringLiteral("CUT_QUALITY")));
}

// Takes the key from the acts list, reads the act by it, fills Inspection and opens Violations
// last. False means there is nothing to print; both such exits come before anything is cleared, so
// the previous record and violations are then left as they were. A failure while filling throws
// instead.
bool TDBModule::GenerateAct()
{
    if (!MainInspections->isOpen() || MainInspections->currentRow() < 0)
        return false;
    const int actID = MainInspections->asInteger(QStringLiteral("ID_INSPECTION"));

    TDataList act(MainConnection);
    act.setSql(actByKeySql());
    act.setParam(QStringLiteral("ID_INSPECTION"), actID);
    act.open();
    if (act.isEmpty()) // gone since the list was read: there is nothing to print
        return false;

    // Created at the first print, owned by the module and refilled for later acts, so the object
    // stays the same from print to print.
    if (!Inspection)
        Inspection = new TInspectionRecord(this);
    // Closed before the new act is filled in, so a failure on the way cannot leave the former
    // act's violations open beside an empty record.
    Violations->close();
    Inspection->Clear();
    try {
        Inspection->Append();
        TInspectionRecord &r = *Inspection;
        const auto s = [&act](const char *column) { return act.asString(QLatin1String(column)); };
        const auto date = [&act](const char *column) { return act.asDateTime(QLatin1String(column)).date(); };
        // Works only where the act's column and the record's field share a name. That name must be
        // in FieldDefs: the index goes to at() without the check SetValue makes. The field's
        // declared kind picks the typed read.
        const auto copy = [&](const char *column) {
            const QString name = QLatin1String(column);
            switch (TInspectionRecord::FieldDefs().at(TInspectionRecord::FieldIndex(name)).Kind) {
            case TFieldKind::Integer:
                r.SetValue(name, act.asInteger(name));
                break;
            case TFieldKind::Date:
                r.SetValue(name, date(column));
                break;
            case TFieldKind::Float:
                r.SetValue(name, act.asFloat(name));
                break;
            case TFieldKind::String:
                r.SetValue(name, s(column));
                break;
            }
        };

        for (const char *column : {"ID_INSPECTION", "DATE", "REGION_NAME", "DISTRICT_NAME", "FORESTRY_NAME",
                                   "SUBFORESTRY_NAME", "NOTIFICATION_DATE", "NOTIFICATION_NAME", "POWER_NUMBER",
                                   "POWER_DATE", "USER_CLAIM", "INSPECTOR_CLAIM", "OTHER_CLAIM", "COMPARTMENT",
                                   "STAND", "CUT", "CUT_TYPE", "CUT_END", "FORWARD_END", "ANNEXES"})
            copy(column);

        PersonParts rep;
        // This call also fills rep, so it must come before ShortName is taken from it below.
        const QString repLine = GetUserPersonAndPostInAct(act.asInteger(QStringLiteral("ID_USERPERSON")), rep.Post,
                                                          rep.Family, rep.Name, rep.Patro);
        r.SetValue(QStringLiteral("USER"), QStringLiteral("%1, %2").arg(s("USER_NAME"), repLine));
        r.SetValue(QStringLiteral("USERNAME"), rep.ShortName());
        // From here on many columns and fields differ in name, such as DECISION and DESIGION, so
        // copy cannot serve them.
        r.SetValue(QStringLiteral("INSPECTIONTYPE"), s("TYPE_NAME"));
        r.SetValue(QStringLiteral("DESIGION"), s("DECISION"));

        // A row with a null line prints the short name alone. Only line is tested in the loop, so
        // a row that has a line must have a post field too.
        const struct {
            const char *key, *line, *post, *name;
        } members[] = {{"ID_CHAIRMAN", "INSPECTOR", "INSPECTORPOSTNAME", "INSPECTORNAME"},
                       {"ID_PERSON2", "PERSON2", "PERSON2POSTNAME", "PERSON2NAME"},
                       {"ID_PERSON3", "PERSON3", "PERSON3POSTNAME", "PERSON3NAME"},
                       {"ID_OTHERPERSON", nullptr, nullptr, "OTHERNAME"},
                       {"ID_DIRECTOR", nullptr, nullptr, "DIRECTORNAME"}};
        for (const auto &m : members) {
            PersonParts p;
            GetPersonAndPostInAct(act.asInteger(QLatin1String(m.key)), p.Post, p.Family, p.Name, p.Patro);
            if (m.line) {
                r.SetValue(QLatin1String(m.line), p.Line());
                r.SetValue(QLatin1String(m.post), p.Post);
            }
            r.SetValue(QLatin1String(m.name), p.ShortName());
        }

        // The number whole and as typed: "ЛБ-0457/2026" is a permit number all
        // the same, and a cut one names another permit on a signed act.
        r.SetValue(QStringLiteral("PERMITNUMBER"), s("PERMIT_NUMBER"));
        r.SetValue(QStringLiteral("PERMITDATE"), date("PERMIT_DATE"));
        r.SetValue(QStringLiteral("PERMITISSUED"), s("FORESTRY_NAME"));
        r.SetValue(QStringLiteral("ACCOUNTING_TIPE"), s("ACCOUNTING_NAME"));
        // The flag decides, not the date: without it the text says "not set" even if FORWARD_END
        // holds a day, while the FORWARD_END field itself is copied above either way.
        r.SetValue(QStringLiteral("FORWARD_END_STR"),
                   act.asBoolean(QStringLiteral("FORWARD_DATE_DEF"))
                       ? TInspectionRecord::DateText(date("FORWARD_END"))
                       : QStringLiteral("не установлен"));
        r.SetValue(QStringLiteral("CLEARING"), s("CLEANING_TYPE") + GetCutCleaning(act.asInteger(QStringLiteral("ID_CUT"))));

        // These lists mirror the loops in makeFieldDefs. A volume added only there would stay 0.0
        // in the record, and one added only here would have no field to go to.
        for (const char *suffix : {"", "_CUT", "_NF"})
            for (const char *volume :
                 {"VOLUME", "VOLUMETIMBER", "VOLUMEBIG", "VOLUMEMED", "VOLUMESML", "VOLUMEFIREWOOD", "VOLUMEBRUSH"})
                copy((QByteArray(volume) + suffix).constData());
        for (const char *column : {"AREA", "AREA_CUT", "AREAUNDER", "AMOUNTUNDER", "AREAUNDER_CUT", "AMOUNTUNDER_CUT"})
            copy(column);

        // UNDERGROWTH and CUT_QUALITY are also columns of the act, but there they hold just the
        // closing remark; the record's fields take the whole composed text, which is why copy is
        // not used for them.
        r.SetValue(QStringLiteral("UNDERGROWTH"), GetUndergrowth(act));
        r.SetValue(QStringLiteral("CUT_QUALITY"), GetCutQuality(act));

        // The key must be set before opening, and the rows can be counted only afterwards. The
        // list stays open on success, as the report reads its rows from it.
        Violations->setParam(QStringLiteral("ID_INSPECTION"), actID);
        Violations->open();
        r.SetValue(QStringLiteral("VIOLCOUNT"), Violations->rowCount());
    } catch (...) {
        // No half-built record is left for a print to show.
        Inspection->Clear();
        // The same exception goes on to the caller, which can thus tell a failure from the plain
        // false of having no act.
        throw;
    }
    return true;
}
