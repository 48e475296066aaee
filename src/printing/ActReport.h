#pragma once

#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QTextDocument;
class TDataList;
class TInspectionRecord;

// The act as the template lays it out: the template is an HTML page with
// Mustache tags, {{FIELD}} for a field of the print record (data source "DBI")
// and the section {{#DBV}}…{{/DBV}} repeated for each violation, where the
// violation's columns and LINE, its number from 1, are read. Every value is
// HTML-escaped and already written as a reader expects it: dates dd.MM.yyyy
// (an empty date as nothing), numbers with the locale's decimal comma.

// Reads the template file; raises AppError naming the file when it is missing
// or cannot be read.
QString LoadReportTemplate(const QString &fileName);

// Fills the template. Before anything is filled, raises AppError "Ошибка в
// шаблоне отчета: …" naming the line of a malformed tag, an unknown name, a
// section left open or nested too deep, or a template or page too big.
QString RenderActHtml(const QString &templateText, const TInspectionRecord &record, const TDataList &violations);

// The laid-out document of the filled page, for an A4 page.
std::unique_ptr<QTextDocument> LayoutAct(const QString &html);

// A4 portrait with the margins of the act.
void SetupActPage(QPrinter &printer);

// Prints the document page by page onto the printer's page.
void PrintActDocument(const QTextDocument &document, QPrinter *printer);

// Exports; raise AppError naming the file when it cannot be written.
void WriteActPdf(const QTextDocument &document, const QString &fileName);
void WriteActOdt(const QTextDocument &document, const QString &fileName);
