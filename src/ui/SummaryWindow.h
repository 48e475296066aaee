#pragma once

#include "reports/PeriodSummary.h"

#include <QDialog>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableView;
class QTableWidget;
class QTabWidget;

// "Сводная ведомость нарушений": the period (from–to, the current quarter at
// first), a forestry district and a forest user of the enterprise set in the
// settings; the heading, the table of kinds with its totals and, beside it, a
// chart of the acts and violations per month; the acts of the period on a
// page of their own. From here the summary goes to the preview (print, PDF,
// ODT, XLSX), to XLSX and to CSV.
class TFormSummary : public QDialog
{
    Q_OBJECT

public:
    explicit TFormSummary(QWidget *parent = nullptr);
    ~TFormSummary() override;

    // The choices of the window, and choosing them as a user would.
    TSummaryFilter Filter() const;
    void SetFilter(const TSummaryFilter &filter);
    // Reads the summary for the choices and shows it ("Показать").
    void Build();
    // Shows a summary read before.
    void Show(TPeriodSummary summary);
    const TPeriodSummary &Summary() const { return FSummary; }

    // The summary in the preview, laid out by the template Reports/Svod.html.
    void Preview();
    // Write the summary; raise AppError naming the file when it cannot be written.
    void ExportXlsx(const QString &fileName) const;
    void ExportCsv(const QString &fileName) const;

    QTableWidget *KindsTable() const { return FKinds; }
    QTableView *ActsTable() const { return FActs; }
    QChartView *Chart() const { return FChart; }
    QLabel *Heading() const { return FHeading; }

private:
    void AskXlsx(QWidget *parent);
    void AskCsv();
    void ShowKinds();
    void ShowChart();

    QDateEdit *FFrom = nullptr;
    QDateEdit *FTo = nullptr;
    QComboBox *FSubForestry = nullptr;
    QComboBox *FUser = nullptr;
    QLabel *FHeading = nullptr;
    QTableWidget *FKinds = nullptr;
    QTableView *FActs = nullptr;
    QChartView *FChart = nullptr;
    QTabWidget *FPages = nullptr;
    class TSummaryActsModel *FActsModel = nullptr;
    TPeriodSummary FSummary;
};

// Shows the summary window over the main window.
void SummaryShow(QWidget *parent = nullptr);
