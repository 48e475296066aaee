#pragma once

#include <QDate>
#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>

class QListWidget;
class QStackedWidget;
class QAction;
class TDataGrid;
class TDataList;

// The program's only top-level window: seven read-only views over the lists of
// the main data module, a view selector on the left, menus and a tool bar.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // The current view (0..6), -1 when none is selected.
    int CurrentView() const;
    // Shows the grid of a view and opens its list on its first showing.
    void ShowTab(int ATabIndex);
    // Selects a view in the selector and shows it.
    void SelectView(int ATabIndex);

    void UpdateCommand();
    void CompressCommand();
    void AddCommand();
    void EditCommand();
    void DeleteCommand();
    void PrintDoc(int DocID);
    void ToolsOptions();
    void HelpHelp();
    void HelpAbout();

    // Row colours of the felling-sites grid; "today" is replaceable for tests.
    void setToday(std::function<QDate()> today) { FToday = std::move(today); }

    TDataGrid *InspectionsGrid = nullptr;
    TDataGrid *CutsGrid = nullptr;
    TDataGrid *UsersGrid = nullptr;
    TDataGrid *UserPersonsGrid = nullptr;
    TDataGrid *PersonsGrid = nullptr;
    TDataGrid *PostsGrid = nullptr;
    TDataGrid *PowersGrid = nullptr;
    QListWidget *ViewSelector = nullptr;

    // Acts and felling sites: commands of later work.
    void AddAct();
    void EditAct();
    void DeleteAct();
    void PrintAct();
    void AddCut();
    void EditCut();
    void DeleteCut();

    // Reference views 2..6 (defined in MainRefCommands.cpp).
    void AddUser();
    void EditUser();
    void DeleteUser();
    void AddUserPerson();
    void EditUserPerson();
    void DeleteUserPerson();
    void AddPerson();
    void EditPerson();
    void DeletePerson();
    void AddPost();
    void EditPost();
    void DeletePost();
    void AddPower();
    void EditPower();
    void DeletePower();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void CreateGrids();
    void CreateActions();
    void CutsGridGetCellParams(int row, QColor *background, QColor *text, bool *bold) const;
    TDataGrid *GridOf(int view) const;
    bool IsListEmpty(int view) const;

    QString FIniFileName;
    QStackedWidget *FStack = nullptr;
    std::array<TDataGrid *, 7> FGrids{};
    std::function<QDate()> FToday;
    bool FLayoutsSaved = false;
};

// The one main window of the program.
extern TFormMain *FormMain;
