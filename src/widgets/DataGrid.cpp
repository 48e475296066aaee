/*
 * A table view over a list, with GridModel giving the cells and GridSortProxy the order. Three row
 * numbers are in play: view rows (sorted), list rows (the model's) and raw rows (the store's);
 * listRow and viewRow convert between the first two. Sorting is done in the proxy, while filtering
 * is handed to the list itself, and both, like finding, first wait for a list that shows only its
 * first rows. The current row is kept equal in view and list, with FSyncing stopping the echo.
 * Columns must be set before a layout is restored, since saved names are looked up among them.
 */
#include "widgets/DataGrid.h"

#include "db/DataList.h"
#include "foundation/IniFile.h"
#include "widgets/CellText.h"
#include "widgets/FilterHeader.h"
#include "widgets/FindDialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

#include <memory>

namespace {
const QString KeyColumns = QStringLiteral("Columns");
const QString KeyWidths = QStringLiteral("Widths");
const QString KeyHidden = QStringLiteral("Hidden");
const QString KeySort = QStringLiteral("Sort");
const QString KeyRowHeight = QStringLiteral("RowHeight");
// Caps only the fitting to contents; designed widths and widths the user sets may be larger.
constexpr int MaxFittedWidth = 320;
constexpr int CellPadding = 14; // room either side of a title
constexpr int TextPadding = 6;  // the cell's own size hint already has margins (and knows bold rows)
constexpr int FittedRowsWhileHidden = 40; // a screenful, for a grid not laid out yet
constexpr int LoadingPollMs = 100;
}

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), FModel(new GridModel(this)), FProxy(new GridSortProxy(this)), FHeader(new FilterHeader(this))
{
    FProxy->setSourceModel(FModel);
    setHorizontalHeader(FHeader);
    setModel(FProxy);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false); // our own title clicks, with several columns
    setAlternatingRowColors(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->hide();

    FHeader->setSectionsMovable(true);
    FHeader->setSectionsClickable(true);
    FHeader->setHighlightSections(false);
    FHeader->setSortIndicatorShown(false);
    FHeader->setStretchLastSection(false);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FHeader, &QHeaderView::sectionClicked, this, [this](int column) {
        titleClicked(column, QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    connect(FHeader, &QWidget::customContextMenuRequested, this, &DataGrid::headerMenu);
    connect(FHeader, &FilterHeader::filtersChanged, this, &DataGrid::applyFilters);

    // The selection model exists only since setModel above, so this connection has to come after
    // it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewCurrentChanged(current); });
    connect(FModel, &GridModel::rowsReloaded, this, [this] {
        showLoading();
        fitColumns();
        selectCurrent();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT rowActivated(listRow(index.row()));
    });

    // The shortcut works while the focus is in this grid or a child of it, so several grids in one
    // window do not compete for the same key.
    auto *find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::showFindDialog);

    FLoading = new QLabel(QStringLiteral("Загрузка..."), viewport());
    FLoading->setObjectName(QStringLiteral("LoadingLabel"));
    FLoading->setAlignment(Qt::AlignCenter);
    // The label covers the whole viewport; mouse events pass through it to the grid below.
    FLoading->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLoading->hide();
    // A list whose reading failed stays closed without a signal: ask again while it shows.
    FLoadingPoll.setInterval(LoadingPollMs);
    connect(&FLoadingPoll, &QTimer::timeout, this, &DataGrid::showLoading);
}

DataGrid::~DataGrid() = default;

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    FColumns = columns;
    QStringList names, titles;
    for (const GridColumn &c : columns) {
        names << c.name;
        titles << c.title;
    }
    // Sort keys hold column numbers, so they are dropped before the columns change; kept, they
    // would point at whatever column now has that number.
    FProxy->setSortKeys({});
    FModel->setColumns(names, titles);
    // A column without a designed width gets its title's width for now; fitColumns widens it when
    // rows arrive, which is why FFitted is reset below.
    for (int i = 0; i < columns.size(); ++i)
        FHeader->resizeSection(i, columns[i].width > 0 ? columns[i].width : titleWidth(i));
    FFitted = false;
    if (FFind)
        FFind->refreshColumns();
}

