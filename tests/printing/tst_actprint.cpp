// The printed act: the text of the rendered PDF against expected files, values
// that look like markup printing literally, the template against the record,
// the exports, the preview dialog, and the main window's print command.
#include "PrintedActs.h"
#include "db/DBMain.h"
#include "db/DataList.h"
#include "foundation/BasicTypes.h"
#include "foundation/Errors.h"
#include "foundation/FileUtils.h"
#include "printing/ActReport.h"
#include "printing/ActPrint.h"
#include "printing/ActPrintRecord.h"
#include "support/MessageRecorder.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "ui/Main.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {

// The folder comes in through a compile definition, so the expected files and the template are
// found from any working directory.
const QString kTestsDir = QStringLiteral(GLADEMARK_PRINTING_TESTS);

// Points at the template in the source tree. The window tests go through the program's own lookup
// instead, relative to the executable folder given to startWindow.
QString sourceTemplate()
{
    return kTestsDir + "/../../reports/Standart.fr3";
}

// Text without its blanks: line breaks fall in different places in a PDF and
// in a word processor's text.
QString withoutBlanks(const QString &text)
{
    QString out;
    // U+FEFF, the byte order mark, is no space to QChar, so it is dropped by name; left at the
    // head of a text file, it would spoil the match of the very first line.
    for (const QChar c : text)
        if (!c.isSpace() && c != QChar(0xFEFF))
            out += c;
    return out;
}

// The text of an ODF file as LibreOffice itself reads it, or why not.
QString textByLibreOffice(const QString &odt, const QString &workDir, QString &error)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    // A profile of its own: a user's running LibreOffice or another test's must not take the call.
    p.start("soffice", {"-env:UserInstallation=" + QUrl::fromLocalFile(workDir + "/lo-profile").toString(),
                        "--headless", "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                        workDir + "/lo-out", odt});
    // Waits up to three minutes. waitForFinished also returns false when the program could not be
    // started, so a missing soffice ends here too, with its reason in errorString. The kill ends a
    // conversion that still hangs.
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        error = QString("soffice failed: %1 %2").arg(p.errorString(), QString::fromUtf8(p.readAllStandardError()));
        p.kill();
        return {};
    }
    // The converter names its output after the input: act-1.odt gives lo-out/act-1.txt.
    QFile txt(workDir + "/lo-out/" + QFileInfo(odt).completeBaseName() + ".txt");
    // An exit code of 0 does not prove that a file was written, so what soffice printed is passed
    // on as the reason.
    if (!txt.open(QIODevice::ReadOnly)) {
        error = "soffice wrote no text: " + QString::fromUtf8(p.readAllStandardOutput());
        return {};
    }
    return QString::fromUtf8(txt.readAll());
}

// The lines of a PDF in the order they are drawn, which is the document's.
QStringList pdfLinesInReadingOrder(const QString &pdf)
{
    return PdfText(pdf, PdfTextMode::Raw).split('\n');
}

} // namespace

