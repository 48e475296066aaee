#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFormCutSelect;
}
class TDataList;

// Whether the filter button was left pressed the last time the chooser was used.
extern bool FILTERDOWN;

// The chooser of the felling site an act is about: every felling site in a
// grid with a filter row; OK returns the key of the selected one.
class TFormCutSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCutSelect(QWidget *parent = nullptr);
    ~TFormCutSelect() override;

    // Makes the felling site with that key current (the first row stays
    // current when there is none); OK is disabled when there is no felling site.
    void SetValue(int Value);
    // The key of the selected felling site, -1 when the list shows no row.
    void GetValue(int &Value) const;

    // The list the grid shows, open while the chooser exists.
    TDataList *CutsList() const { return FCutsList; }

private:
    void FormCreate();
    void FormDestroy();
    void FilterBtnClick(bool down);
    void RowActivated();

    std::unique_ptr<Ui::TFormCutSelect> ui;
    TDataList *FCutsList = nullptr;
};

// Shows the chooser with the felling site CutID preselected (-1: none);
// the key of the felling site chosen with OK, -1 on any other close.
int CutSelectShow(int CutID);