int DataGrid::titleWidth(int column) const
{
    // Room for the title and, where the column sorts, for its sort mark.
    const GridColumn &c = FColumns.at(column);
    const QString shown = c.title + (c.sortable ? QStringLiteral(" \u25B2") : QString());
    return FHeader->fontMetrics().horizontalAdvance(shown) + CellPadding;
}

QStringList DataGrid::columnTitles() const
{
    QStringList titles;
    for (const GridColumn &c : FColumns)
        titles << c.title;
    return titles;
}

void DataGrid::setList(TDataList *list)
{
    // Drops every connection from the old list to this grid, or its row changes would go on moving
    // the selection here. The model's own connections have another receiver and are not touched.
    if (TDataList *old = FModel->list())
        disconnect(old, nullptr, this, nullptr);
    FModel->setList(list);
    if (list)
        connect(list, &TDataList::currentRowChanged, this, &DataGrid::selectCurrent);
    showLoading();
    fitColumns();
    selectCurrent();
}

bool DataGrid::isLoading() const
{
    const TDataList *l = list();
    return l && l->isLoading();
}

void DataGrid::waitWholeList()
{
    // Sorting, filtering or finding among the first rows alone would mislead.
    if (TDataList *l = list(); l && l->showsFirstRows())
        l->waitLoaded();
}

// Brings the label, cursor and timer in line with the list's state, so it may be called at any
// time. While the list loads, the timer calls it again; the first call that finds the loading over
// stops the timer.
void DataGrid::showLoading()
{
    const bool loading = isLoading();
    if (loading) {
        FLoading->setGeometry(viewport()->rect());
        FLoading->raise();
        viewport()->setCursor(Qt::BusyCursor);
        FLoadingPoll.start();
    } else {
        viewport()->unsetCursor();
        FLoadingPoll.stop();
    }
    // The first rows of a list still being read show; the rest come under the busy cursor.
    const TDataList *l = list();
    FLoading->setVisible(loading && !(l && l->showsFirstRows()));
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The label is in no layout, so it has to follow the viewport's size by hand.
    if (FLoading)
        FLoading->setGeometry(viewport()->rect());
}

TDataList *DataGrid::list() const
{
    return FModel->list();
}

void DataGrid::fitColumns()
{
    // Once, when rows first arrive, columns without a designed width take the
    // width of their contents; after that the user's widths are kept.
    if (FFitted || FModel->rowCount() == 0)
        return;
    FFitted = true;
    // Only the rows in sight: the rest may be wider, but measuring a large
    // list would hold up its showing.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    // The extra row stands for one partly in sight: a viewport 410 high with rows of 20 gives 20 +
    // 1 = 21 rows to measure.
    const int inSight = isVisible() ? viewport()->height() / rowHeight + 1 : FittedRowsWhileHidden;
    // Qt measures a column over as many rows as the horizontal header's precision says.
    horizontalHeader()->setResizeContentsPrecision(qMax(1, inSight));
    for (int i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].width > 0)
            continue;
        // Contents 90 wide under a title of 110 give 110; contents of 200 give 206; contents of
        // 500 are cut to 320. The cap comes last, so it also holds for a long title.
        const int fitted = qMax(sizeHintForColumn(i) + TextPadding, titleWidth(i));
        FHeader->resizeSection(i, qMin(fitted, MaxFittedWidth));
    }
}

int DataGrid::listRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= FProxy->rowCount())
        return -1;
    // Any column would do for the mapping, as only the row is read from the result.
    return FProxy->mapToSource(FProxy->index(viewRow, 0)).row();
}

int DataGrid::viewRow(int listRow) const
{
    if (listRow < 0 || listRow >= FModel->rowCount())
        return -1;
    return FProxy->mapFromSource(FModel->index(listRow, 0)).row();
}

