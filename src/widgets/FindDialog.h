#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class DataGrid;

// The grid's find dialog: a text, the column to look in (or all of them),
// and a search forward from the selected row.
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FindDialog(DataGrid *grid);

    void refreshColumns();
    QLineEdit *textEdit() const { return FText; }
    QComboBox *columnBox() const { return FColumn; }
    // Finds the next row; shows a message when there is none.
    bool findNext();

private:
    DataGrid *FGrid;
    QLineEdit *FText;
    QComboBox *FColumn;
};
