// The print record of an act: every composed text, the empty and missing
// values, the bounds that decide the sentences, the violations beside it, and
// what a build leaves behind when there is nothing to build or it fails.
#include "PrintedActs.h"
#include "db/DBMain.h"
#include "db/DataList.h"
#include "foundation/Errors.h"
#include "printing/ActPrintRecord.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <memory>

// Checks the record that GenerateAct fills from the current act, without any template or printing.
// A test changes rows through FDb, opens them with startModule, calls build with an act's number
// and reads the result through record() and DBModule->Violations. The last two tests differ: one
// makes a build fail on purpose, the other needs no database content at all and reads the static
// field list.
class TestActRecord : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TestDatabase> FDb;
    // Reached by the code under test through the global DBModule, which startModule sets and
    // cleanup clears.
    std::unique_ptr<TDBModule> FModule;

    // Opening the module must not raise any message; if it does, the texts are shown with the
    // failure. Rows have to be arranged before this call.
    void startModule()
    {
        FModule = std::make_unique<TDBModule>(FDb->path());
        DBModule = FModule.get();
        QVERIFY2(FMessages->messages().isEmpty(), qPrintable(FMessages->texts().join('\n')));
    }

    // Makes the act current and builds its record.
    void build(int act)
    {
        // GenerateAct takes its act from the current row of MainInspections, so the row is located
        // first. A failure here leaves build only, and the calling test runs on.
        QVERIFY(DBModule->MainInspections->locate("ID_INSPECTION", act));
        QVERIFY(DBModule->GenerateAct());
        QVERIFY(DBModule->Inspection);
        QCOMPARE(DBModule->Inspection->RecordCount(), 1);
    }

    // Dereferences the module's record, so it may be called only after a successful build. The
    // record object outlives a later failed build, which empties it.
    TInspectionRecord &record() { return *DBModule->Inspection; }

