#pragma once

#include "widgets/GridModel.h"

#include <QDate>
#include <QMainWindow>
#include <QString>

#include <QList>

class QAction;
class QLabel;
class QListWidget;
class QStackedWidget;
class DataGrid;
class TBackupService;
class TDeadlineBoard;
struct TMainView;

// The deadline board follows the seven views of the tables; it is no table index.
inline constexpr int DeadlinesView = 7;

// The program's only top-level window: seven read-only views over the lists of
// the main data module, a view selector on the left, menus and a tool bar.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // Shows the window over the whole free area of its screen.
    void ShowOnScreen();

    // The current view (0..6, DeadlinesView), -1 when none is selected.
    int CurrentView() const;
    // Shows the grid of a view and opens its list on its first showing.
    void ShowTab(int ATabIndex);
    // Selects a view in the selector and shows it.
    void SelectView(int ATabIndex);
    DataGrid *GridOf(int view) const;

    void UpdateCommand();
    void CompressCommand();
    void AddCommand();
    void EditCommand();
    void DeleteCommand();
    void PrintDoc(int DocID);
    void ToolsOptions();
    void HelpHelp();
    void HelpAbout();
    // "Вставка": switch to the view, then add a record there.
    void InsertCommand(int view);

    // Row colours of the felling-sites grid, for a row of the list.
    void CutsGridGetCellParams(int row, RowStyle &style) const;

    // Writes the layouts of the acts and felling-sites grids to the INI file.
    void SaveLayouts() const;

    QAction *action(const QString &objectName) const;

    // The copies of the register (made on the first use, over the open database).
    TBackupService *Backups();
    // "Файл", "Резервные копии...".
    void BackupsCommand();
    // The change history of the current view's current record, and the whole journal.
    void RecordHistoryCommand();
    void JournalCommand();

    DataGrid *InspectionsGrid = nullptr;
    DataGrid *CutsGrid = nullptr;
    DataGrid *UsersGrid = nullptr;
    DataGrid *UserPersonsGrid = nullptr;
    DataGrid *PersonsGrid = nullptr;
    DataGrid *PostsGrid = nullptr;
    DataGrid *PowersGrid = nullptr;
    DataGrid *DeadlinesGrid = nullptr;
    QListWidget *ViewSelector = nullptr;

    // The deadline board (made over the felling sites when the window is).
    TDeadlineBoard *Board() const { return FBoard; }
    // Enter on the board: the felling-site dialog of the board's current site.
    void EditDeadlineCut();
    // "Вставка", "Акт освидетельствования" on the board: the act of its current site.
    void AddDeadlineAct();
    // The status bar: the sites due for inspection, and the current view's rows.
    void UpdateStatus();
    void UpdateDueStatus();
    void ScheduleDueStatus();
    // "Файл", "Экспорт в CSV...": the current view as shown, into a file the user names.
    void ExportCsvCommand();
    // Writes the current view as shown to a ';'-separated file; raises when it cannot.
    void ExportCsv(const QString &fileName) const;
    // "Файл", "Экспорт в XLSX...": the same as a spreadsheet with typed cells (MainExport.cpp).
    void ExportXlsxCommand();
    void ExportXlsx(const QString &fileName) const;
    // "Файл", "Сводная ведомость...": the period summary window (MainReports.cpp).
    void SummaryCommand();
    // "Правка", "Копировать": the selected rows with the titles, tab-separated, onto the clipboard.
    void CopyRows() const;
    QLabel *DueStatus = nullptr;
    bool FDueStatusPending = false; // a count is due once the window's loop runs again
    QLabel *RowsStatus = nullptr;

    // Acts and felling sites (MainDocCommands.cpp).
    void AddAct();
    void EditAct();
    void DeleteAct();
    void PrintAct();
    void AddCut();
    void EditCut();
    void DeleteCut();

    // Reference views 2..6 (MainRefCommands.cpp).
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

    static const QString InspectionGridSection;
    static const QString CutGridSection;
    static const QString DeadlineGridSection;

private:
    void FormCreate();
    void FormDestroy();
    void CreateGrids();
    void CreateActions();
    void BindGrids();
    void FollowStatus();

    QString FIniFileName;
    QString FHelpFile;
    QStackedWidget *FStack = nullptr;
    // Runs the current view's add, edit or delete command, where it has one.
    void RunViewCommand(void (TFormMain::*TMainView::*command)());

    QList<DataGrid *> FGrids;   // one per view, in the table's order
    QList<bool> FKeepLayout;    // a view's layout is saved once it was shown or restored
    TBackupService *FBackups = nullptr;
    TDeadlineBoard *FBoard = nullptr;
};

// The one main window of the program.
extern TFormMain *FormMain;
