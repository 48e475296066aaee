#pragma once

#include "widgets/GridModel.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QTimer>

class QLabel;
class TDataList;
class TIniFile;
class FilterHeader;
class FindDialog;

// One column of a grid: the list's column name, its title, whether clicking
// the title sorts, and a starting width (0: fit to the title and contents).
struct GridColumn {
    QString name;
    QString title;
    bool sortable = true;
    int width = 0;
};

// A read-only grid over a TDataList. Whole rows are selected and follow the
// list's current row both ways. Sortable titles sort on click (Ctrl-click adds
// a column unless multi-column sorting is off); a filter row narrows the list
// in memory; Ctrl+F opens the find dialog; the layout is kept in an INI section.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return FColumns; }
    QStringList columnTitles() const;
    int columnOf(const QString &name) const { return FModel->columnOf(name); }

    void setList(TDataList *list);
    TDataList *list() const;
    // The list is being read: the grid says so over its empty rows until they arrive.
    bool isLoading() const;

    void setMultiSort(bool on) { FMultiSort = on; }
    bool multiSort() const { return FMultiSort; }
    // Sorts by the named columns in turn; unknown or unsortable names are skipped.
    void setSortColumns(const QList<QPair<QString, Qt::SortOrder>> &columns);
    QList<QPair<QString, Qt::SortOrder>> sortColumns() const;
    // A click on a title, as the user makes it (addToSort: Ctrl held).
    void titleClicked(int column, bool addToSort);

    // The filter row; switching it off clears the conditions and the list's filter.
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const;
    void setFilterText(const QString &columnName, const QString &text);
    void applyFilters(); // at once, without waiting for the pause in typing
    FilterHeader *filterHeader() const { return FHeader; }

    void setRowStyler(RowStyler styler);
    // Redraws all rows, e.g. when the styler's inputs changed.
    void restyle();

    // The list row shown in a view row, and back (-1 when absent).
    int listRow(int viewRow) const;
    int viewRow(int listRow) const;

    // Find: the next row after the selected one whose text contains text
    // (any column when column is -1); selects it and returns true when found.
    bool findNext(const QString &text, int column);
    FindDialog *showFindDialog();

    // Layout: column order, widths, visibility, sort and row height. Saving
    // rewrites only the given section of the file.
    void saveLayout(TIniFile &ini, const QString &section) const;
    void restoreLayout(const TIniFile &ini, const QString &section);
    void saveLayout(const QString &iniFileName, const QString &section) const;
    void restoreLayout(const QString &iniFileName, const QString &section);

Q_SIGNALS:
    // A double click or Enter on a row.
    void rowActivated(int listRow);
    // Insert and Delete pressed in the grid: a dialog's grid adds and deletes
    // rows with them as the main window's views do.
    void insertPressed();
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectCurrent();
    void viewCurrentChanged(const QModelIndex &current);
    void headerMenu(const QPoint &pos);
    void fitColumns();
    int titleWidth(int column) const;
    void showLoading();
    // Waits for the whole list when the grid shows only its first rows.
    void waitWholeList();

    GridModel *FModel;
    GridSortProxy *FProxy;
    FilterHeader *FHeader;
    QPointer<FindDialog> FFind;
    QLabel *FLoading = nullptr;
    QTimer FLoadingPoll;
    QList<GridColumn> FColumns;
    bool FMultiSort = true;
    bool FSyncing = false;
    bool FFitted = false;
};