private Q_SLOTS:
    // Called before each data row as well, so the SQL of one row never reaches the next.
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>();
        AddPrintedActs(*FDb);
    }

    // The global is cleared before its module is destroyed, and the module goes before the
    // database it has open.
    void cleanup()
    {
        DBModule = nullptr;
        FModule.reset();
        FDb.reset();
        FMessages.reset();
    }

    // A row gives the SQL to run before the module opens, the act to build, the field to read and
    // its expected value. An empty list of statements means the act as AddPrintedActs stored it.
    void fields_data()
    {
        QTest::addColumn<QStringList>("arrange");
        QTest::addColumn<int>("act");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // Ends in a blank because the act's own note is put straight behind it.
        const QString undergrowth = "общее состояние - удовлетворительное, размещение - групповое, надежность "
                                    "возобновления выруки хозяйственно ценными породами - надежное, необходимые меры "
                                    "по воспроизводству лесов - содействие естественному возобновлению. ";
        const QString note = "Подрост сохранен на волоках и в окнах.";
        const QString quality = "полнота после рубки 0,6, очистка лесосеки - удовлетворительная, общее состояние "
                                "лесного насаждения - удовлетворительное, предложения по проведению мероприятий - "
                                "не требуются. Равномерное изреживание.";
        const QString notAssessed = "не оценивается";
        // Begins with its joining word, since it is written to follow the main cleaning kind; a
        // comma is not used.
        const QString extraCleaning = " и Сбор порубочных остатков в кучи и валы или Сжигание порубочных остатков";
        // What a date field of the record holds when the source is NULL or its row is gone.
        const QVariant dayZero = QDate(1899, 12, 30);
        // Takes the number as text, so its digits reach the SQL as written and are not rounded by
        // a conversion first.
        const auto areaUnder = [](const char *v) {
            return QStringList{QString("UPDATE CUTS SET AREAUNDER = %1 WHERE ID_CUT = 1").arg(v)};
        };
        // Changes site 2, which belongs to act 2, while areaUnder changes site 1 of act 1; the act
        // in the row has to match.
        const auto cutKind = [](int kind) {
            return QStringList{QString("UPDATE CUTS SET ID_CUTKIND = %1 WHERE ID_CUT = 2").arg(kind)};
        };
        // Put between quotes straight into the SQL, so it must not contain an apostrophe.
        const QString longText = QString("Лесосека принята с нарушениями. ").repeated(10); // 320 characters

        // The act as stored.
        QTest::newRow("copied id") << QStringList() << 1 << "ID_INSPECTION" << QVariant(1);
        QTest::newRow("copied date") << QStringList() << 1 << "DATE" << QVariant(QDate(2025, 4, 14));
        QTest::newRow("copied float") << QStringList() << 1 << "VOLUME_NF" << QVariant(12.4);
        QTest::newRow("site float") << QStringList() << 1 << "AMOUNTUNDER" << QVariant(3.1);
        QTest::newRow("permit issued by the enterprise")
            << QStringList() << 1 << "PERMITISSUED" << QVariant("ГОЛХУ «Вилейский опытный лесхоз»");
        QTest::newRow("accounting") << QStringList() << 1 << "ACCOUNTING_TIPE" << QVariant("Сплошной перечет");
        QTest::newRow("decision") << QStringList() << 2 << "DESIGION"
                                  << QVariant("Лесосека принята, нарушений не выявлено.");
        QTest::newRow("inspection type") << QStringList() << 2 << "INSPECTIONTYPE" << QVariant("Повторное");

        // People.
        QTest::newRow("forest-user line")
            << QStringList() << 1 << "USER"
            << QVariant("ООО «Нарочанский лес», Представитель лесопользователя Ковальчук Андрей Викторович");
        // No person has ID 99. The forest user, a comma and a blank are followed by post, family
        // name, name and patronymic, joined by three blanks. With all four empty, the comma is
        // followed by four blanks.
        QTest::newRow("representative gone")
            << QStringList{"UPDATE INSPECTIONS SET ID_USERPERSON = 99 WHERE ID_INSPECTION = 1"} << 1 << "USER"
            << QVariant("ООО «Нарочанский лес»,    ");
        QTest::newRow("chairman line") << QStringList() << 1 << "INSPECTOR"
                                       << QVariant("Инженер по лесопользованию Куприянова Елена Васильевна");
        QTest::newRow("chairman post") << QStringList() << 1 << "INSPECTORPOSTNAME"
                                       << QVariant("Инженер по лесопользованию");
        QTest::newRow("short name") << QStringList() << 1 << "INSPECTORNAME" << QVariant("Куприянова Е.В.");
        QTest::newRow("director") << QStringList() << 1 << "DIRECTORNAME" << QVariant("Гайдук В.И.");
        QTest::newRow("other participant") << QStringList() << 1 << "OTHERNAME" << QVariant("Трофимчик Н.И.");
        QTest::newRow("no other participant") << QStringList() << 2 << "OTHERNAME" << QVariant("");
        QTest::newRow("representative short name") << QStringList() << 1 << "USERNAME" << QVariant("Ковальчук А.В.");
        const QStringList noSecond{"UPDATE INSPECTIONS SET ID_PERSON2 = NULL WHERE ID_INSPECTION = 1"};
        // The same joining for a member who is not set: four empty parts leave three blanks, while
        // the post and the short name are wholly empty.
        QTest::newRow("no second member: line") << noSecond << 1 << "PERSON2" << QVariant("   ");
        QTest::newRow("no second member: post") << noSecond << 1 << "PERSON2POSTNAME" << QVariant("");
        QTest::newRow("no second member: name") << noSecond << 1 << "PERSON2NAME" << QVariant("");
        const QStringList noPost{"UPDATE PERSONS SET ID_POST = NULL WHERE ID_PERSON = 3"};
        // With just the post missing, its blank remains, so the line starts with one.
        QTest::newRow("member without post: line")
            << noPost << 1 << "PERSON2" << QVariant(" Навроцкий Геннадий Петрович");
        QTest::newRow("member without post: post") << noPost << 1 << "PERSON2POSTNAME" << QVariant("");
        // The short name is family name, blank, and two initials with a dot after each. Empty
        // initials still leave their dots, so "Куприянова .." is what the record gives.
        QTest::newRow("family name only")
            << QStringList{"UPDATE PERSONS SET NAME = '', PATRO_NAME = '' WHERE ID_PERSON = 2"} << 1
            << "INSPECTORNAME" << QVariant("Куприянова ..");
        // Without a family name the blank before the initials stays. In the next row name and
        // family name are both empty and the result is empty, although a patronymic is there.
        QTest::newRow("no family name") << QStringList{"UPDATE PERSONS SET FAMILY_NAME = '' WHERE ID_PERSON = 2"}
                                        << 1 << "INSPECTORNAME" << QVariant(" Е.В.");
        QTest::newRow("patronymic alone")
            << QStringList{"UPDATE PERSONS SET FAMILY_NAME = '', NAME = '' WHERE ID_PERSON = 2"} << 1
            << "INSPECTORNAME" << QVariant("");

        // The undergrowth sentence: assessed from the double nearest to 0.001 up.
        QTest::newRow("undergrowth 0") << areaUnder("0") << 1 << "UNDERGROWTH" << QVariant(notAssessed);
        QTest::newRow("undergrowth negative") << areaUnder("-1") << 1 << "UNDERGROWTH" << QVariant(notAssessed);
        QTest::newRow("undergrowth 0.0009") << areaUnder("0.0009") << 1 << "UNDERGROWTH" << QVariant(notAssessed);
        // This number lies 2 in the nineteenth decimal place below 0.001, the next double down. A
        // comparison with a tolerance would take it for 0.001 and fail the row.
        QTest::newRow("undergrowth just below 0.001")
            << areaUnder("0.0009999999999999998") << 1 << "UNDERGROWTH" << QVariant(notAssessed);
        QTest::newRow("undergrowth 0.001") << areaUnder("0.001") << 1 << "UNDERGROWTH"
                                           << QVariant(undergrowth + note);
        QTest::newRow("undergrowth 0.4") << QStringList() << 1 << "UNDERGROWTH" << QVariant(undergrowth + note);

        // The cut-quality sentence: thinnings only.
        QTest::newRow("kind 6") << cutKind(6) << 2 << "CUT_QUALITY" << QVariant(notAssessed);
        QTest::newRow("kind 7") << cutKind(7) << 2 << "CUT_QUALITY" << QVariant(quality);
        QTest::newRow("kind 10") << cutKind(10) << 2 << "CUT_QUALITY" << QVariant(quality);
        QTest::newRow("kind 11") << cutKind(11) << 2 << "CUT_QUALITY" << QVariant(notAssessed);
        QTest::newRow("no kind") << QStringList{"UPDATE CUTS SET ID_CUTKIND = NULL WHERE ID_CUT = 2"} << 2
                                 << "CUT_QUALITY" << QVariant(notAssessed);

        // Texts beyond the old field sizes print whole: a cut would print a wrong word.
        QTest::newRow("long note kept whole")
            << QStringList{QString("UPDATE INSPECTIONS SET UNDERGROWTH = '%1' WHERE ID_INSPECTION = 1").arg(longText)}
            << 1 << "UNDERGROWTH" << QVariant(undergrowth + longText);
        QTest::newRow("long decision kept whole")
            << QStringList{QString("UPDATE INSPECTIONS SET DECISION = '%1' WHERE ID_INSPECTION = 1").arg(longText)}
            << 1 << "DESIGION" << QVariant(longText);
        QTest::newRow("region of 15 letters")
            << QStringList{"UPDATE REGIONS SET NAME = 'Калининградская' WHERE ID_REGION = 4"} << 1 << "REGION_NAME"
            << QVariant("Калининградская");
        QTest::newRow("long post")
            << QStringList{"UPDATE POSTS SET NAME = 'Заместитель директора по лесному хозяйству' WHERE ID_POST = 5"}
            << 1 << "INSPECTORPOSTNAME" << QVariant("Заместитель директора по лесному хозяйству");

        // The permit number whole and as typed.
        QTest::newRow("permit number") << QStringList() << 1 << "PERMITNUMBER" << QVariant("1328");
        QTest::newRow("permit of six digits")
            << QStringList{"UPDATE CUTS SET PERMIT_NUMBER = '132845' WHERE ID_CUT = 1"} << 1 << "PERMITNUMBER"
            << QVariant("132845");
        QTest::newRow("permit with series and year")
            << QStringList{"UPDATE CUTS SET PERMIT_NUMBER = 'ЛБ-0457/2026' WHERE ID_CUT = 1"} << 1
            << "PERMITNUMBER" << QVariant("ЛБ-0457/2026");
        QTest::newRow("permit with a letter")
            << QStringList{"UPDATE CUTS SET PERMIT_NUMBER = '123-А' WHERE ID_CUT = 1"} << 1 << "PERMITNUMBER"
            << QVariant("123-А");

        // Hauling term and empty dates.
        QTest::newRow("hauling end text") << QStringList() << 1 << "FORWARD_END_STR" << QVariant("31.03.2025");
        const QStringList noTerm{"UPDATE CUTS SET FORWARD_DATE_DEF = 0 WHERE ID_CUT = 1"};
        // With FORWARD_DATE_DEF at 0 the text says that no term is set, while the date field
        // beside it keeps the stored 31.03.2025. The two fields can therefore disagree, and the
        // text is the one that takes the switch into account.
        QTest::newRow("no hauling term: text") << noTerm << 1 << "FORWARD_END_STR" << QVariant("не установлен");
        QTest::newRow("no hauling term: date kept") << noTerm << 1 << "FORWARD_END" << QVariant(QDate(2025, 3, 31));
        // The term is switched on but has no date, so the text is empty. The date field in the row
        // after it holds day zero for the same site.
        QTest::newRow("hauling term set, no date")
            << QStringList{"UPDATE CUTS SET FORWARD_END = NULL WHERE ID_CUT = 1"} << 1 << "FORWARD_END_STR"
            << QVariant("");
        QTest::newRow("empty hauling end")
            << QStringList{"UPDATE CUTS SET FORWARD_END = NULL WHERE ID_CUT = 1"} << 1 << "FORWARD_END" << dayZero;
        const QStringList noPower{"UPDATE INSPECTIONS SET ID_POWER = NULL WHERE ID_INSPECTION = 1"};
        QTest::newRow("no power: date") << noPower << 1 << "POWER_DATE" << dayZero;
        QTest::newRow("no power: number") << noPower << 1 << "POWER_NUMBER" << QVariant("");
        // The act still points at the deleted site. The build goes through all the same, with day
        // zero for the site's dates and empty text for its names.
        const QStringList noSite{"DELETE FROM CUTS WHERE ID_CUT = 1"};
        QTest::newRow("site gone: date") << noSite << 1 << "PERMITDATE" << dayZero;
        QTest::newRow("site gone: name") << noSite << 1 << "FORESTRY_NAME" << QVariant("");

        // The cleaning line.
        QTest::newRow("cleaning with two more")
            << QStringList() << 1 << "CLEARING" << QVariant("Укладка порубочных остатков на волока" + extraCleaning);
        QTest::newRow("cleaning alone") << QStringList() << 2 << "CLEARING"
                                        << QVariant("Укладка порубочных остатков на волока");
        // No cleaning kind has ID 99, so the main part is empty and the line begins with the blank
        // and joining word of the rest.
        QTest::newRow("no main cleaning")
            << QStringList{"UPDATE CUTS SET ID_CLEANING = 99 WHERE ID_CUT = 1"} << 1 << "CLEARING"
            << QVariant(extraCleaning);

        // The count of the violations that are listed.
        QTest::newRow("three violations") << QStringList() << 1 << "VIOLCOUNT" << QVariant(3);
        QTest::newRow("none") << QStringList() << 2 << "VIOLCOUNT" << QVariant(0);
        // A violation whose unit or kind no longer exists is not listed, so it is not counted
        // either: of three, two remain.
        QTest::newRow("unit gone") << QStringList{"UPDATE VIOLATIONS SET ID_UNIT = 99 WHERE ID_VIOLATION = 2"} << 1
                                   << "VIOLCOUNT" << QVariant(2);
        QTest::newRow("kind gone")
            << QStringList{"UPDATE VIOLATIONS SET ID_VIOLATIONTYPE = 99 WHERE ID_VIOLATION = 3"} << 1 << "VIOLCOUNT"
            << QVariant(2);
    }

    void fields()
    {
        QFETCH(QStringList, arrange);
        QFETCH(int, act);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);

        for (const QString &sql : arrange)
            FDb->exec(sql);
        startModule();
        build(act);
        QCOMPARE(record().Value(field), expected);
        // Checked in every row, whatever field it is about: the count printed on the act has to
        // equal the number of violations listed beside it.
        QCOMPARE(DBModule->Violations->rowCount(), record().AsInteger("VIOLCOUNT"));
    }

    // Violation 2 loses its unit and drops out, so the two others have to remain with their kind
    // and unit names filled in from the lookup tables.
    void violationsOfTheAct()
    {
        FDb->exec("UPDATE VIOLATIONS SET ID_UNIT = 99 WHERE ID_VIOLATION = 2");
        startModule();
        build(1);
        TDataList &v = *DBModule->Violations;
        QVERIFY(v.isOpen());
        QCOMPARE(v.rowCount(), 2);
        QStringList seen;
        for (int row = 0; row < v.rowCount(); ++row) {
            // The as... readers take their values from the current row, so it is moved along with
            // the loop.
            v.setCurrentRow(row);
            QCOMPARE(v.asInteger("ID_INSPECTION"), 1);
            seen << QString("%1|%2|%3").arg(v.asString("VIOL_NAME"), v.asString("NOTICE"), v.asString("UNIT_NAME"));
        }
        seen.sort(); // the act lists them in the order the database returns them
        QCOMPARE(seen, QStringList({"Незаконная рубка|Заготовлено сверх допуска 25 куб. м|куб. м",
                                    "Неудовлетворительное состояние границ лесосеки|Рубка за пределами визиров у "
                                    "северной границы лесосеки|га"}));
    }

    void emptyOrClosedListChangesNothing_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("empty list") << false;
        QTest::newRow("closed list") << true;
    }

    // With no current act, GenerateAct returns false, raises no message and leaves the earlier
    // record and its three violations untouched. That differs from a build that fails on the way,
    // which empties the record.
    void emptyOrClosedListChangesNothing()
    {
        QFETCH(bool, close);
        startModule();
        // Act 1 is built first, so that there is something that could wrongly be changed.
        build(1);
        if (close) {
            DBModule->MainInspections->close();
        } else {
            FDb->exec("DELETE FROM INSPECTIONS");
            // Reads the list again after the deletion; the next line makes sure that it really is
            // empty before the build is tried.
            DBModule->UpdateTable(ActsId);
            QVERIFY(DBModule->MainInspections->isEmpty());
        }
        QVERIFY(!DBModule->GenerateAct());
        QCOMPARE(record().AsInteger("ID_INSPECTION"), 1);
        QCOMPARE(record().AsString("PERMITNUMBER"), QString("1328"));
        QVERIFY(DBModule->Violations->isOpen());
        QCOMPARE(DBModule->Violations->rowCount(), 3);
        QVERIFY(FMessages->messages().isEmpty());
    }

    // Act 2 is chosen because it lacks what act 1 has: it has no violations and no other
    // participant. Anything left over from the first build would show up in these fields.
    void secondBuildLeavesOnlyTheSecondAct()
    {
        startModule();
        build(1);
        build(2);
        QCOMPARE(record().RecordCount(), 1);
        QCOMPARE(record().AsInteger("ID_INSPECTION"), 2);
        QCOMPARE(record().AsInteger("VIOLCOUNT"), 0);
        QCOMPARE(record().AsString("USER"),
                 QString("ЧТУП «БелЛесТорг», Руководитель организации Жук Ольга Николаевна"));
        QCOMPARE(record().AsString("OTHERNAME"), QString());
        QCOMPARE(record().AsString("POWER_NUMBER"), QString("7/Д"));
        QCOMPARE(DBModule->Violations->rowCount(), 0);
    }

    // The acts list may show only its grid's columns; the record reads the act itself.
    void readsTheWholeActByItsKey()
    {
        startModule();
        // Narrows the list to two columns. The values checked below are not among them, so they
        // can only come from reading the act again by its ID_INSPECTION.
        DBModule->MainInspections->setSql("SELECT ID_INSPECTION, DATE FROM INSPECTIONS ORDER BY ID_INSPECTION");
        DBModule->MainInspections->open();
        build(2);
        // The first 24 characters reach up to and including the comma after 0,6, which is enough
        // to tell the sentence from "не оценивается".
        QCOMPARE(record().AsString("CUT_QUALITY").left(24), QString("полнота после рубки 0,6,"));
        QCOMPARE(record().AsString("NOTIFICATION_NAME"), QString("Телеграмма"));
        QCOMPARE(record().AsFloat("VOLUME_CUT"), 256.9);
        QCOMPARE(record().AsDate("NOTIFICATION_DATE"), QDate(2025, 5, 16));
    }

    // A build that fails on the way leaves no half-filled record to print.
    void failedBuildLeavesNoRecord()
    {
        startModule();
        build(1);
        // Takes away a table the build reads, so the error comes in the middle of it. Act 1 was
        // built before, so the check for no record also shows that the old one is not left to be
        // printed under act 2.
        FDb->exec("DROP TABLE CLEANING");
        QVERIFY(DBModule->MainInspections->locate("ID_INSPECTION", 2));
        QVERIFY_THROWS_EXCEPTION(AppError, DBModule->GenerateAct());
        QCOMPARE(record().RecordCount(), 0);
    }

    // The names, kinds and order that templates rely on.
    void fieldList()
    {
        // Templates name these fields, so renaming, moving or adding one has to be matched here on
        // purpose. The odd spellings DESIGION and ACCOUNTING_TIPE are the names templates must
        // use.
        const auto &defs = TInspectionRecord::FieldDefs();
        QCOMPARE(defs.size(), 71);
        QSet<QString> names;
        for (const TFieldDef &d : defs)
            names.insert(d.Name);
        // The set drops duplicates, so the same 71 here proves that no name occurs twice.
        QCOMPARE(names.size(), 71);
        QCOMPARE(defs.at(24).Name, QString("ACCOUNTING_TIPE"));
        QCOMPARE(defs.at(31).Name, QString("DESIGION"));
        QCOMPARE(defs.at(51).Name, QString("AREAUNDER"));
        QCOMPARE(defs.at(61).Name, QString("AMOUNTUNDER_CUT"));
        QCOMPARE(defs.at(69).Name, QString("VIOLCOUNT"));
        // Positions count from 0, so 70 is the last of the 71 fields. Its size of 13 is just
        // enough for the longest text it holds in these tests, "не установлен", which has 13
        // characters; a date such as 31.03.2025 takes 10.
        QCOMPARE(defs.at(70).Name, QString("FORWARD_END_STR"));
        QCOMPARE(defs.at(70).Size, 13);
        QVERIFY(defs.at(19).Kind == TFieldKind::Date);
    }
};

// Supplies main; the moc file below it is needed because the class with Q_OBJECT is declared in
// this source file.
QTEST_MAIN(TestActRecord)
#include "tst_actrecord.moc"
