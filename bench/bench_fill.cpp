// Fills a database with a large register for the benchmarks:
//
//   glademark-bench-fill PATH [N]
//
// N felling sites, N inspection acts and 3N violations (N = 100000 unless
// given), with the forest users, representatives, powers of attorney and staff
// they name, all over the reference rows of the file. A missing PATH is made
// first with DatabaseCreator; an existing one gets the new rows after its
// largest keys. Everything goes in one transaction through prepared statements.
// The random source has a fixed seed, so every run writes the same register.

#include "db/DatabaseCreator.h"
#include "foundation/Errors.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>
#include <QVector>

namespace {

// Inserts generated rows through one named SQLite connection, which main opens and wraps in a
// transaction and the helpers look up by this name. Filler loads the existing reference keys, then
// makes people, sites and acts in that order, because the later steps pick keys the earlier ones
// left in its fields. A failing statement throws AppError, and main then rolls the whole fill
// back. One random generator feeds all the drawn values, so adding or moving a draw changes
// everything drawn after it.
const QString Connection = QStringLiteral("glademark-bench-fill");

// Puts the driver's error text and the SQL into the exception, which main prints as its message.
[[noreturn]] void fail(const QSqlQuery &query)
{
    throw AppError(query.lastError().text() + QStringLiteral(" in: ") + query.lastQuery());
}

// Values are bound by position to the question marks. The returned query stands before its first
// row, so the caller has to call next() before reading.
QSqlQuery run(const QString &sql, const QVariantList &values = {})
{
    // The false keeps database() from trying to open the connection itself; main has opened it by
    // then.
    QSqlQuery query(QSqlDatabase::database(Connection, false));
    if (!query.prepare(sql))
        fail(query);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        fail(query);
    return query;
}

// Collects the first column. An empty result throws here, so pick() can draw from these lists
// later without a check of its own.
QVector<int> keys(const QString &sql)
{
    QVector<int> result;
    QSqlQuery query = run(sql);
    while (query.next())
        result << query.value(0).toInt();
    if (result.isEmpty())
        throw AppError(QStringLiteral("No reference rows: ") + sql);
    return result;
}

// MAX over an empty table gives one row holding NULL, which toInt() turns into 0, so the first new
// key is then 1.
int maxKey(const QString &sql)
{
    QSqlQuery query = run(sql);
    return query.next() ? query.value(0).toInt() : 0;
}

// One statement prepared once and executed for every row.
class Insert
{
public:
    // Preparing needs the table and its columns to exist, so a mismatch with the schema stops the
    // fill before a row goes through this statement.
    explicit Insert(const QString &sql) : FQuery(QSqlDatabase::database(Connection, false))
    {
        if (!FQuery.prepare(sql))
            fail(FQuery);
    }
    // Binds by position: the list must follow the column order of the INSERT, since nothing
    // compares it with the column names.
    void operator()(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            FQuery.bindValue(i, values.at(i));
        if (!FQuery.exec())
            fail(FQuery);
    }

private:
    QSqlQuery FQuery;
};

// Four keys that belong together. They are drawn as a unit, because separate draws could put a
// subforestry under the wrong forestry.
struct Place {
    int region, district, forestry, subforestry;
};

// Holds the key lists that the fill steps hand to one another. Nothing here commits, so the caller
// has to provide the transaction around run().
class Filler
{
public:
    explicit Filler(int n) : FN(n), FRandom(20240517) {}

