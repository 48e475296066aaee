// glademark_actshots OUTDIR: prints three demo acts to PDF and ODT (no
// violations, three, twenty with long descriptions) and takes a picture of the
// print preview, for a person to look at. Run under xvfb-run for the picture.
#include "db/DBMain.h"
#include "printing/ActReport.h"
#include "printing/ActPrint.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>
#include <memory>

// Returns 2 on a wrong argument count. Otherwise the exit code is the number of recorded messages,
// plus one if the timer below fires and finds no preview dialog.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (argc != 2) {
        QTextStream(stderr) << "usage: glademark_actshots OUTDIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    // Found relative to the executable, so the working directory and OUTDIR play no part in it.
    const QString templ = QCoreApplication::applicationDirPath() + "/../Reports/Standart.fr3";

    MessageRecorder messages;
    TestDatabase db(true);
    // Demo act 3 has no violations, act 2 has two, act 4 has two.
    db.exec("INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE, NOTICE, VOLUME, ID_UNIT) "
            "VALUES (100, 2, 11, 'Полоса шириной 50 м вдоль южной границы захламлена порубочными остатками', 0.2, 1)");
    // Eighteen rows on top of act 4's own two make twenty. Kinds run through 1 to 12 and units
    // through 1 to 6: the last row, i = 17, gets ID 217, kind 6, unit 6 and volume 18.5.
    for (int i = 0; i < 18; ++i)
        db.exec("INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE, NOTICE, VOLUME, ID_UNIT) "
                "VALUES (:ID, 4, :KIND, :NOTICE, :VOLUME, :UNIT)",
                {{"ID", 200 + i},
                 {"KIND", 1 + i % 12},
                 {"NOTICE", QString("Нарушение %1: у квартальной просеки в северо-западной части лесосеки на площади "
                                    "около 0,%1 га повреждены деревья, не предназначенные для рубки, оставлены "
                                    "недорубы и порубочные остатки, которые не уложены на волока и не сожжены в "
                                    "установленный срок; лесопользователю предложено устранить нарушение.")
                                .arg(i + 1)},
                 {"VOLUME", 1.5 + i},
                 {"UNIT", 1 + i % 6}});

    // Opened after the inserts, so whatever it reads already holds the added violations.
    TDBModule module(db.path());
    DBModule = &module;
    int failures = 0;
    for (int act : {3, 2, 4}) {
        module.MainInspections->locate("ID_INSPECTION", act);
        module.GenerateAct();
        TInspectionPrintForm form;
        form.LoadFromFile(templ);
        // Takes the place of the preview dialog. The lambda borrows act and out by reference, so
        // it is set anew for each act and removed after the loop.
        SetReportPreview([&](QTextDocument &document) {
            WriteActPdf(document, out.filePath(QString("act-%1.pdf").arg(act)));
            WriteActOdt(document, out.filePath(QString("act-%1.odt").arg(act)));
        });
        form.ShowReport();
    }

    // The preview itself, as the user sees it after "Печать ...".
    SetReportPreview({});
    // Started before InspectionPrint, because the modal dialog blocks that call and timers then
    // fire inside the dialog's own event loop.
    QTimer::singleShot(1500, [&] {
        if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
            dialog->resize(1100, 850);
            // Half a second lets the resized dialog lay out and repaint before it is grabbed;
            // reject() then lets InspectionPrint return.
            QTimer::singleShot(500, [dialog, &out] {
                dialog->grab().save(out.filePath("preview.png"));
                dialog->reject();
            });
        } else {
            ++failures;
        }
    });
    module.MainInspections->locate("ID_INSPECTION", 2);
    InspectionPrint(templ);
    // Cleared while module still exists, so the global never points at a destroyed object.
    DBModule = nullptr;
    for (const QString &text : messages.texts())
        QTextStream(stderr) << text << '\n';
    return failures + int(messages.messages().size());
}
