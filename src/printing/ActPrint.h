#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTextDocument;
class QWidget;
class TDataList;
class TInspectionRecord;

// Shows a laid-out act and returns when the user is done with it. The program's
// is the modal print preview (ShowActPreview); tests install one that does not
// wait for a user. SetReportPreview returns the one installed before; an empty
// function restores the preview dialog.
using TReportPreview = std::function<void(QTextDocument &document)>;
TReportPreview SetReportPreview(TReportPreview preview);

// The report of one act: the template file, the two data sources "DBI" (the
// print record) and "DBV" (the act's violations) of the main data module, and
// the document laid out from them. Lives for one print.
class TInspectionPrintForm : public QObject
{
    Q_OBJECT

public:
    explicit TInspectionPrintForm(QObject *parent = nullptr);
    ~TInspectionPrintForm() override;

    // Raises AppError naming the file when it is missing or cannot be read.
    void LoadFromFile(const QString &FileName);
    // Lays the act out afresh from the data sources and shows it.
    void ShowReport();
    // The document of the last ShowReport, or nullptr.
    QTextDocument *Document() const { return FDocument.get(); }

private:
    TInspectionRecord *FDBI = nullptr;
    TDataList *FDBV = nullptr;
    QString FTemplate;
    std::unique_ptr<QTextDocument> FDocument;
};

// Prints the act that is current in the acts list with the template FileName:
// builds the print record and shows the preview. Without an act it does nothing.
void InspectionPrint(const QString &FileName);

// Asked by the preview's "XLSX" button to write the report's figures as a
// spreadsheet (it asks for the file itself); the dialog is its parent.
using TSpreadsheetExport = std::function<void(QWidget *dialog)>;

// The modal preview at 100 %, with the system's print dialog and export of the
// act to PDF and to ODF text, and to XLSX when a spreadsheet export is given.
void ShowActPreview(QTextDocument &document, QWidget *parent = nullptr, const TSpreadsheetExport &spreadsheet = {});

// Shows a laid-out report in the preview installed by SetReportPreview, or
// else in ShowActPreview.
void ShowReportPreview(QTextDocument &document, QWidget *parent, const TSpreadsheetExport &spreadsheet = {});
