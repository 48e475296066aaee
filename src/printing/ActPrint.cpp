/*
 * Prints an inspection act: the data is generated, merged with a template into HTML, laid out as a
 * QTextDocument and shown in a preview that can also export it. InspectionPrint runs these steps
 * in order, and the template must be loaded before ShowReport renders it. ShowReportPreview hands
 * the document to an installed preview function if there is one, otherwise to the Qt dialog. The
 * document belongs to the form, and the dialog only refers to it while it runs.
 */
#include "printing/ActPrint.h"

#include "db/DBMain.h"
#include "foundation/Errors.h"
#include "foundation/Messages.h"
#include "printing/ActReport.h"
#include "printing/ActPrintRecord.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

TReportPreview &installedPreview()
{
    static TReportPreview preview;
    return preview;
}

// Asks for a file and writes the act there; a failure is said, never thrown
// out of the button's handler.
void exportAct(QWidget *parent, const QTextDocument &document, const QString &caption, const QString &filter,
               const QString &suffix, void (*write)(const QTextDocument &, const QString &))
{
    const QString title = document.metaInformation(QTextDocument::DocumentTitle);
    // The title becomes the file name, so act 12 is offered in the home folder as "Акт
    // освидетельствования № 12.pdf" when saved as PDF.
    const QString suggested = QDir::home().filePath(title + suffix);
    const QString fileName = QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    // An empty name means the user cancelled, which is not an error.
    if (fileName.isEmpty())
        return;
    try {
        write(document, fileName);
    } catch (const std::exception &e) {
        ShowMessage(ErrorText(e), QStringLiteral("Ошибка"), MsgKind::Error);
    }
}

} // namespace

TReportPreview SetReportPreview(TReportPreview preview)
{
    // The old function is moved out before the new one takes its place, so the caller can put it
    // back later. An empty function brings back the Qt dialog.
    TReportPreview old = std::move(installedPreview());
    installedPreview() = std::move(preview);
    return old;
}

// DBModule is dereferenced here, so it must exist before a form is made. A null Inspection is
// noticed only in ShowReport.
TInspectionPrintForm::TInspectionPrintForm(QObject *parent)
    : QObject(parent), FDBI(DBModule->Inspection), FDBV(DBModule->Violations)
{
}

TInspectionPrintForm::~TInspectionPrintForm() = default;

void TInspectionPrintForm::LoadFromFile(const QString &FileName)
{
    FTemplate = LoadReportTemplate(FileName);
}

void TInspectionPrintForm::ShowReport()
{
    // Dropped first, so that a failure below does not leave the previous act in the form.
    FDocument.reset();
    if (!FDBI)
        throw AppError(QStringLiteral("Нет данных для печати акта."));
    {
        // The inner block ends the wait cursor before the preview opens, since the preview blocks
        // until the user closes it.
        const TWaitCursor wait(QStringLiteral("Подготовка акта к печати..."));
        FDocument = LayoutAct(RenderActHtml(FTemplate, *FDBI, *FDBV));
        // This title is reused as the preview's caption, the print job's name and the suggested
        // export file name.
        FDocument->setMetaInformation(QTextDocument::DocumentTitle,
                                      QStringLiteral("Акт освидетельствования № %1")
                                          .arg(FDBI->AsInteger(QStringLiteral("ID_INSPECTION"))));
    }
    ShowReportPreview(*FDocument, QApplication::activeWindow());
}

void InspectionPrint(const QString &FileName)
{
    // Held by pointer so that it can be ended before the function returns; an early return or an
    // exception ends it too.
    auto wait = std::make_unique<TWaitCursor>(QStringLiteral("Чтение акта..."));
    if (!DBModule->GenerateAct())
        return;
    TInspectionPrintForm form;
    form.LoadFromFile(FileName);
    wait.reset(); // the preview is the user's, not a wait
    form.ShowReport();
}

void ShowReportPreview(QTextDocument &document, QWidget *parent, const TSpreadsheetExport &spreadsheet)
{
    // An installed preview receives only the document; parent and spreadsheet matter to the Qt
    // dialog alone.
    if (installedPreview())
        installedPreview()(document);
    else
        ShowActPreview(document, parent, spreadsheet);
}

void ShowActPreview(QTextDocument &document, QWidget *parent, const TSpreadsheetExport &spreadsheet)
{
    QPrinter printer(QPrinter::HighResolution);
    SetupActPage(printer);
    printer.setDocName(document.metaInformation(QTextDocument::DocumentTitle));

    // The dialog keeps a pointer to the printer, so the printer is declared first and destroyed
    // last.
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр: %1")
                              .arg(document.metaInformation(QTextDocument::DocumentTitle)));
    // The signal comes whenever the preview needs its pages drawn, and again for the real
    // printing, so both go through PrintActDocument. Capturing document by reference holds because
    // exec() does not return until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter *target) {
                         const TWaitCursor wait(QStringLiteral("Печать акта..."));
                         PrintActDocument(document, target);
                     });

    // QPrintPreviewDialog has no accessor for its toolbar, so it is looked up among the children.
    // If none is found, the preview still opens, without the export buttons.
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("PDF"));
        pdf->setObjectName(QStringLiteral("ExportPdf"));
        pdf->setToolTip(QStringLiteral("Экспорт в PDF"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &document] {
            exportAct(&dialog, document, QStringLiteral("Экспорт в PDF"), QStringLiteral("Документ PDF (*.pdf)"),
                      QStringLiteral(".pdf"), WriteActPdf);
        });
        QAction *odt = bar->addAction(QStringLiteral("ODT"));
        odt->setObjectName(QStringLiteral("ExportOdt"));
        odt->setToolTip(QStringLiteral("Экспорт в ODT"));
        QObject::connect(odt, &QAction::triggered, &dialog, [&dialog, &document] {
            exportAct(&dialog, document, QStringLiteral("Экспорт в ODT"),
                      QStringLiteral("Текст OpenDocument (*.odt)"), QStringLiteral(".odt"), WriteActOdt);
        });
        // An empty function means there is no spreadsheet form of this document, so no button is
        // added.
        if (spreadsheet) {
            QAction *xlsx = bar->addAction(QStringLiteral("XLSX"));
            xlsx->setObjectName(QStringLiteral("ExportXlsx"));
            xlsx->setToolTip(QStringLiteral("Экспорт в XLSX"));
            QObject::connect(xlsx, &QAction::triggered, &dialog, [&dialog, spreadsheet] { spreadsheet(&dialog); });
        }
    }

    // The dialog fits the page on showing; the act opens at its real size.
    if (auto *preview = dialog.findChild<QPrintPreviewWidget *>())
        QTimer::singleShot(0, preview, [preview] {
            preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
            preview->setZoomFactor(1.0);
            preview->setCurrentPage(1);
        });
    dialog.exec();
}