    void run()
    {
        readReference();
        fillPeople();
        fillCuts();
        fillActs();
    }

private:
    // The list must not be empty, as the index runs from 0 to size - 1. keys() ensures that for
    // the reference lists, fillPeople for users and staff.
    int pick(const QVector<int> &from) { return from.at(FRandom.bounded(int(from.size()))); }
    // Both ends are included: bounded() leaves out its upper limit, hence hi + 1. between(1, 4)
    // gives 1, 2, 3 or 4.
    int between(int lo, int hi) { return FRandom.bounded(lo, hi + 1); }
    // Rounds to one decimal by scaling: a draw of 3.27 becomes 32.7, rounds to 33 and comes back
    // as 3.3.
    double volume(double lo, double hi) { return std::round((lo + FRandom.generateDouble() * (hi - lo)) * 10) / 10; }
    QString date(const QDate &d) { return d.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"); }
    // Key 0 means no row here and becomes a null integer, so the column gets NULL and not a
    // reference to row 0.
    QVariant orNull(int key) { return key > 0 ? QVariant(key) : QVariant(QMetaType::fromType<int>()); }

    void readReference()
    {
        // In the reference rows an association shares its region's key, which
        // keeps a site's district and forest enterprise in one region.
        QSqlQuery places = ::run(QStringLiteral(
            "SELECT DISTRICTS.ID_REGION, DISTRICTS.ID_DISTRICT, SUBFORESTRES.ID_FORESTRY, SUBFORESTRES.ID_SUBFORESTRY "
            "FROM DISTRICTS, SUBFORESTRES, FORESTRES, PLHO "
            "WHERE SUBFORESTRES.ID_FORESTRY = FORESTRES.ID_FORESTRY AND FORESTRES.ID_PLHO = PLHO.ID_PLHO "
            "AND PLHO.ID_PLHO = DISTRICTS.ID_REGION"));
        // One entry for each pairing of a district with a subforestry of the same region, so a
        // region with more such pairs is drawn more often.
        while (places.next())
            FPlaces << Place{places.value(0).toInt(), places.value(1).toInt(), places.value(2).toInt(),
                             places.value(3).toInt()};
        // The join can be empty even when each table has rows, and fillCuts draws from this list
        // without checking.
        if (FPlaces.isEmpty())
            throw AppError(QStringLiteral("No territorial reference rows"));
        FKinds = keys(QStringLiteral("SELECT ID_CUTKIND FROM CUTKIND"));
        FCutTypes = keys(QStringLiteral("SELECT ID_CUTTYPE FROM CUTTYPES"));
        FAccounting = keys(QStringLiteral("SELECT ID_ACCOUNTINGTYPE FROM ACCOUNTINGTYPES"));
        // Serves two purposes in fillCuts: the site's own ID_CLEANING and the type of each row in
        // CLEANING.
        FCleanings = keys(QStringLiteral("SELECT ID_CLEARINGTYPE FROM CLEANINGTYPES"));
        FInspectionTypes = keys(QStringLiteral("SELECT ID_INSPECTIONTYPE FROM INSPECTIONTYPES"));
        FNotifications = keys(QStringLiteral("SELECT ID_NOTIFICATION FROM NOTIFICATIONS"));
        FViolationTypes = keys(QStringLiteral("SELECT ID_VIOLATION FROM VIOLATIONTYPES"));
        FUnits = keys(QStringLiteral("SELECT ID_UNIT FROM UNITS"));
        FConditions = keys(QStringLiteral("SELECT ID_CONDITION FROM FRCONDITIONS"));
        FPlacements = keys(QStringLiteral("SELECT ID_PLAICEMENT FROM FRPLACEMENTS"));
        FReliabilities = keys(QStringLiteral("SELECT ID_RELIABILITY FROM FRRELIABILITES"));
        FMeasures = keys(QStringLiteral("SELECT ID_MEASURE FROM FRMEASURES"));
        FQCleanings = keys(QStringLiteral("SELECT ID_CQCLEANING FROM CQCLEANINGS"));
        FStates = keys(QStringLiteral("SELECT ID_STATE FROM CQSTATES"));
        FOffers = keys(QStringLiteral("SELECT ID_OFFER FROM CQOFFERS"));
    }

    void fillPeople()
    {
        static const char *const families[] = {"Ковальчук", "Мельников", "Жук", "Лукашевич", "Шевчук", "Радевич",
                                               "Бондарь", "Гриневич", "Сидоревич", "Навроцкий", "Сорокин", "Адамович"};
        static const char *const names[] = {"Андрей", "Сергей", "Ольга", "Игорь", "Виктор", "Павел", "Николай",
                                            "Александр", "Дмитрий", "Татьяна", "Елена", "Юрий"};
        static const char *const patronymics[] = {"Викторович", "Петрович", "Николаевна", "Анатольевич",
                                                  "Иванович", "Михайлович", "Степанович", "Владимирович"};
        // Appends the three name columns, so an INSERT that uses it must end with FAMILY_NAME,
        // NAME and PATRO_NAME. The bounds 12, 12 and 8 are the array lengths and have to change
        // with them.
        const auto person = [&](QVariantList row) {
            row << QString::fromUtf8(families[FRandom.bounded(12)]) << QString::fromUtf8(names[FRandom.bounded(12)])
                << QString::fromUtf8(patronymics[FRandom.bounded(8)]);
            return row;
        };

        // One user per 500 sites, but at least 10: N = 100000 gives 200 users, N = 1000 gives 10
        // and not 2.
        const int users = std::max(10, FN / 500);
        Insert user(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (?, ?)"));
        int key = maxKey(QStringLiteral("SELECT MAX(ID_USER) FROM USERS"));
        for (int i = 0; i < users; ++i) {
            ++key;
            user({key, QStringLiteral("ООО «Лесозаготовитель %1»").arg(key)});
            FUsers << key;
        }

        Insert rep(QStringLiteral(
            "INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) "
            "VALUES (?, ?, ?, ?, ?, ?)"));
        Insert power(QStringLiteral(
            "INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON, NUMBER, DATE, DATE_END) VALUES (?, ?, ?, ?, ?)"));
        key = maxKey(QStringLiteral("SELECT MAX(ID_USERPERSON) FROM USERPERSONS"));
        int powerKey = maxKey(QStringLiteral("SELECT MAX(ID_POFATTORNEY) FROM POWERS"));
        // Two representatives per user and three powers per representative: 200 users give 400 and
        // 1200 rows. fillActs relies on no new user being left without them.
        for (int u : std::as_const(FUsers)) {
            for (int r = 0; r < 2; ++r) {
                ++key;
                rep(person({key, u, r == 0 ? 17 : 16}));
                FRepsOfUser[u] << key;
                for (int p = 0; p < 3; ++p) {
                    ++powerKey;
                    // For p = 0, 1, 2 the start lies about three, two and one years before today,
                    // shifted by up to 30 days. Each power lasts a year, so the third ends around
                    // today.
                    const QDate from = QDate::currentDate().addDays(-365 * (3 - p) + between(-30, 30));
                    power({powerKey, key, QString::number(between(1, 999)), date(from), date(from.addYears(1))});
                    FPowersOfRep[key] << powerKey;
                }
            }
        }

        Insert staff(QStringLiteral(
            "INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) "
            "VALUES (?, ?, ?, ?, ?, ?)"));
        key = maxKey(QStringLiteral("SELECT MAX(ID_PERSON) FROM PERSONS"));
        for (int i = 0; i < 60; ++i) {
            ++key;
            staff(person({key, 61, between(1, 15)}));
            FStaff << key;
        }
    }

    // Decides which site each act will go to before writing the sites, so INSPECTED is right when
    // the row is inserted and needs no later update. Leaves the users and permit dates for
    // fillActs.
    void fillCuts()
    {
        Insert cut(QStringLiteral(
            "INSERT INTO CUTS (ID_CUT, YEAR, ID_REGION, ID_DISTRICT, ID_FORESTRY, ID_SUBFORESTRY, COMPARTMENT, "
            "STAND, CUT, PERMIT_NUMBER, PERMIT_DATE, ID_USER, ID_CUTKIND, ID_CUTTYPE, ID_ACCOUNTINGTYPE, ID_CLEANING, "
            "AREA, VOLUME, VOLUMETIMBER, VOLUMEBIG, VOLUMEMED, VOLUMESML, VOLUMEFIREWOOD, VOLUMEBRUSH, AREAUNDER, "
            "AREAHA, AMOUNTUNDER, AMOUNTPIECES, TREES, CUT_END, FORWARD_DATE_DEF, FORWARD_END, FORWARDED, "
            "INSPECTED, CLOSED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Insert cleaning(QStringLiteral(
            "INSERT INTO CLEANING (ID_CLEANING, ID_CUT, ID_CLEANINGTYPE, OPERATION) VALUES (?, ?, ?, ?)"));

        // Acts fall on sites at random, some sites get two, some none;
        // the sites with an act are the inspected ones.
        FFirstCut = maxKey(QStringLiteral("SELECT MAX(ID_CUT) FROM CUTS")) + 1;
        FActCut.resize(FN);
        QVector<bool> inspected(FN, false);
        for (int i = 0; i < FN; ++i) {
            // With FN = 3, draws of 2, 0, 2 give site 2 two acts, site 0 one and site 1 none;
            // inspected is then true, false, true.
            FActCut[i] = FRandom.bounded(FN);
            inspected[FActCut[i]] = true;
        }

        int cleaningKey = maxKey(QStringLiteral("SELECT MAX(ID_CLEANING) FROM CLEANING"));
        for (int i = 0; i < FN; ++i) {
            // Index i and key FFirstCut + i mean the same site. FCutUser and FCutPermit grow by
            // one entry per pass to keep that match, which fillActs depends on.
            const int key = FFirstCut + i;
            const Place place = FPlaces.at(FRandom.bounded(int(FPlaces.size())));
            const QDate permit = QDate::currentDate().addDays(-between(0, 5 * 365));
            // Both deadlines follow from the permit's year: a permit given in May 2023 gets 31
            // December 2023 here and 31 March 2024 below.
            const QDate cutEnd(permit.year(), 12, 31);
            const QDate forwardEnd(permit.year() + 1, 3, 31);
            const double area = volume(0.5, 6.0);
            const double big = volume(0, 150), med = volume(0, 150), sml = volume(0, 80);
            const double firewood = volume(0, 90), brush = volume(0, 30);
            // Totals are sums of their parts: big 100, med 50 and sml 20 make timber 170, and with
            // firewood 40 and brush 10 the VOLUME is 220.
            const double timber = big + med + sml;
            const bool under = FRandom.bounded(3) == 0;
            // About one site in twenty has no user; the 0 goes into the row as NULL through
            // orNull().
            const int user = FRandom.bounded(20) == 0 ? 0 : pick(FUsers);
            FCutUser << user;
            FCutPermit << permit;
            // A braced list is evaluated left to right, which fixes the order of the draws inside
            // it. A site with an act is always marked forwarded, others about one time in four;
            // only a site with an act can be closed.
            cut({key, permit.year(), place.region, place.district, place.forestry, place.subforestry,
                 QString::number(between(1, 250)), QString::number(between(1, 60)), between(1, 4),
                 QString::number(between(1, 99999)), date(permit), orNull(user), pick(FKinds), pick(FCutTypes),
                 pick(FAccounting), pick(FCleanings), area, timber + firewood + brush, timber, big, med, sml, firewood,
                 brush, under ? volume(0.1, area) : 0.0, under ? 1 : 0, under ? volume(0.5, 5) : 0.0, under ? 1 : 0,
                 between(0, 15), date(cutEnd), 1, date(forwardEnd), inspected[i] || FRandom.bounded(4) == 0 ? 1 : 0,
                 inspected[i] ? 1 : 0, inspected[i] && FRandom.bounded(2) == 0 ? 1 : 0});
            // Gives a site zero, one or two cleanings.
            for (int c = FRandom.bounded(3); c > 0; --c)
                cleaning({++cleaningKey, key, pick(FCleanings), FRandom.bounded(3)});
        }
    }

    // Writes one act per entry of FActCut, then the violations over those acts. Site details are
    // looked up by index, so an act agrees with the site it inspects.
    void fillActs()
    {
        Insert act(QStringLiteral(
            "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT, DATE, ID_INSPECTIONTYPE, NOTIFICATION_DATE, "
            "ID_NOTIFICATION, ID_CHAIRMAN, ID_PERSON2, ID_PERSON3, ID_OTHERPERSON, ID_DIRECTOR, ID_USERPERSON, "
            "ID_POWER, AREA_CUT, AREAUNDER_CUT, AMOUNTUNDER_CUT, TREES, VOLUME_CUT, VOLUMETIMBER_CUT, VOLUMEBIG_CUT, "
            "VOLUMEMED_CUT, VOLUMESML_CUT, VOLUMEFIREWOOD_CUT, VOLUMEBRUSH_CUT, VOLUME_NF, VOLUMETIMBER_NF, "
            "VOLUMEBIG_NF, VOLUMEMED_NF, VOLUMESML_NF, VOLUMEFIREWOOD_NF, VOLUMEBRUSH_NF, ID_FRCONDITION, "
            "ID_FRPLACEMENT, ID_FRRELIABILITY, ID_FRMEASURES, UNDERGROWTH, DENSITY, ID_QCLEANING, ID_QSTATE, "
            "ID_QOFFER, CUT_QUALITY, USER_CLAIM, INSPECTOR_CLAIM, OTHER_CLAIM, DECISION, ANNEXES) VALUES (?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Insert violation(QStringLiteral(
            "INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE, NOTICE, VOLUME, ID_UNIT) "
            "VALUES (?, ?, ?, ?, ?, ?)"));

        const int firstAct = maxKey(QStringLiteral("SELECT MAX(ID_INSPECTION) FROM INSPECTIONS")) + 1;
        for (int i = 0; i < FN; ++i) {
            const int site = FActCut.at(i);
            // An act needs a representative even when its site has no user, so a new user is drawn
            // for the act alone; the site's row stays without one.
            const int user = FCutUser.at(site) > 0 ? FCutUser.at(site) : pick(FUsers);
            const int rep = pick(FRepsOfUser.value(user));
            // The act falls 120 to 500 days after the permit but never in the future: for a permit
            // given 30 days ago the result is today.
            const QDate day = std::min(FCutPermit.at(site).addDays(between(120, 500)), QDate::currentDate());
            const double big = volume(0, 150), med = volume(0, 150), sml = volume(0, 80);
            const double firewood = volume(0, 90), brush = volume(0, 30);
            // About one act in ten has such a remainder. It goes into both VOLUME_NF and
            // VOLUMEFIREWOOD_NF, so the total still equals its parts.
            const double left = FRandom.bounded(10) == 0 ? volume(0.1, 5) : 0.0;
            // Drawn once per act, like thinning below, so the columns that depend on it are filled
            // together or left empty together.
            const bool under = FRandom.bounded(3) == 0;
            const bool thinning = FRandom.bounded(3) == 0;
            // The values must keep the column order above. Staff are drawn independently for each
            // role, so one person can appear twice in an act; an empty QVariant is stored as NULL.
            act({firstAct + i, FFirstCut + site, date(day), pick(FInspectionTypes), date(day.addDays(-between(1, 5))),
                 pick(FNotifications), pick(FStaff), pick(FStaff), pick(FStaff), under ? QVariant(pick(FStaff)) : QVariant(),
                 pick(FStaff), rep, pick(FPowersOfRep.value(rep)), volume(0.5, 6.0), under ? volume(0.1, 2) : 0.0,
                 under ? volume(0.5, 5) : 0.0, between(0, 15), big + med + sml + firewood + brush, big + med + sml, big,
                 med, sml, firewood, brush, left, 0.0, 0.0, 0.0, 0.0, left, 0.0,
                 under ? QVariant(pick(FConditions)) : QVariant(), under ? QVariant(pick(FPlacements)) : QVariant(),
                 under ? QVariant(pick(FReliabilities)) : QVariant(), under ? QVariant(pick(FMeasures)) : QVariant(),
                 under ? QStringLiteral("Подрост сохранен.") : QString(), thinning ? volume(0.5, 0.9) : 0.0,
                 thinning ? QVariant(pick(FQCleanings)) : QVariant(), thinning ? QVariant(pick(FStates)) : QVariant(),
                 thinning ? QVariant(pick(FOffers)) : QVariant(), QString(), QStringLiteral("Претензий не имею."),
                 QString(), QString(), QStringLiteral("Лесосека принята."), QStringLiteral("Абрис лесосеки.")});
        }

        int key = maxKey(QStringLiteral("SELECT MAX(ID_VIOLATION) FROM VIOLATIONS"));
        // Acts are drawn at random, so three is only the average and an act may get none. ++key is
        // evaluated first in the braced list, so the text carries the row's own key.
        for (int i = 0; i < 3 * FN; ++i)
            violation({++key, firstAct + FRandom.bounded(FN), pick(FViolationTypes),
                       QStringLiteral("Нарушение %1").arg(key), volume(0.1, 20), pick(FUnits)});
    }

    const int FN;
    QRandomGenerator FRandom;
    QVector<Place> FPlaces;
    // These lists and the next line's are filled by readReference() before anything is drawn from
    // them.
    QVector<int> FKinds, FCutTypes, FAccounting, FCleanings, FInspectionTypes, FNotifications, FViolationTypes, FUnits;
    QVector<int> FConditions, FPlacements, FReliabilities, FMeasures, FQCleanings, FStates, FOffers;
    // Only keys made in this run; people already in the file are not drawn.
    QVector<int> FUsers, FStaff;
    // Representatives by user key, and powers by representative key, so that an act's power
    // belongs to the person who signs for the user.
    QHash<int, QVector<int>> FRepsOfUser, FPowersOfRep;
    int FFirstCut = 1;
    QVector<int> FActCut;   // per act: index of its site among the new ones
    QVector<int> FCutUser;  // per new site: its forest user, 0 for none
    QVector<QDate> FCutPermit;
};

} // namespace

// Returns 2 for wrong arguments, 1 after an AppError and 0 when the fill is committed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    bool ok = true;
    // toInt() clears ok for text such as 1e5 and for a number too large for int, which leads to
    // the usage message. Without the argument ok stays true.
    const int n = args.size() > 2 ? args.at(2).toInt(&ok) : 100000;
    if (args.size() < 2 || args.size() > 3 || !ok || n < 1) {
        err << "usage: glademark-bench-fill PATH [N]\n";
        return 2;
    }
    const QString path = args.at(1);

    QElapsedTimer timer;
    timer.start();
    try {
        if (!QFileInfo::exists(path))
            DatabaseCreator::create(path);
        {
            // Lives in a block of its own: removeDatabase() needs every QSqlDatabase and query on
            // the connection to be gone first.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
            db.setDatabaseName(path);
            if (!db.open())
                throw AppError(db.lastError().text());
            // Without it each insert would be a commit of its own, which is far slower in SQLite,
            // and a failure would leave a half-filled register.
            if (!db.transaction())
                throw AppError(db.lastError().text());
            try {
                Filler(n).run();
            } catch (...) {
                // Undoes the rows for an exception of any type, then passes it on.
                db.rollback();
                throw;
            }
            if (!db.commit())
                throw AppError(db.lastError().text());
            db.close();
        }
        QSqlDatabase::removeDatabase(Connection);
    } catch (const AppError &e) {
        err << e.message() << '\n';
        return 1;
    }
    // One arg(n) fills both places marked %2, so 3 * n goes to %3.
    out << QStringLiteral("%1: %2 felling sites, %2 acts, %3 violations in %4 s\n")
               .arg(path)
               .arg(n)
               .arg(3 * n)
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1);
    return 0;
}
