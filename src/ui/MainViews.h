#pragma once

#include "widgets/DataGrid.h"

#include <QList>
#include <QString>

class TDataList;
class TFormMain;

// One view of the main window: its place in the selector and the menus, its
// grid, and the commands it answers. A new view is one more row of the table.
struct TMainView {
    QString selectorCaption;            // in the list on the left
    QString viewAction, viewCaption;    // "Вид"
    QString insertAction, insertCaption; // "Вставка"; empty: nothing of the view's own kind to insert
    QString gridName;
    QList<GridColumn> columns;
    bool multiSort = true;
    QString layoutSection;        // the grid's layout in the INI file; empty: not kept
    bool layoutOnceShown = false; // kept only once the view was shown (or had a layout to restore)
    bool siteColours = false;     // rows coloured by the felling sites' deadlines
    TDataList *(*list)(const TFormMain &) = nullptr;
    void (*open)(TFormMain &) = nullptr;    // on showing; none: the list opens at start-up
    void (*refresh)(TFormMain &) = nullptr; // "Обновить"; none: the table is read again
    void (TFormMain::*add)() = nullptr;
    void (TFormMain::*edit)() = nullptr;
    void (TFormMain::*remove)() = nullptr;
};

// The views in the selector's order; a view's index is its table's number.
const QList<TMainView> &MainViews();