// Carries the list's current row into the view. Setting the current index makes the selection
// model signal viewCurrentChanged, which returns at once while FSyncing is set.
void DataGrid::selectCurrent()
{
    TDataList *l = list();
    if (!l || FSyncing)
        return;
    const int row = viewRow(l->currentRow());
    FSyncing = true;
    if (row < 0) {
        // This clears the selection but leaves the view's current index where it was.
        selectionModel()->clearSelection();
    } else {
        // The current column is kept, so that a change of row does not scroll the grid sideways;
        // without a current index the column is -1 and the first one is taken.
        const QModelIndex index = FProxy->index(row, qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    FSyncing = false;
}

// The other direction: a row chosen in the view becomes the list's current row. The list's signal
// then reaches selectCurrent, which returns because FSyncing is set.
void DataGrid::viewCurrentChanged(const QModelIndex &current)
{
    TDataList *l = list();
    if (!l || FSyncing || !current.isValid())
        return;
    const int row = listRow(current.row());
    if (row < 0 || row == l->currentRow())
        return;
    FSyncing = true;
    l->setCurrentRow(row);
    FSyncing = false;
}

void DataGrid::titleClicked(int column, bool addToSort)
{
    if (column < 0 || column >= FColumns.size() || !FColumns[column].sortable)
        return;
    // The wait comes before the keys are read and set, so the new order is made over all rows.
    waitWholeList();
    QList<SortKey> keys = FProxy->sortKeys();
    auto it = std::find_if(keys.begin(), keys.end(), [column](const SortKey &k) { return k.column == column; });
    if (addToSort && FMultiSort) {
        // A column already in the sort flips its direction and keeps its place: Ctrl+click on A in
        // "A asc, B asc" gives "A desc, B asc". A new column goes last and decides only between
        // rows equal in the earlier ones.
        if (it != keys.end())
            it->order = it->order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            keys.append({column, Qt::AscendingOrder});
    } else {
        // Only a column that sorts alone and ascending turns descending. A plain click on A in "A
        // asc, B asc" gives "A asc", and the next one "A desc".
        Qt::SortOrder order = Qt::AscendingOrder;
        if (keys.size() == 1 && it != keys.end() && it->order == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
        keys = {{column, order}};
    }
    FProxy->setSortKeys(keys);
    // The rows have moved, so the list's current row is selected and scrolled to at its new place.
    selectCurrent();
}

void DataGrid::setSortColumns(const QList<QPair<QString, Qt::SortOrder>> &columns)
{
    QList<SortKey> keys;
    // Names come from outside, such as a saved layout: unknown or unsortable columns are skipped,
    // the first of two equal names wins, and without FMultiSort the first usable one is the whole
    // sort.
    for (const auto &[name, order] : columns) {
        const int c = FModel->columnOf(name);
        if (c < 0 || !FColumns[c].sortable)
            continue;
        if (std::any_of(keys.begin(), keys.end(), [c](const SortKey &k) { return k.column == c; }))
            continue;
        keys.append({c, order});
        if (!FMultiSort)
            break;
    }
    FProxy->setSortKeys(keys);
    selectCurrent();
}

QList<QPair<QString, Qt::SortOrder>> DataGrid::sortColumns() const
{
    QList<QPair<QString, Qt::SortOrder>> result;
    for (const SortKey &k : FProxy->sortKeys())
        result.append({FModel->columnName(k.column), k.order});
    return result;
}

void DataGrid::setFilterRowVisible(bool visible)
{
    FHeader->setFilterRowVisible(visible);
    // With the row hidden, applyFilters collects no conditions and so removes the filter from the
    // list.
    if (!visible)
        applyFilters();
}

bool DataGrid::filterRowVisible() const
{
    return FHeader->filterRowVisible();
}

void DataGrid::setFilterText(const QString &columnName, const QString &text)
{
    FHeader->setFilterText(FModel->columnOf(columnName), text);
}

void DataGrid::applyFilters()
{
    waitWholeList();
    TDataList *l = list();
    if (!l)
        return;
    QList<QPair<int, QString>> conditions;
    if (FHeader->filterRowVisible()) {
        for (int i = 0; i < FColumns.size(); ++i) {
            // A text of spaces alone sets no condition, and spaces around a text are not searched
            // for.
            const QString text = FHeader->filterText(i).trimmed();
            if (!text.isEmpty() && FModel->fieldOf(i) >= 0)
                conditions.append({i, text});
        }
    }
    if (conditions.isEmpty()) {
        l->setFilter(nullptr);
        return;
    }
    // Each distinct value is tested once; the list calls the filter again for rows it refreshes.
    auto matchers = std::make_shared<std::vector<std::pair<int, CellMatcher>>>();
    // The matchers do not go by address here: the filter stays with the list after this call, and
    // the rows may change in the meantime.
    for (const auto &[column, text] : conditions)
        matchers->emplace_back(FModel->fieldOf(column), CellMatcher(text, FModel->showsDates(column)));
    // A row must meet every condition. The matchers are held by a shared pointer, so copies of the
    // filter use the same remembered answers and can add to them although the lambda is const.
    l->setFilter([matchers](const TDataList &list, int rawRow) {
        for (auto &[field, matcher] : *matchers)
            if (!matcher.matches(list.store(), rawRow, field))
                return false;
        return true;
    });
}

void DataGrid::setRowStyler(RowStyler styler)
{
    FModel->setRowStyler(std::move(styler));
    restyle();
}

void DataGrid::restyle()
{
    viewport()->update();
}

// Looks in the given column, or in every column not hidden when the number is negative; a column
// asked for by number is searched even if hidden. The search goes from the row after the current
// one to the end and does not start again from the top.
bool DataGrid::findNext(const QString &text, int column)
{
    waitWholeList();
    TDataList *l = list();
    if (!l)
        return false;
    // The columns to look in, each with a matcher that tests a distinct value once.
    std::vector<std::pair<int, CellMatcher>> matchers;
    for (int c = 0; c < FColumns.size(); ++c) {
        if (column >= 0 && c != column)
            continue;
        if (FHeader->isSectionHidden(c) && column < 0)
            continue;
        // Going by address is allowed here because the matchers live only for this call.
        if (FModel->fieldOf(c) >= 0)
            matchers.emplace_back(c, CellMatcher(text, FModel->showsDates(c), true));
    }
    // Gives the first matching column by its logical number, whatever order the user has dragged
    // the columns into, or -1.
    const auto firstMatch = [&](int row) {
        const int raw = l->rawRowOf(row);
        for (auto &[c, matcher] : matchers)
            if (matcher.matches(l->store(), raw, FModel->fieldOf(c)))
                return c;
        return -1;
    };
    // The list's rows first, in its own order; only the rows that match are
    // looked up in the sorted view, for the first one after the selected row.
    const int start = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
    int foundRow = -1, foundColumn = -1;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const int c = firstMatch(row);
        if (c < 0)
            continue;
        const int v = viewRow(row);
        // The smallest view row from start on wins: with start 5 and matches at view rows 9, 2 and
        // 7, the result goes from 9 to 7, and 2 is passed over.
        if (v >= start && (foundRow < 0 || v < foundRow)) {
            foundRow = v;
            foundColumn = c;
        }
    }
    if (foundRow < 0)
        return false;
    const QModelIndex found = FProxy->index(foundRow, foundColumn);
    // FSyncing is not set here, so viewCurrentChanged passes the found row on to the list.
    selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(found);
    return true;
}

FindDialog *DataGrid::showFindDialog()
{
    // The dialog is made on first use and then kept, so later calls bring back the same one.
    if (!FFind)
        FFind = new FindDialog(this);
    FFind->show();
    FFind->raise();
    FFind->activateWindow();
    FFind->textEdit()->setFocus();
    FFind->textEdit()->selectAll();
    return FFind;
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // Modifiers are not looked at, since Enter on the keypad carries one of its own. Insert and
    // Delete below do ask for none, so with a modifier they go to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT rowActivated(listRow(currentIndex().row()));
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Insert) {
        Q_EMIT insertPressed();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        Q_EMIT deletePressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::headerMenu(const QPoint &pos)
{
    QMenu menu(this);
    int shown = 0;
    for (int i = 0; i < FColumns.size(); ++i)
        shown += FHeader->isSectionHidden(i) ? 0 : 1;
    for (int i = 0; i < FColumns.size(); ++i) {
        QAction *a = menu.addAction(FColumns[i].title);
        a->setCheckable(true);
        a->setChecked(!FHeader->isSectionHidden(i));
        a->setEnabled(FHeader->isSectionHidden(i) || shown > 1); // one column always stays
        // Connected only after setChecked, so that setting the first state does not touch the
        // header. The menu closes after one choice, so the count of shown columns need not be kept
        // up to date.
        connect(a, &QAction::toggled, this, [this, i](bool on) { FHeader->setSectionHidden(i, !on); });
    }
    menu.exec(FHeader->mapToGlobal(pos));
}

void DataGrid::saveLayout(TIniFile &ini, const QString &section) const
{
    QStringList order, widths, hidden, sort;
    // Goes through the columns as they stand on screen. Names and widths are written in step, and
    // restoreLayout pairs them again by position.
    for (int v = 0; v < FHeader->count(); ++v) {
        const int logical = FHeader->logicalIndex(v);
        const QString name = FModel->columnName(logical);
        order << name;
        // A hidden section reports width 0; keep the width it will come back with.
        widths << QString::number(FHeader->isSectionHidden(logical) ? FHeader->defaultSectionSize()
                                                                     : FHeader->sectionSize(logical));
        if (FHeader->isSectionHidden(logical))
            hidden << name;
    }
    // Written in order of priority, for example "Name:asc,Date:desc".
    for (const auto &[name, order_] : sortColumns())
        sort << name + (order_ == Qt::AscendingOrder ? QStringLiteral(":asc") : QStringLiteral(":desc"));
    ini.EraseSection(section);
    ini.WriteString(section, KeyColumns, order.join(','));
    ini.WriteString(section, KeyWidths, widths.join(','));
    ini.WriteString(section, KeyHidden, hidden.join(','));
    ini.WriteString(section, KeySort, sort.join(','));
    ini.WriteInteger(section, KeyRowHeight, verticalHeader()->defaultSectionSize());
}

// Needs the columns to be set already; a later setColumns clears the sort and allows fitting
// again, undoing part of this.
void DataGrid::restoreLayout(const TIniFile &ini, const QString &section)
{
    if (!ini.SectionExists(section))
        return;
    const QStringList order = ini.ReadString(section, KeyColumns).split(',', Qt::SkipEmptyParts);
    const QStringList widths = ini.ReadString(section, KeyWidths).split(',', Qt::SkipEmptyParts);
    const QStringList hidden = ini.ReadString(section, KeyHidden).split(',', Qt::SkipEmptyParts);
    int visual = 0;
    for (int i = 0; i < order.size(); ++i) {
        const int logical = FModel->columnOf(order[i].trimmed());
        if (logical < 0)
            continue; // a column this version no longer has
        // The target place advances only for columns that exist: saved "A,X,B" without X puts A at
        // 0 and B at 1. Columns the saved order does not name end up behind these.
        FHeader->moveSection(FHeader->visualIndex(logical), visual++);
        bool ok = false;
        // Read by the saved position i, not by the place on screen, which falls behind once a name
        // is skipped. A missing width gives an empty string, fails to convert and leaves the
        // column as it is.
        const int width = widths.value(i).toInt(&ok);
        if (ok && width > 0)
            FHeader->resizeSection(logical, width);
    }
    for (int i = 0; i < FColumns.size(); ++i)
        FHeader->setSectionHidden(i, false);
    int shown = int(FColumns.size());
    for (const QString &name : hidden) {
        const int logical = FModel->columnOf(name.trimmed());
        // The last shown column is never hidden, even if the saved list names them all, and a name
        // given twice is counted once.
        if (logical >= 0 && shown > 1 && !FHeader->isSectionHidden(logical)) {
            FHeader->setSectionHidden(logical, true);
            --shown;
        }
    }
    QList<QPair<QString, Qt::SortOrder>> sort;
    for (const QString &item : ini.ReadString(section, KeySort).split(',', Qt::SkipEmptyParts)) {
        const QString name = item.section(':', 0, 0).trimmed();
        // A direction that is missing or unknown means ascending.
        const bool desc = item.section(':', 1, 1).trimmed().compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0;
        sort.append({name, desc ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    setSortColumns(sort);
    const int rowHeight = ini.ReadInteger(section, KeyRowHeight, 0);
    // A missing height reads as 0 and, like any other value outside 12 to 200, leaves the present
    // height.
    if (rowHeight >= 12 && rowHeight <= 200)
        verticalHeader()->setDefaultSectionSize(rowHeight);
    FFitted = true; // the user's widths win over fitting to the contents
}

void DataGrid::saveLayout(const QString &iniFileName, const QString &section) const
{
    TIniFile ini(iniFileName);
    saveLayout(ini, section);
    ini.UpdateFile();
}

void DataGrid::restoreLayout(const QString &iniFileName, const QString &section)
{
    restoreLayout(TIniFile(iniFileName), section);
}