// Runs prints against a fresh database, with a callback in place of the preview dialog that
// collects what would be shown. A test first arranges rows through FDb, then opens them with
// startModule or startWindow, then calls print for the bare function or trigger for the window's
// command, and last looks at FShown, FPdf and FMessages. Where rows change after the opening,
// UpdateTable has to follow, as in commandPrintsTheCurrentAct.
class TestActPrint : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    // SystemPath points at this object from startWindow until cleanup; it stays null in tests that
    // open no window.
    std::unique_ptr<TPathFinder> FPaths;
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TestDatabase> FDb;
    // Owned here but reached by the printing code through the global DBModule, so the two are set
    // and cleared together.
    std::unique_ptr<TDBModule> FModule;
    std::unique_ptr<TFormMain> FForm;
    QStringList FShown; // plain text of every act the preview was given
    QString FPdf;       // where the preview writes the act, when set

    // Opens the database as it stands now, so rows a test arranges have to be written before this
    // call.
    void startModule()
    {
        FModule = std::make_unique<TDBModule>(FDb->path());
        DBModule = FModule.get();
    }

    // The order matters: the paths and the module are published through their globals before the
    // window is constructed, so its constructor can already use them. exeDir decides which
    // template the command finds, as the program looks in the Reports folder beside it: FDir/bin
    // leads to FDir/Reports/Standart.fr3.
    void startWindow(const QString &exeDir)
    {
        FPaths = std::make_unique<TPathFinder>(FDir.filePath("appdata"), exeDir);
        SystemPath = FPaths.get();
        startModule();
        FForm = std::make_unique<TFormMain>();
    }

    // The act that is current, printed through the preview seam.
    void print(int act)
    {
        // A failed QVERIFY in a helper leaves the helper and not the test. The caller runs on with
        // the test already marked as failed, and nothing has been printed.
        QVERIFY(DBModule->MainInspections->locate("ID_INSPECTION", act));
        InspectionPrint(sourceTemplate());
    }

    // Looks the command up by its action name, so the tests take the way a click in the window
    // takes. It needs startWindow first, since FForm is null without it.
    void trigger()
    {
        QAction *a = FForm->action("FilePrint");
        QVERIFY(a);
        a->trigger();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // changes another made to the database.
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>();
        AddPrintedActs(*FDb);
        FShown.clear();
        FPdf.clear();
        // With a callback set, no dialog opens and the print call returns by itself. The text is
        // copied during the call, so the tests need not care how long the document lives
        // afterwards.
        SetReportPreview([this](QTextDocument &document) {
            FShown << document.toPlainText();
            // Read when the act is shown and not when the callback is set, so a test can choose
            // the file after init has run.
            if (!FPdf.isEmpty())
                WriteActPdf(document, FPdf);
        });
    }

    // Runs after failed tests too, and takes things down in the reverse order of use. The callback
    // goes first because it holds this, the window before the module and paths it was built on,
    // and each global is cleared before its object is destroyed. The recorder goes last, so that
    // messages raised during the teardown still find it.
    void cleanup()
    {
        SetReportPreview({});
        FForm.reset();
        DBModule = nullptr;
        FModule.reset();
        SystemPath = nullptr;
        FPaths.reset();
        FDb.reset();
        FMessages.reset();
    }

    // The act on paper, as text: set GLADEMARK_UPDATE_GOLDEN=1 to write the
    // expected files anew after a deliberate change of the template.
    void printedText_data()
    {
        QTest::addColumn<int>("act");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three violations") << 1 << "act_three_violations.txt";
        QTest::newRow("no violations") << 2 << "act_no_violations.txt";
    }

    // Compares the PDF text with the expected file line by line before it compares the number of
    // lines. That way a failure shows the first line that differs, while the final count still
    // catches a text that merely stops early or runs on.
    void printedText()
    {
        QFETCH(int, act);
        QFETCH(QString, expected);
        startModule();
        FPdf = FDir.filePath(expected + ".pdf");
        print(act);
        QCOMPARE(FShown.size(), 1);
        const QString text = PdfText(FPdf);

        QFile golden(kTestsDir + '/' + expected);
        // In this mode the file is written and the row skipped, so such a run compares nothing; a
        // second run without the variable does the checking.
        if (qEnvironmentVariableIsSet("GLADEMARK_UPDATE_GOLDEN")) {
            QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(text.toUtf8());
            QSKIP("expected file written");
        }
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        const QStringList want = QString::fromUtf8(golden.readAll()).split('\n');
        const QStringList got = text.split('\n');
        for (int i = 0; i < std::min(want.size(), got.size()); ++i)
            QCOMPARE(got.at(i), want.at(i));
        QCOMPARE(got.size(), want.size());
    }

    // Puts one and the same value into a person, a violation, an act and a lookup table, since
    // these reach the page through different fields of the record.
    void markupPrintsLiterally_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::newRow("staff name") << QString("UPDATE PERSONS SET FAMILY_NAME = :V WHERE ID_PERSON = 2");
        QTest::newRow("violation notice") << QString("UPDATE VIOLATIONS SET NOTICE = :V WHERE ID_VIOLATION = 2");
        QTest::newRow("decision") << QString("UPDATE INSPECTIONS SET DECISION = :V WHERE ID_INSPECTION = 1");
        QTest::newRow("reference name") << QString("UPDATE REGIONS SET NAME = :V WHERE ID_REGION = 4");
    }

    void markupPrintsLiterally()
    {
        QFETCH(QString, arrange);
        // Holds the characters that HTML treats specially: angle brackets, ampersand, double and
        // single quotes. Taken as markup, the <b> tags would vanish from the plain text and the
        // comparison would fail.
        const QString value = R"(<b>Иванов & "Сын" 'мл.'</b>)";
        FDb->exec(arrange, {{"V", value}});
        startModule();
        FPdf = FDir.filePath("markup.pdf");
        print(1);
        QCOMPARE(FShown.size(), 1);
        QVERIFY2(FShown.first().contains(value), qPrintable(FShown.first()));
        // A long line may wrap anywhere inside the value, even after its "/".
        const QRegularExpression blanks("\\s+");
        // Both sides lose their blanks, the value's own as well, so a line break that replaces one
        // of its spaces makes no difference.
        QVERIFY(PdfText(FPdf).remove(blanks).contains(QString(value).remove(blanks)));
    }

    // What was typed is what the act says: nothing cut, nothing rewritten, and
    // a date never entered leaves its place blank.
    void printedAsStored_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("notPrinted");
        // "№ ЛБ-04 " is what a number cut to five characters would print. The blank at its end
        // matters: without it the text would also match the start of the whole number, "№
        // ЛБ-0457/2026".
        QTest::newRow("permit number whole")
            << QString("UPDATE CUTS SET PERMIT_NUMBER = 'ЛБ-0457/2026' WHERE ID_CUT = 1")
            << QString("№ ЛБ-0457/2026 от 05.02.2024") << QString("№ ЛБ-04 ");
        // A notice is text even when it reads like a stored date; 17.05.2024 is how it would come
        // out if it were formatted as one. The next row does the same with a time added.
        QTest::newRow("notice that looks like a date")
            << QString("UPDATE VIOLATIONS SET NOTICE = '2024-05-17' WHERE ID_VIOLATION = 2")
            << QString("2024-05-17") << QString("17.05.2024");
        QTest::newRow("notice that looks like a time")
            << QString("UPDATE VIOLATIONS SET NOTICE = '2024-05-17 08:30' WHERE ID_VIOLATION = 2")
            << QString("2024-05-17 08:30") << QString("17.05.2024");
        // The record holds 30.12.1899 for a date that is NULL. The label has to stay on the act,
        // but that day must not be printed after it.
        QTest::newRow("hauling term set, no date")
            << QString("UPDATE CUTS SET FORWARD_END = NULL WHERE ID_CUT = 1")
            << QString("Срок окончания вывозки") << QString("30.12.1899");
        // Number and date are both empty here, so only the fixed words around them remain.
        QTest::newRow("no power of attorney")
            << QString("UPDATE INSPECTIONS SET ID_POWER = NULL WHERE ID_INSPECTION = 1")
            << QString("доверенности № от ,") << QString("30.12.1899");
    }

    // The wanted text is sought in the document's plain text, because a phrase may be broken over
    // two lines in the PDF. The unwanted text is sought in both.
    void printedAsStored()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, printed);
        QFETCH(QString, notPrinted);
        FDb->exec(arrange);
        startModule();
        FPdf = FDir.filePath("stored.pdf");
        print(1);
        QCOMPARE(FShown.size(), 1);
        const QString shown = FShown.first();
        QVERIFY2(shown.contains(printed), qPrintable(shown));
        QVERIFY2(!shown.contains(notPrinted), qPrintable(shown));
        QVERIFY(!PdfText(FPdf).contains(notPrinted));
    }

    // Every tag of the template names a field it is given, none prints a value
    // unescaped, and every field of the record is on the act.
    void templateUsesTheRecord()
    {
        QFile file(sourceTemplate());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Three braces and an ampersand after the opening braces are the two Mustache forms that
        // print a value unescaped; either would let a typed name act as markup.
        QVERIFY(!text.contains("{{{"));
        QVERIFY(!text.contains(QRegularExpression(R"(\{\{\s*&)")));

        // The section name DBV and the fields of a violation are not part of the record's field
        // list, so they are written out here. A violation field newly used in the template has to
        // be added to this set.
        QSet<QString> known{"DBV", "LINE", "ID_VIOLATION", "ID_INSPECTION", "ID_VIOLATIONTYPE", "NOTICE",
                            "VOLUME",  "ID_UNIT", "VIOL_NAME", "UNIT_NAME"};
        for (const TFieldDef &d : TInspectionRecord::FieldDefs())
            known.insert(d.Name);
        QSet<QString> used;
        // Captures the bare name whatever kind of tag it stands in: {{#DBV}}, {{^DBV}} and
        // {{/DBV}} all give DBV, and {{ LINE }} gives LINE.
        const QRegularExpression tag(R"(\{\{\s*[#^/]?\s*([^}\s]+)\s*\}\})");
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            QVERIFY2(known.contains(name), qPrintable(name));
            used.insert(name);
        }
        // The hauling end is printed as its text, which says when no term is set.
        for (const TFieldDef &d : TInspectionRecord::FieldDefs())
            if (d.Name != "FORWARD_END")
                QVERIFY2(used.contains(d.Name), qPrintable(d.Name));
    }

    // A template the enterprise edited wrongly, or one made to do harm, is
    // refused with one message that names the fault and its line; nothing is
    // shown and the program goes on.
    void templateRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QFile file(sourceTemplate());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString good = QString::fromUtf8(file.readAll());
        // The template with one change, and the line the change stands on.
        const auto edited = [&good](const QString &from, const QString &to, const QString &message) {
            QString text = good;
            const qsizetype at = text.indexOf(from);
            text.replace(at, from.size(), to);
            const int line = int(text.left(at).count('\n')) + 1;
            return std::make_pair(text, message.arg(line));
        };
        const auto row = [](const char *name, const std::pair<QString, QString> &p) {
            QTest::newRow(name) << p.first << p.second;
        };
        row("misspelt field", edited("{{DIRECTORNAME}}", "{{DIRECTR}}", "неизвестное поле «DIRECTR» в строке %1"));
        // Field names are case-sensitive, so a name that differs only in case counts as unknown.
        row("field in lower case",
            edited("{{DIRECTORNAME}}", "{{directorname}}", "неизвестное поле «directorname» в строке %1"));
        row("closing brace lost", edited("{{ID_INSPECTION}}</h1>", "{{ID_INSPECTION}</h1>",
                                         "неверный тег «{{ID_INSPECTION}</h1>» в строке %1"));
        row("opening brace lost", edited("{{CUT_TYPE}}", "{CUT_TYPE}}", "лишние скобки «}}» в строке %1"));
        row("brace too many", edited("{{CUT_TYPE}}", "{{CUT_TYPE}}}", "лишняя скобка «}» после тега «{{CUT_TYPE}}» в строке %1"));
        row("tag never closed", edited("</html>", "{{DIRECTORNAME</html>", "тег «{{DIRECTORNAME</html>» в строке %1 не закрыт"));
        // NOTICE is a known name, but it has a value only while the violations are being repeated,
        // so its place is checked as well as its spelling.
        row("violation field outside its section",
            edited("{{DIRECTORNAME}}", "{{NOTICE}}", "поле нарушения «NOTICE» в строке %1 стоит вне секции {{#DBV}}"));
        row("unescaped value", edited("{{DIRECTORNAME}}", "{{{DIRECTORNAME}}}",
                                      "тег «{{{DIRECTORNAME}}}» в строке %1 печатает значение без экранирования"));
        // The surplus tag is put on the same line as the first closing tag, so the line worked out
        // from the start of the change is also the one the message names.
        row("section closed twice", edited("{{/DBV}}\n{{^DBV}}", "{{/DBV}}{{/DBV}}\n{{^DBV}}",
                                           "закрывающий тег {{/DBV}} в строке %1 без открывающего"));
        // Built by hand because the message gives the line where the section opens, while edited
        // would give the line of the change.
        QTest::newRow("section never closed")
            << QString(good).replace("Нарушений не выявлено</td></tr>\n{{/DBV}}", "Нарушений не выявлено</td></tr>\n")
            << QString("секция {{^DBV}} из строки %1 не закрыта").arg(good.left(good.indexOf("{{^DBV}}")).count('\n') + 1);
        QTest::newRow("sections crossed") << QString("<p>\n{{#DBV}}\n{{#NOTICE}}\n{{/DBV}}\n{{/NOTICE}}</p>")
                                          << "секция {{#NOTICE}} из строки 3 закрыта тегом {{/DBV}} в строке 4";

        // Found by fuzzing the renderer: nested sections that overflowed the
        // library's stack, or repeated the page once per violation per level.
        const auto nested = [](const QString &open, const QString &close, int depth) {
            // With depth 2, "{{#DBV}}" and "{{/DBV}}" give {{#DBV}}{{#DBV}}x{{/DBV}}{{/DBV}}.
            return open.repeated(depth) + "x" + close.repeated(depth);
        };
        QTest::newRow("10 000 nested sections")
            << nested("{{#CUT}}", "{{/CUT}}", 10000) << "секции вложены глубже 5 уровней (строка 1)";
        QTest::newRow("10 000 nested inverted sections")
            << nested("{{^X}}\n", "{{/X}}\n", 10000)
            << "неизвестное поле «X» в строке 1;\nсекции вложены глубже 5 уровней (строка 6)";
        QTest::newRow("violations nested 18 deep")
            << nested("{{#DBV}}{{NOTICE}}", "{{/DBV}}", 18) << "секции вложены глубже 5 уровней (строка 1)";
        QTest::newRow("violations nested 20 deep")
            << nested("{{#DBV}}", "{{/DBV}}", 20) << "секции вложены глубже 5 уровней (строка 1)";
        const QString page = QString("<p>Лесосека принята с нарушениями.</p>\n").repeated(4000); // 200 KB
        // Three levels pass the depth limit of five, so it is the size that has to stop this one.
        // For an act with three violations the page comes out 3 x 3 x 3 = 27 times; at 39
        // characters by 4000 lines that is 156,000 a copy and 4,212,000 in all.
        QTest::newRow("output too big")
            << "<html>\n" + nested("{{#DBV}}", "{{/DBV}}", 3).replace("x", page) + "</html>"
            << "секция {{#DBV}} в строке 2 повторяется так часто, что отчет вышел бы больше 4 МБ";
        // A line has 15 bytes, so 80,000 of them make 1,200,000, above the 1,048,576 bytes of 1024
        // KB.
        QTest::newRow("template too big")
            << QString("<p>{{CUT}}</p>\n").repeated(80000) << "больше 1024 КБ";
    }

    // Goes through the window's command and not through the renderer alone, so it also checks how
    // the refusal reaches the user: a single error message and no preview.
    void templateRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        startWindow(FDir.filePath("bin"));
        QVERIFY(QDir().mkpath(FDir.filePath("bin")) && QDir().mkpath(FDir.filePath("Reports")));
        QFile file(FDir.filePath("Reports/Standart.fr3"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        // Closed before the command runs, so the whole text is on disk when the program reads it.
        file.close();
        FForm->SelectView(ActsId);
        trigger();
        QVERIFY(FShown.isEmpty());
        QCOMPARE(FMessages->messages().size(), 1);
        const RecordedMessage &m = FMessages->messages().first();
        QCOMPARE(m.kind, MsgKind::Error);
        QVERIFY2(m.text.startsWith("Ошибка в шаблоне отчета: "), qPrintable(m.text));
        // Looks for the expected part inside the message, because one message may list several
        // faults.
        QVERIFY2(m.text.contains(expected), qPrintable(m.text));
    }

    // What a template may do: sections inside the violations and on the
    // record's fields, comments, blanks inside the braces.
    void templateFreedoms()
    {
        startModule();
        // Serves to fill DBModule->Inspection and DBModule->Violations; the text below is then
        // rendered straight from them.
        print(1);
        // Covers a comment, blanks inside the braces, a section and its inverse on a violation
        // field, the record's CUT read from within the violations, and an inverse section on a
        // record field.
        const QString text = "{{! the act in short }}<p>{{ ID_INSPECTION }}: {{#DBV}}{{LINE}}. {{#NOTICE}}{{NOTICE}}"
                             " ({{CUT}}){{/NOTICE}}{{^NOTICE}}-{{/NOTICE}};{{/DBV}}{{^OTHERNAME}}нет{{/OTHERNAME}}</p>";
        const QString html = RenderActHtml(text, *DBModule->Inspection, *DBModule->Violations);
        QVERIFY2(html.startsWith("<p>1: 1. "), qPrintable(html));
        // The violations come in whatever order the database returns them, so this notice may be
        // numbered 1, 2 or 3.
        QVERIFY2(html.contains("2. Заготовлено сверх допуска 25 куб. м (2);") ||
                     html.contains("1. Заготовлено сверх допуска 25 куб. м (2);") ||
                     html.contains("3. Заготовлено сверх допуска 25 куб. м (2);"),
                 qPrintable(html));
        // All three violations have a notice and so take the NOTICE branch, which ends in the
        // site's CUT. The last check holds because act 1 has another participant, which leaves the
        // OTHERNAME inverse section out.
        QCOMPARE(html.count(" (2);"), 3);
        QVERIFY(!html.contains("нет"));
    }

    void exports()
    {
        startModule();
        print(1);
        TInspectionPrintForm form;
        form.LoadFromFile(sourceTemplate());
        // An empty callback keeps the dialog away; what counts is the document the form still
        // holds after ShowReport.
        SetReportPreview([](QTextDocument &) {});
        form.ShowReport();
        QVERIFY(form.Document());

        const QString odt = FDir.filePath("act.odt");
        WriteActOdt(*form.Document(), odt);
        QFile f(odt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(100);
        // An ODF file is a ZIP package whose first entry, mimetype, is stored uncompressed. Its
        // name and content therefore stand side by side: a header of 30 bytes, 8 of name and 39 of
        // content end at byte 77, within the 100 read.
        QVERIFY(head.startsWith("PK"));
        QVERIFY(head.contains("mimetypeapplication/vnd.oasis.opendocument.text"));

        const QString pdf = FDir.filePath("act.pdf");
        WriteActPdf(*form.Document(), pdf);
        QVERIFY(PdfText(pdf).contains("АКТ № 1"));

        // A file that cannot be written has to raise an error, and its missing folders are not
        // created on the way.
        QVERIFY_THROWS_EXCEPTION(AppError, WriteActPdf(*form.Document(), FDir.filePath("no/such/folder/act.pdf")));
    }

    // The exported act opened in LibreOffice says all that the PDF says, in
    // the same order. Only a table's header rows, which the PDF repeats on
    // each page the table runs onto, may stand in it twice.
    void odtAsLibreOfficeReadsIt_data()
    {
        QTest::addColumn<int>("act");
        QTest::newRow("three violations") << 1;
        QTest::newRow("no violations") << 2;
    }

    void odtAsLibreOfficeReadsIt()
    {
        QFETCH(int, act);
        startModule();
        const QString odt = FDir.filePath(QString("act-%1.odt").arg(act));
        FPdf = FDir.filePath(QString("act-%1.pdf").arg(act));
        // Replaces the callback from init, so FShown stays empty here. Both files come from the
        // same document in one call, so a difference between them can only stem from the export or
        // from reading it back.
        SetReportPreview([this, odt](QTextDocument &document) {
            WriteActPdf(document, FPdf);
            WriteActOdt(document, odt);
        });
        print(act);

        QString error;
        const QString office = withoutBlanks(textByLibreOffice(odt, FDir.path(), error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(office.contains("УТВЕРЖДАЮ"));

        // at marks how far the LibreOffice text has been matched. A PDF line has to be the next
        // piece of that text, which moves at forward, or else a line already read, which leaves it
        // in place. With the text ABCD and the lines AB, AB, CD, at goes to 2, stays there and
        // ends at 4.
        qsizetype at = 0;
        QSet<QString> read;
        for (const QString &pdfLine : pdfLinesInReadingOrder(FPdf)) {
            const QString line = withoutBlanks(pdfLine);
            if (line.isEmpty())
                continue;
            if (QStringView(office).mid(at).startsWith(line)) {
                at += line.size();
                read.insert(line);
                continue;
            }
            QVERIFY2(read.contains(line), qPrintable(QString("LibreOffice lacks \"%1\"; it reads on: \"%2\"")
                                                          .arg(pdfLine, office.mid(at, 60))));
        }
        // Nothing may be left over, or the exported file would say more than the PDF.
        QCOMPARE(office.mid(at), QString());
    }

    // The program's own preview: modal, at 100 %, with the two exports.
    void previewDialog()
    {
        // Removes the callback from init, so the real dialog opens.
        SetReportPreview({});
        startModule();
        double zoom = 0;
        int pages = 0;
        bool exports = false;
        QTimer poll;
        QElapsedTimer since;
        since.start();
        // Ticks inside the dialog's event loop while print(1) is blocked, which is why the timer
        // starts before that call. If no dialog is up after ten seconds, it stops polling.
        connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (since.hasExpired(10000))
                    poll.stop();
                return;
            }
            auto *preview = dialog->findChild<QPrintPreviewWidget *>();
            // The widget goes over to CustomZoom once a zoom factor is set on it. Until then the
            // tick returns and tries again; five seconds after the start the values are taken as
            // they are, so that the checks fail instead of the test hanging.
            if (preview && preview->zoomMode() != QPrintPreviewWidget::CustomZoom && !since.hasExpired(5000))
                return;
            zoom = preview ? preview->zoomFactor() : 0;
            pages = preview ? preview->pageCount() : 0;
            exports = dialog->findChild<QAction *>("ExportPdf") && dialog->findChild<QAction *>("ExportOdt");
            // Ends the modal loop so that print returns. The values were copied out first, because
            // the dialog cannot be relied on after that.
            dialog->reject();
        });
        poll.start(20);
        print(1);
        // Zoom, pages and exports still have their starting values if no dialog was ever found, so
        // these checks fail in that case too.
        QCOMPARE(zoom, 1.0);
        QVERIFY(pages >= 2);
        QVERIFY(exports);
    }

    void commandMissingTemplate()
    {
        startWindow(FDir.filePath("bin"));
        FForm->SelectView(ActsId);
        trigger();
        QCOMPARE(FMessages->messages().size(), 1);
        const RecordedMessage &m = FMessages->messages().first();
        QCOMPARE(m.kind, MsgKind::Error);
        QVERIFY2(m.text.contains(QDir::toNativeSeparators(FDir.filePath("Reports/Standart.fr3"))), qPrintable(m.text));
        QVERIFY(FShown.isEmpty());
    }

    // Each print builds the act that is current at that moment.
    void commandPrintsTheCurrentAct()
    {
        startWindow(QCoreApplication::applicationDirPath());
        FForm->SelectView(ActsId);
        QVERIFY(DBModule->MainInspections->locate("ID_INSPECTION", 1));
        trigger();
        QVERIFY(DBModule->MainInspections->locate("ID_INSPECTION", 2));
        trigger();
        FDb->exec("UPDATE INSPECTIONS SET DECISION = 'Повторное освидетельствование назначить.' "
                  "WHERE ID_INSPECTION = 2");
        // Reloads the list after the change made behind its back. The list has to stay on act 2 as
        // well, since the new decision is stored there alone.
        DBModule->UpdateTable(ActsId);
        trigger();
        // Checked before the number of acts, so that a failed print shows its message and not just
        // a wrong count.
        QVERIFY2(FMessages->messages().isEmpty(), qPrintable(FMessages->texts().join('\n')));
        QCOMPARE(FShown.size(), 3);
        QVERIFY(FShown.at(0).contains("АКТ № 1"));
        QVERIFY(FShown.at(0).contains("Незаконная рубка"));
        QVERIFY(FShown.at(1).contains("АКТ № 2"));
        QVERIFY(FShown.at(1).contains("Нарушений не выявлено"));
        QVERIFY(!FShown.at(1).contains("Незаконная рубка"));
        QVERIFY(FShown.at(2).contains("Повторное освидетельствование назначить."));
    }

    // The views other than the acts list; in them the print command has nothing to print.
    void commandOtherViews_data()
    {
        QTest::addColumn<int>("view");
        for (int view : {CutsId, UsersId, UserPersonsId, PersonsId, PostsID, PowersID})
            QTest::addRow("view %d", view) << view;
    }

    void commandOtherViews()
    {
        QFETCH(int, view);
        startWindow(QCoreApplication::applicationDirPath());
        FForm->SelectView(view);
        QCOMPARE(FForm->CurrentView(), view);
        trigger();
        QVERIFY(FShown.isEmpty());
        QVERIFY(FMessages->messages().isEmpty());
        // Shows that the command stopped before building a record, and not merely before showing
        // it.
        QVERIFY(!DBModule->Inspection);
    }

    void commandEmptyList()
    {
        // Violations go first because they refer to the acts through ID_INSPECTION.
        FDb->exec("DELETE FROM VIOLATIONS");
        FDb->exec("DELETE FROM INSPECTIONS");
        startWindow(QCoreApplication::applicationDirPath());
        FForm->SelectView(ActsId);
        trigger();
        QVERIFY(FShown.isEmpty());
        QVERIFY(FMessages->messages().isEmpty());
    }
};

// Supplies a main with a QApplication, which the window and the preview need. The moc file is
// included because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestActPrint)
#include "tst_actprint.moc"
