#include "ui/Main.h"

#include "cuts/CutDeadline.h"
#include "cuts/DeadlineBoard.h"
#include "db/DBMain.h"
#include "db/RegisterOptions.h"
#include "foundation/BasicTypes.h"
#include "foundation/FileUtils.h"
#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "ui/About.h"
#include "ui/AppIcon.h"
#include "ui/BackupService.h"
#include "widgets/HistoryWindow.h"
#include "db/History.h"
#include "ui/Backups.h"
#include "ui/HelpWindow.h"
#include "ui/MainViews.h"
#include "ui/Options.h"
#include "widgets/Command.h"
#include "widgets/DataGrid.h"
#include "widgets/MenuKeys.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <vector>
#include <QUrl>

TFormMain *FormMain = nullptr;

const QString TFormMain::InspectionGridSection = QStringLiteral("InspectionGridSection");
const QString TFormMain::CutGridSection = QStringLiteral("CutGridSection");
const QString TFormMain::DeadlineGridSection = QStringLiteral("DeadlineGridSection");

namespace {

const QColor DueBackground(255, 182, 193);
// More rows than a screen shows: read in milliseconds whatever the register's size.
constexpr int FirstScreenRows = 100;
const QColor InspectedText(0, 128, 0);

// The colours of a row of a list of felling sites (the sites view, the board).
void CutRowStyle(const TDataList *list, int row, RowStyle &style)
{
    style = RowStyle{}; // the grid's own colours and weight
    if (!list || list->isEmpty() || row < 0 || row >= list->rowCount())
        return;
    const QDate today = TDateTime::today().date();
    const TCutDue state = TCutDueReader(*list)(list->rawRowOf(row), today);
    if (state.due) {
        style.background = DueBackground;
        style.bold = today > state.forwardEnd.addDays(30);
    } else if (state.inspected) {
        style.foreground = InspectedText;
    }
}

// Runs its work once, on the turn of the event loop after the window's first
// paint: what the first screen does without waits until the window is seen.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> work) : QObject(window), FWork(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && FWork) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                const std::function<void()> work = std::move(FWork);
                FWork = nullptr;
                work();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> FWork;
};

} // namespace

TFormMain::TFormMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Глейдмарк"));
    setWindowIcon(ProgramIcon());
    CreateGrids();
    CreateActions();
    // The sites due for inspection, whatever the view, and the view's rows.
    DueStatus = new QLabel(this);
    DueStatus->setObjectName(QStringLiteral("DueStatus"));
    RowsStatus = new QLabel(this);
    RowsStatus->setObjectName(QStringLiteral("RowsStatus"));
    // The counts of what is due on the left, the shown view's rows on the right.
    DueStatus->setContentsMargins(4, 0, 4, 0);
    RowsStatus->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(DueStatus);
    statusBar()->addPermanentWidget(RowsStatus);
    FormCreate();
}

TFormMain::~TFormMain()
{
    FormDestroy();
}

