/*
 * Shows the violations of a period as a table of kinds, a monthly chart and a list of acts, and
 * sends them to print preview, XLSX and CSV. Build turns the choices into a filter, reads a
 * TPeriodSummary and passes it to Show, which stores it in FSummary and refills the views. Preview
 * and the exports work from FSummary and not from the boxes, so a changed choice reaches them only
 * after the next Build. The acts table reads FSummary through a bare pointer, so the list must not
 * be replaced while the model is attached.
 */
#include "ui/SummaryWindow.h"

#include "db/DBMain.h"
#include "db/SqlError.h"
#include "foundation/BasicTypes.h"
#include "foundation/DateTime.h"
#include "foundation/Errors.h"
#include "foundation/FileUtils.h"
#include "printing/ActPrint.h"
#include "printing/ActReport.h"
#include "reports/SummaryReport.h"
#include "widgets/Command.h"
#include "widgets/WaitCursor.h"

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <memory>

// The acts of the summary for the window's table; texts are made for the rows shown.
class TSummaryActsModel : public QAbstractTableModel
{
public:
    explicit TSummaryActsModel(QObject *parent) : QAbstractTableModel(parent), FTitles(SummaryActTitles()) {}

    // The model only borrows the list: the caller keeps it alive and unchanged until the next
    // call. Null empties the table. The reset makes the view drop indexes that belonged to the
    // former list.
    void setActs(const QList<TSummaryAct> *acts)
    {
        beginResetModel();
        FActs = acts;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent means a cell, and cells of a flat table have no children.
        return parent.isValid() || !FActs ? 0 : int(FActs->size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(FTitles.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!FActs || !index.isValid())
            return {};
        // The whole row of texts is made anew for each cell asked for, which costs nothing for
        // rows that are not displayed. The tooltip repeats the text for cells cut off by a narrow
        // column.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return SummaryActRow(FActs->at(index.row())).value(index.column());
        // Columns 2, 3 and 11 keep the default left alignment. The numbers are positions in
        // SummaryActTitles, so adding or moving a column there means changing them here.
        if (role == Qt::TextAlignmentRole && index.column() != 2 && index.column() != 3 && index.column() != 11)
            return QVariant::fromValue<Qt::Alignment>(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return FTitles.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const QList<TSummaryAct> *FActs = nullptr;
    QStringList FTitles;
};

namespace {

// "все" first, then the rows of a (key, name) statement.
void fillChoices(QComboBox *box, const QString &sql, const QVariantMap &binds)
{
    box->clear();
    // Key 0 stands for no restriction. This entry must stay at index 0, because selectKey falls
    // back to that index.
    box->addItem(QStringLiteral("все"), 0);
    if (!DBModule)
        return;
    QSqlQuery q(DBModule->MainConnection);
    RunSql(q, sql, binds);
    // The statement must select the key first and the name second.
    while (q.next())
        box->addItem(q.value(1).toString(), q.value(0).toInt());
}

// A key that is not in the list, for instance a district of another enterprise, selects "все"
// instead of leaving the box blank.
void selectKey(QComboBox *box, int key)
{
    const int i = box->findData(key);
    box->setCurrentIndex(i >= 0 ? i : 0);
}

QDateEdit *dateBox(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

// QSaveFile writes to a temporary file and puts it in place only on commit, so a failure at any
// step leaves an existing file as it was. The conditions run in order: commit is not reached after
// a failed open or write.
void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

} // namespace

TFormSummary::TFormSummary(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSummary"));
    setWindowTitle(QStringLiteral("Сводная ведомость нарушений"));
    setSizeGripEnabled(true);

    FFrom = dateBox(this, "DateFrom");
    FTo = dateBox(this, "DateTo");
    FSubForestry = new QComboBox(this);
    FSubForestry->setObjectName(QStringLiteral("SubForestryBox"));
    FUser = new QComboBox(this);
    FUser->setObjectName(QStringLiteral("UserBox"));
    // The districts are listed once, for the enterprise set when the window is created; Build does
    // not refill them.
    const int forestry = ProgramOptions ? ProgramOptions->ForestryID() : TProgramOptions::DefForestryID;
    fillChoices(FSubForestry,
                QStringLiteral("SELECT ID_SUBFORESTRY, NAME FROM SUBFORESTRES WHERE ID_FORESTRY = :ID_FORESTRY "
                               "ORDER BY NAME"),
                {{QStringLiteral("ID_FORESTRY"), forestry}});
    fillChoices(FUser, QStringLiteral("SELECT ID_USER, NAME FROM USERS ORDER BY NAME"), {});
    auto *show = new QPushButton(QStringLiteral("&Показать"), this);
    show->setObjectName(QStringLiteral("BuildButton"));
    show->setDefault(true);

    auto *period = new QHBoxLayout;
    auto *fromLabel = new QLabel(QStringLiteral("Период &с"), this);
    fromLabel->setBuddy(FFrom);
    auto *toLabel = new QLabel(QStringLiteral("п&о"), this);
    toLabel->setBuddy(FTo);
    auto *districtLabel = new QLabel(QStringLiteral("&Лесничество"), this);
    districtLabel->setBuddy(FSubForestry);
    auto *userLabel = new QLabel(QStringLiteral("Лесо&пользователь"), this);
    userLabel->setBuddy(FUser);
    period->addWidget(fromLabel);
    period->addWidget(FFrom);
    period->addWidget(toLabel);
    period->addWidget(FTo);
    period->addSpacing(12);
    period->addWidget(districtLabel);
    period->addWidget(FSubForestry, 1);
    period->addSpacing(12);
    period->addWidget(userLabel);
    period->addWidget(FUser, 1);
    period->addWidget(show);

    FHeading = new QLabel(this);
    FHeading->setObjectName(QStringLiteral("Heading"));
    FHeading->setTextInteractionFlags(Qt::TextSelectableByMouse);

    FKinds = new QTableWidget(this);
    FKinds->setObjectName(QStringLiteral("KindsTable"));
    FKinds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FKinds->setSelectionBehavior(QAbstractItemView::SelectRows);
    FKinds->verticalHeader()->hide();
    FKinds->setWordWrap(true);

    FChart = new QChartView(this);
    FChart->setObjectName(QStringLiteral("MonthChart"));
    FChart->setRenderHint(QPainter::Antialiasing);
    FChart->setMinimumWidth(300);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(FKinds);
    split->addWidget(FChart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    FActs = new QTableView(this);
    FActs->setObjectName(QStringLiteral("ActsTable"));
    FActsModel = new TSummaryActsModel(this);
    FActs->setModel(FActsModel);
    FActs->setSelectionBehavior(QAbstractItemView::SelectRows);
    FActs->verticalHeader()->hide();
    FActs->horizontalHeader()->setStretchLastSection(true);

    FPages = new QTabWidget(this);
    FPages->addTab(split, QStringLiteral("Сводная ведомость"));
    FPages->addTab(FActs, QStringLiteral("Акты за период"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *preview = buttons->addButton(QStringLiteral("Просмотр и &печать..."), QDialogButtonBox::ActionRole);
    preview->setObjectName(QStringLiteral("PreviewButton"));
    QPushButton *xlsx = buttons->addButton(QStringLiteral("Экспорт в &XLSX..."), QDialogButtonBox::ActionRole);
    xlsx->setObjectName(QStringLiteral("XlsxButton"));
    QPushButton *csv = buttons->addButton(QStringLiteral("Экспорт в &CSV..."), QDialogButtonBox::ActionRole);
    csv->setObjectName(QStringLiteral("CsvButton"));
    buttons->addButton(QStringLiteral("&Закрыть"), QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(FHeading);
    layout->addWidget(FPages, 1);
    layout->addWidget(buttons);

    connect(show, &QPushButton::clicked, this, Command([this] { Build(); }));
    connect(preview, &QPushButton::clicked, this, Command([this] { Preview(); }));
    connect(xlsx, &QPushButton::clicked, this, Command([this] { AskXlsx(this); }));
    connect(csv, &QPushButton::clicked, this, Command([this] { AskCsv(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const QDate today = TDateTime::today().date();
    // Comes after the lists are filled, since the choices are found by key. Opened on 15 May, the
    // window starts with 1 April to 30 June and "все" in both lists. Nothing is read from the
    // database for the summary until Build.
    SetFilter({QuarterStart(today), QuarterEnd(today), forestry, 0, 0});
    resize(1100, 640);
}

TFormSummary::~TFormSummary() = default;

// The enterprise has no box of its own, so it is taken from the settings at each call.
TSummaryFilter TFormSummary::Filter() const
{
    const int forestry = ProgramOptions ? ProgramOptions->ForestryID() : TProgramOptions::DefForestryID;
    return {FFrom->date(), FTo->date(), forestry, FSubForestry->currentData().toInt(), FUser->currentData().toInt()};
}

// Only the dates and the two choices are applied; the enterprise in the filter is ignored, because
// Filter takes it from the settings.
void TFormSummary::SetFilter(const TSummaryFilter &filter)
{
    FFrom->setDate(filter.From);
    FTo->setDate(filter.To);
    selectKey(FSubForestry, filter.SubForestryID);
    selectKey(FUser, filter.UserID);
}

// Equal dates are allowed and mean a single day. If the check or the reading throws, Show is not
// reached and the former summary stays on screen.
void TFormSummary::Build()
{
    const TSummaryFilter filter = Filter();
    if (filter.From > filter.To)
        throw AppError(QStringLiteral("Начало периода позже его окончания."));
    const TWaitCursor wait(QStringLiteral("Сводная ведомость..."));
    const int region = ProgramOptions ? ProgramOptions->RegionID() : TProgramOptions::DefRegionID;
    Show(BuildPeriodSummary(DBModule->MainConnection, filter, region));
}

void TFormSummary::Show(TPeriodSummary summary)
{
    // The model is detached before FSummary is overwritten; otherwise the view could ask for rows
    // of a list that is being replaced.
    FActsModel->setActs(nullptr);
    FSummary = std::move(summary);
    FActsModel->setActs(&FSummary.Acts);
    QStringList heading = SummaryHeading(FSummary);
    // The last part of the heading is split off to stand in bold on a line of its own, so
    // SummaryHeading must return at least one part.
    const QString sites = heading.takeLast();
    for (QString &part : heading)
        part = part.toHtmlEscaped();
    // The label gets rich text, so the parts are escaped: a name containing & or < would otherwise
    // be read as markup. Both values go into one arg call, which keeps a percent sign with a digit
    // in the first from being taken for a placeholder.
    FHeading->setText(QStringLiteral("%1<br><b>%2</b>").arg(heading.join(QStringLiteral("; &nbsp;")), sites.toHtmlEscaped()));
    ShowKinds();
    ShowChart();
    // Fitted to the first rows: the whole list of a year would be measured cell by cell.
    FActs->horizontalHeader()->setResizeContentsPrecision(100);
    FActs->resizeColumnsToContents();
}

// Row 0 of the table holds the titles and the last row the totals, so row r goes to row r - 1 of
// the widget. With five kinds there are seven rows: six are shown, and the totals land in widget
// row 5. The title row must be present even when there are no kinds.
void TFormSummary::ShowKinds()
{
    const QList<QStringList> table = SummaryKindTable(FSummary);
    FKinds->clear();
    FKinds->setColumnCount(int(table.first().size()));
    FKinds->setHorizontalHeaderLabels(table.first());
    FKinds->setRowCount(int(table.size()) - 1);
    for (int r = 1; r < table.size(); ++r) {
        for (int c = 0; c < table[r].size(); ++c) {
            auto *item = new QTableWidgetItem(table[r][c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r == table.size() - 1) { // the total row
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            FKinds->setItem(r - 1, c, item);
        }
    }
    // The kind's name takes the room; the figures keep narrow columns under titles in two lines.
    QHeaderView *header = FKinds->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    header->setMinimumHeight(3 * header->fontMetrics().height() + 8);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // A column is as wide as ten digits or its title's longest word, whichever is wider.
    const QFontMetrics metrics = header->fontMetrics();
    for (int c = 1; c < FKinds->columnCount(); ++c) {
        int width = metrics.horizontalAdvance(QStringLiteral("0000000000"));
        const QTableWidgetItem *title = FKinds->horizontalHeaderItem(c);
        for (const QString &word : (title ? title->text() : QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            width = std::max(width, metrics.horizontalAdvance(word));
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        // If ten digits measure 70 pixels and the longest word of the title 85, the column becomes
        // 97 pixels wide.
        FKinds->setColumnWidth(c, width + 12);
    }
    FKinds->resizeRowsToContents();
    // Row heights depend on how the kind's name wraps, and so on the stretched first column. On
    // the first Build the window is not yet shown; the zero timer waits for the event loop. With
    // FKinds as its context, the call is dropped if the table is gone by then.
    QTimer::singleShot(0, FKinds, [this] { FKinds->resizeRowsToContents(); }); // again at the width it is shown at
}

void TFormSummary::ShowChart()
{
    auto *acts = new QBarSet(QStringLiteral("Акты"));
    auto *violations = new QBarSet(QStringLiteral("Нарушения"));
    QStringList months;
    int most = 0;
    // Bars and labels are matched by position, so each month must add exactly one value to both
    // sets and one label.
    for (const TSummaryMonth &m : FSummary.Months) {
        *acts << m.Acts;
        *violations << m.Violations;
        months << m.Month.toString(QStringLiteral("MM.yy"));
        most = std::max({most, m.Acts, m.Violations});
    }
    auto *series = new QBarSeries;
    series->append(acts);
    series->append(violations);

    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(QStringLiteral("Акты и нарушения по месяцам"));
    auto *x = new QBarCategoryAxis;
    x->append(months);
    x->setLabelsAngle(-90); // a year and more of months side by side
    x->setTruncateLabels(false); // upright labels are narrow: the width of a bar must not cut them
    QFont small = x->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    x->setLabelsFont(small);
    chart->addAxis(x, Qt::AlignBottom);
    // An axis can be attached only after both it and the series have been added to the same chart.
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // With no acts in the period the highest value is 0; the lower limit of 1 keeps the axis from
    // shrinking to an empty range.
    y->setRange(0, std::max(most, 1));
    y->setLabelFormat(QStringLiteral("%d"));
    // Rounds the range already set, so it has to follow setRange.
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);

    // The view owns the new chart; the one it showed is ours to drop.
    const std::unique_ptr<QChart> old(FChart->chart());
    FChart->setChart(chart);
}

void TFormSummary::Preview()
{
    const QString path = SystemPath->ReportFile(SUMMARY_REPORT_ID);
    // Declared outside the block so that the document outlives it, while the wait cursor ends
    // before the preview opens.
    std::unique_ptr<QTextDocument> document;
    {
        const TWaitCursor wait(QStringLiteral("Подготовка сводной ведомости к печати..."));
        document = SummaryDocument(LoadReportTemplate(path), FSummary);
    }
    // The preview passes itself as the parent, so the file dialog opens above it and not above the
    // window behind.
    ShowReportPreview(*document, this, [this](QWidget *dialog) { AskXlsx(dialog); });
}

void TFormSummary::ExportXlsx(const QString &fileName) const
{
    const TWaitCursor wait(QStringLiteral("Экспорт в XLSX..."));
    WriteSummaryXlsx(FSummary, fileName);
}

// The whole text is made before the file is opened, so a failure while making it does not touch
// the disk.
void TFormSummary::ExportCsv(const QString &fileName) const
{
    writeFile(fileName, SummaryCsv(FSummary));
}

void TFormSummary::AskXlsx(QWidget *parent)
{
    const QString fileName = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Экспорт в XLSX"), QDir::home().filePath(SummaryTitle(FSummary) + QStringLiteral(".xlsx")),
        QStringLiteral("Книга Excel (*.xlsx)"));
    // An empty name means the user cancelled.
    if (fileName.isEmpty())
        return;
    RunCommand([&] { ExportXlsx(fileName); }); // from the preview too, where nothing catches
}

// Errors of the export pass on to the caller, the button's Command; unlike AskXlsx, this is not
// called from the preview.
void TFormSummary::AskCsv()
{
    const QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Экспорт в CSV"), QDir::home().filePath(SummaryTitle(FSummary) + QStringLiteral(".csv")),
        QStringLiteral("CSV (*.csv)"));
    if (!fileName.isEmpty())
        ExportCsv(fileName);
}

// The summary is built before the window opens, so it appears already filled; if Build throws, it
// does not open at all.
void SummaryShow(QWidget *parent)
{
    TFormSummary form(parent);
    form.Build();
    form.exec();
}
