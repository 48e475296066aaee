#pragma once

#include "reports/PeriodSummary.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QTextDocument;

// The period summary as it is shown, printed and exported. The same texts
// serve the window's tables, the printed page and the CSV file; the XLSX file
// takes the same cells typed.

// The table of kinds: titles, then one row per kind and the total row "Итого".
QStringList SummaryKindTitles();
QList<QStringList> SummaryKindTable(const TPeriodSummary &summary);
// The acts of the period: titles, then one row per act.
QStringList SummaryActTitles();
QStringList SummaryActRow(const TSummaryAct &act);
// An act's violations as one text: "kind — size unit; …".
QString SummaryViolationsText(const TSummaryAct &act);
// The heading's lines (region, enterprise, district, forest user, period, sites).
QStringList SummaryHeading(const TPeriodSummary &summary);
// "Сводная ведомость нарушений за 01.01.2025–31.03.2025".
QString SummaryTitle(const TPeriodSummary &summary);

// Fills the summary's template (Reports/Svod.html): fields for the heading and
// the totals, the list KINDS and the list ACTS (with the flag NEW_TABLE every
// few rows, where a long table may start again). Raises AppError "Ошибка в
// шаблоне отчета: …" as the act's template does.
QString RenderSummaryHtml(const QString &templateText, const TPeriodSummary &summary);
// The template filled and laid out for the act's page, titled for the preview.
std::unique_ptr<QTextDocument> SummaryDocument(const QString &templateText, const TPeriodSummary &summary);

// The summary as a spreadsheet: the sheet of kinds with its total row, the
// sheet of acts and the sheet of the heading. Raises AppError naming the file.
void WriteSummaryXlsx(const TPeriodSummary &summary, const QString &fileName);
// The summary as a ';'-separated file: the heading, the kinds, the acts.
QByteArray SummaryCsv(const TPeriodSummary &summary);