void TFormMain::CreateGrids()
{
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ViewSelector = new QListWidget(central);
    ViewSelector->setObjectName(QStringLiteral("ViewSelector"));
    for (const TMainView &view : MainViews())
        ViewSelector->addItem(view.selectorCaption);
    ViewSelector->setSelectionMode(QAbstractItemView::SingleSelection);
    ViewSelector->setFocusPolicy(Qt::StrongFocus);
    QFont selectorFont = ViewSelector->font();
    selectorFont.setPointSizeF(selectorFont.pointSizeF() * 1.1);
    ViewSelector->setFont(selectorFont);
    ViewSelector->setSpacing(3);
    ViewSelector->setFixedWidth(ViewSelector->sizeHintForColumn(0) + 40);
    // A view whose list fails to open still shows, empty, with the selector on it:
    // the error must not leave the selector's highlight behind on the previous view.
    connect(ViewSelector, &QListWidget::currentRowChanged, this, Command([this](int row) { ShowTab(row); }));

    FStack = new QStackedWidget(central);
    layout->addWidget(ViewSelector);
    layout->addWidget(FStack, 1);
    setCentralWidget(central);

    for (const TMainView &view : MainViews()) {
        auto *grid = new DataGrid(FStack);
        grid->setObjectName(view.gridName);
        grid->setColumns(view.columns);
        grid->setMultiSort(view.multiSort);
        if (view.siteColours)
            grid->setRowStyler([this, &view](int row, RowStyle &style) { CutRowStyle(view.list(*this), row, style); });
        FStack->addWidget(grid);
        FGrids << grid;
        FKeepLayout << !view.layoutOnceShown;
        // Enter (rowActivated), Insert and Delete in the grid are the view's commands.
        connect(grid, &DataGrid::rowActivated, this, [this] { action(QStringLiteral("EditProperty"))->trigger(); });
        auto gridKey = [this, grid](QKeyCombination key, const char *actionName) {
            auto *shortcut = new QShortcut(QKeySequence(key), grid, nullptr, nullptr, Qt::WidgetShortcut);
            connect(shortcut, &QShortcut::activated, this,
                    [this, actionName] { action(QLatin1String(actionName))->trigger(); });
        };
        gridKey(QKeyCombination(Qt::Key_Insert), "InsertCreate");
        gridKey(QKeyCombination(Qt::Key_Delete), "EditDelete");
    }
    Q_ASSERT(FGrids.size() == DeadlinesView + 1);
    InspectionsGrid = FGrids[ActsId];
    CutsGrid = FGrids[CutsId];
    UsersGrid = FGrids[UsersId];
    UserPersonsGrid = FGrids[UserPersonsId];
    PersonsGrid = FGrids[PersonsId];
    PostsGrid = FGrids[PostsID];
    PowersGrid = FGrids[PowersID];
    DeadlinesGrid = FGrids[DeadlinesView];
}

void TFormMain::CreateActions()
{
    // The style's standard icons are looked up in the icon theme on disk: the
    // tool bar gets them once the window has painted.
    std::vector<std::pair<QAction *, QStyle::StandardPixmap>> icons;
    auto act = [this](const char *name, const QString &caption, auto slot) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, Command(slot));
        return a;
    };

    QAction *filePrint = act("FilePrint", QStringLiteral("Печать ..."), [this] { PrintDoc(CurrentView()); });
    icons.emplace_back(filePrint, QStyle::SP_FileDialogContentsView);
    filePrint->setShortcut(QKeySequence::Print);
    filePrint->setIconText(filePrint->text()); // the tool bar would drop the dots
    QAction *fileExportCsv =
        act("FileExportCsv", QStringLiteral("Экспорт в CSV..."), [this] { ExportCsvCommand(); });
    QAction *fileExportXlsx =
        act("FileExportXlsx", QStringLiteral("Экспорт в XLSX..."), [this] { ExportXlsxCommand(); });
    QAction *fileSummary = act("FileSummary", QStringLiteral("Сводная ведомость..."), [this] { SummaryCommand(); });
    QAction *editCopy = act("EditCopy", QStringLiteral("Копировать"), [this] { CopyRows(); });
    editCopy->setShortcut(QKeySequence::Copy);
    QAction *fileCompress = act("FileCompress", QStringLiteral("Сжать БД"), [this] { CompressCommand(); });
    QAction *fileJournal = act("FileJournal", QStringLiteral("Журнал изменений"), [this] { JournalCommand(); });
    QAction *editHistory =
        act("EditHistory", QStringLiteral("История изменений"), [this] { RecordHistoryCommand(); });
    QAction *fileBackups = act("FileBackups", QStringLiteral("Резервные копии..."), [this] { BackupsCommand(); });
    QAction *fileExit = act("FileExit", QStringLiteral("Выход"), [this] { close(); });
    QAction *editProperty = act("EditProperty", QStringLiteral("Свойства"), [this] { EditCommand(); });
    icons.emplace_back(editProperty, QStyle::SP_FileDialogDetailedView);
    QAction *editDelete = act("EditDelete", QStringLiteral("Удалить"), [this] { DeleteCommand(); });
    icons.emplace_back(editDelete, QStyle::SP_TrashIcon);
    QAction *editUpdate = act("EditUpdate", QStringLiteral("Обновить"), [this] { UpdateCommand(); });
    icons.emplace_back(editUpdate, QStyle::SP_BrowserReload);
    editUpdate->setShortcut(QKeySequence::Refresh);
    QAction *insertCreate = act("InsertCreate", QStringLiteral("Создать"), [this] { AddCommand(); });
    icons.emplace_back(insertCreate, QStyle::SP_FileIcon);
    QAction *toolsOptions = act("ToolsOptions", QStringLiteral("Настройки ..."), [this] { ToolsOptions(); });
    // Shown as the menu always offered it; there is nothing to filter by yet.
    QAction *toolsFilter = act("ToolsFilter", QStringLiteral("Фильтр ..."), [] {});
    toolsFilter->setEnabled(false);
    QAction *helpHelp = act("HelpHelp", QStringLiteral("Помощь"), [this] { HelpHelp(); });
    helpHelp->setShortcut(QKeySequence(Qt::Key_F1));
    helpHelp->setShortcutContext(Qt::ApplicationShortcut);
    QAction *helpAbout = act("HelpAbout", QStringLiteral("О программе"), [this] { HelpAbout(); });

    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(filePrint);
    file->addAction(fileExportCsv);
    file->addAction(fileExportXlsx);
    file->addAction(fileSummary);
    file->addAction(fileCompress);
    file->addAction(fileBackups);
    file->addAction(fileJournal);
    file->addSeparator();
    file->addAction(fileExit);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Правка"));
    edit->addAction(editProperty);
    edit->addAction(editDelete);
    edit->addAction(editCopy);
    edit->addAction(editHistory);
    edit->addSeparator();
    edit->addAction(editUpdate);

    QMenu *view = menuBar()->addMenu(QStringLiteral("Вид"));
    QMenu *insert = new QMenu(QStringLiteral("Вставка"), this);
    auto *viewGroup = new QActionGroup(this);
    for (int i = 0; i < MainViews().size(); ++i) {
        const TMainView &shown = MainViews()[i];
        QAction *a = act(shown.viewAction.toLatin1().constData(), shown.viewCaption, [this, i] { SelectView(i); });
        a->setCheckable(true);
        viewGroup->addAction(a);
        view->addAction(a);
        if (!shown.insertAction.isEmpty())
            insert->addAction(act(shown.insertAction.toLatin1().constData(), shown.insertCaption,
                                  [this, i] { InsertCommand(i); }));
    }
    connect(ViewSelector, &QListWidget::currentRowChanged, this, [viewGroup](int row) {
        if (row >= 0 && row < viewGroup->actions().size())
            viewGroup->actions().at(row)->setChecked(true);
    });
    menuBar()->addMenu(insert);

    QMenu *tools = menuBar()->addMenu(QStringLiteral("Инструменты"));
    tools->addAction(toolsOptions);
    tools->addAction(toolsFilter);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Справка"));
    help->addAction(helpHelp);
    help->addAction(helpAbout);

    // The captions stay as they are; the keys reach the menus all the same.
    MenuKeys::addMenu(menuBar(), file, QChar(u'Ф'));
    MenuKeys::addMenu(menuBar(), edit, QChar(u'П'));
    MenuKeys::addMenu(menuBar(), view, QChar(u'В'));
    MenuKeys::addMenu(menuBar(), insert, QChar(u'Т'));
    MenuKeys::addMenu(menuBar(), tools, QChar(u'И'));
    MenuKeys::addMenu(menuBar(), help, QChar(u'С'));
    MenuKeys::addMenuBarKey(menuBar());

    QToolBar *bar = addToolBar(QStringLiteral("Панель инструментов"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(insertCreate);
    bar->addAction(editProperty);
    bar->addAction(editDelete);
    bar->addAction(filePrint);
    bar->addAction(editUpdate);

    // One icon a turn of the event loop: the window answers in between.
    new AfterFirstPaint(this, [this, icons] {
        for (size_t i = 0; i < icons.size(); ++i)
            QTimer::singleShot(0, icons[i].first, [this, i, icons] {
                icons[i].first->setIcon(style()->standardIcon(icons[i].second));
            });
    });
}

QAction *TFormMain::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TFormMain::BindGrids()
{
    for (int view = 0; view < FGrids.size(); ++view)
        FGrids[view]->setList(MainViews()[view].list(*this));
}

void TFormMain::FormCreate()
{
    FIniFileName = SystemPath->IniFile();
    FHelpFile = SystemPath->HelpFile();
    ProgramOptions->LoadFromIni(SystemPath->IniFile());
    // The saved layout first: the grids then neither fit nor sort rows it would undo.
    {
        const TIniFile ini(FIniFileName);
        for (int view = 0; view < FGrids.size(); ++view) {
            const QString &section = MainViews()[view].layoutSection;
            if (section.isEmpty())
                continue;
            if (ini.SectionExists(section))
                FKeepLayout[view] = true;
            FGrids[view]->restoreLayout(ini, section);
        }
    }
    if (DBModule)
        FBoard = new TDeadlineBoard(DBModule->Cuts, this);
    BindGrids();
    // Unsorted, the acts view shows its first screenful before the whole list is in.
    if (DBModule && InspectionsGrid->sortColumns().isEmpty())
        DBModule->MainInspections->showFirstRows(FirstScreenRows);
    FollowStatus();
    SelectView(0);
}

void TFormMain::SaveLayouts() const
{
    TIniFile ini(FIniFileName);
    // A view never shown adds no section of its own.
    for (int view = 0; view < FGrids.size(); ++view)
        if (FKeepLayout[view] && !MainViews()[view].layoutSection.isEmpty())
            FGrids[view]->saveLayout(ini, MainViews()[view].layoutSection);
    ini.UpdateFile();
}

void TFormMain::FormDestroy()
{
    // Leaving the program must not fail over a layout; say why it was not kept.
    RunCommand([this] { SaveLayouts(); });
}

void TFormMain::ShowOnScreen()
{
    // Where no window manager maximises windows (a bare X server) the window would
    // stay at its small default size: give it the screen's free area first.
    if (QScreen *where = screen())
        setGeometry(where->availableGeometry());
    showMaximized();
}

int TFormMain::CurrentView() const
{
    return ViewSelector->currentRow();
}

DataGrid *TFormMain::GridOf(int view) const
{
    return view >= 0 && view < FGrids.size() ? FGrids[view] : nullptr;
}

void TFormMain::SelectView(int ATabIndex)
{
    if (ViewSelector->currentRow() == ATabIndex)
        ShowTab(ATabIndex); // the selector sends nothing when the row stays
    else
        ViewSelector->setCurrentRow(ATabIndex); // shows it through currentRowChanged
}

void TFormMain::ShowTab(int ATabIndex)
{
    DataGrid *grid = GridOf(ATabIndex);
    if (!grid)
        return;
    FStack->setCurrentWidget(grid);
    FKeepLayout[ATabIndex] = true;
    if (DBModule) {
        if (const auto open = MainViews()[ATabIndex].open) {
            const TWaitCursor wait(QStringLiteral("Открытие списка..."));
            open(*this);
        }
    }
    UpdateStatus();
}

void TFormMain::UpdateCommand()
{
    const int view = CurrentView();
    if (!DBModule || view < 0)
        return;
    const TWaitCursor wait(QStringLiteral("Обновление списка..."));
    if (const auto refresh = MainViews()[view].refresh)
        refresh(*this);
    else
        DBModule->UpdateTable(view);
}

void TFormMain::CompressCommand()
{
    // A damaged file is refused, and a copy comes first.
    if (DBModule && !Backups()->BeforeCompress())
        return;
    bool compressed = false;
    if (DBModule) {
        const TWaitCursor wait(QStringLiteral("Сжатие базы данных..."));
        compressed = DBModule->CompressDB();
    }
    if (compressed)
        ShowMessage(QStringLiteral("БД сжата."), QStringLiteral("Информация"), MsgKind::Information);
}

void TFormMain::RunViewCommand(void (TFormMain::*TMainView::*command)())
{
    const int view = CurrentView();
    if (view < 0 || view >= MainViews().size())
        return;
    if (const auto run = MainViews()[view].*command)
        (this->*run)();
}

void TFormMain::AddCommand()
{
    RunViewCommand(&TMainView::add);
}

void TFormMain::EditCommand()
{
    RunViewCommand(&TMainView::edit);
}

void TFormMain::DeleteCommand()
{
    RunViewCommand(&TMainView::remove);
}

void TFormMain::InsertCommand(int view)
{
    // On the board the act is for the board's site: no chooser, and the board stays.
    if (view == ActsId && CurrentView() == DeadlinesView) {
        AddDeadlineAct();
        return;
    }
    SelectView(view); // on the same view too: its list may not have opened before
    // A list that failed to open has said so; adding to it would only fail again.
    if (DBModule && !DBModule->ListOf(view)->isOpen())
        return;
    AddCommand();
}

void TFormMain::PrintDoc(int DocID)
{
    if (DocID == 0)
        PrintAct();
}

void TFormMain::ToolsOptions()
{
    TBackupOptions backup = Backups()->Options();
    TRegisterOptions where;
    where.LoadFromIni(SystemPath->IniFile());
    const TRegisterOptions before = where;
    if (!FOrmOptionsShow(nullptr, backup, Backups()->DefaultFolder(), where, SystemPath->DataBase()))
        return;
    ProgramOptions->SaveToIni(SystemPath->IniFile());
    Backups()->Options() = backup;
    Backups()->SaveOptions();
    if (where != before) {
        where.SaveToIni(SystemPath->IniFile());
        ShowMessage(QStringLiteral("Новая база данных будет открыта при следующем запуске программы."),
                    QStringLiteral("Информация"), MsgKind::Information);
    }
}

TBackupService *TFormMain::Backups()
{
    if (!FBackups) {
        const QString database = DBModule ? DatabaseFileOf(DBModule->MainConnection) : SystemPath->DataBase();
        // The default folder follows the program's paths, not the file opened.
        FBackups = new TBackupService(database, TBackupFolder::DefaultPath(SystemPath->DataBase()),
                                      SystemPath->IniFile(), this);
    }
    return FBackups;
}

void TFormMain::RecordHistoryCommand()
{
    const int view = CurrentView();
    if (view < 0 || view >= MainViews().size() || !MainViews()[view].list)
        return;
    TDataList *list = MainViews()[view].list(*this);
    if (!list || !list->isOpen() || list->currentRow() < 0)
        return;
    const QString table = list->tableName().toUpper();
    ShowRecordHistory(this, table, list->value(list->currentRow(), list->fieldIndex(History::KeyOf(table))).toLongLong());
}

void TFormMain::JournalCommand()
{
    ShowHistoryJournal(this);
}

void TFormMain::BackupsCommand()
{
    if (Backups()->OnServer()) {
        ShowMessage(QStringLiteral("База данных находится на сервере PostgreSQL: ее резервные копии делает "
                                   "администратор сервера (pg_dump)."),
                    QStringLiteral("Информация"), MsgKind::Information);
        return;
    }
    BackupsShow(Backups(), this);
}

void TFormMain::HelpHelp()
{
    // The manual is HTML shown in a window of ours; a compiled help file is
    // only a fallback where the system has a viewer for it.
    const QString manual = HelpManualIndex(FHelpFile);
    if (QFileInfo::exists(manual)) {
        HelpWindowShow(this, manual);
        return;
    }
#ifdef Q_OS_WIN
    if (QFileInfo::exists(FHelpFile)) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FHelpFile)))
            ShowMessage(QStringLiteral("Не удалось открыть файл справки: %1").arg(QDir::toNativeSeparators(FHelpFile)),
                        QStringLiteral("Справка"), MsgKind::Warning);
        return;
    }
#endif
    ShowMessage(QStringLiteral("Файл справки не найден: %1").arg(QDir::toNativeSeparators(manual)),
                QStringLiteral("Справка"), MsgKind::Warning);
}

void TFormMain::HelpAbout()
{
    FormAboutBoxShow(this);
}

void TFormMain::CutsGridGetCellParams(int row, RowStyle &style) const
{
    CutRowStyle(DBModule ? DBModule->Cuts : nullptr, row, style);
}
