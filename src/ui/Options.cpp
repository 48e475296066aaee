/*
 * Runs the modal settings dialog, where the default places are picked from five lookup lists and
 * pages for backups and for the database location can be added. The FOrmOptionsShow overloads
 * build the form, add the pages they need, load the values, run the dialog and copy the values
 * back only after it was accepted. The lists come from a TDMOptions that the form owns: it is
 * opened during construction and detached from the boxes before it is destroyed. OK goes through
 * CheckValue and, if the register page was added, through that page's own check.
 */
#include "ui/Options.h"

#include "db/DataList.h"
#include "foundation/BasicTypes.h"
#include "foundation/Messages.h"
#include "ui/BackupPage.h"
#include "ui/RegisterPage.h"
#include "db/RegisterOptions.h"
#include "ui/DBOptions.h"
#include "ui_Options.h"
#include "widgets/Command.h"
#include "widgets/PageKeys.h"

#include <QApplication>
#include <QTabWidget>

TFormOptions::TFormOptions(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormOptions>())
{
    ui->setupUi(this);
    PageKeys::install(ui->PageControl);
    connect(ui->OKBtn, &QPushButton::clicked, this, Command([this] { OKBtnClick(); }));
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The help button has no topic of its own yet.
    ui->HelpBtn->setEnabled(false);
    FormCreate();
}

TFormOptions::~TFormOptions()
{
    FormDestroy();
}

// DMOptions is set only after Open has returned. If Open throws, the constructor fails, the
// destructor and so FormDestroy do not run, and FDM releases the module by itself.
void TFormOptions::FormCreate()
{
    FDM = std::make_unique<TDMOptions>();
    FDM->Open(); // a database error goes to the general error display, leaving no global behind
    DMOptions = FDM.get();
    ui->RegionBox->setLookup(FDM->Regions->model(), QStringLiteral("ID_REGION"), QStringLiteral("NAME"));
    ui->DistrictBox->setLookup(FDM->Districts->model(), QStringLiteral("ID_DISTRICT"), QStringLiteral("NAME"));
    ui->PlhoBox->setLookup(FDM->PLHO->model(), QStringLiteral("ID_PLHO"), QStringLiteral("NAME"));
    ui->ForestryBox->setLookup(FDM->Forestry->model(), QStringLiteral("ID_FORESTRY"), QStringLiteral("NAME"));
    ui->SubFOrestryBox->setLookup(FDM->SubForestry->model(), QStringLiteral("ID_SUBFORESTRY"),
                                  QStringLiteral("NAME"));
    // Connected after the lookups are set, so that filling the boxes above cannot run the handlers
    // that clear them.
    connect(ui->RegionBox, &LookupBox::keyValueChanged, this, Command([this] { RegionBoxChange(); }));
    connect(ui->PlhoBox, &LookupBox::keyValueChanged, this, Command([this] { PlhoBoxChange(); }));
    connect(ui->ForestryBox, &LookupBox::keyValueChanged, this, Command([this] { ForestryBoxChange(); }));
}

// Runs from the destructor's body, when the boxes still exist: they are child widgets and go
// later, in the base class. They would therefore outlive the models in FDM if they were not
// detached here.
void TFormOptions::FormDestroy()
{
    if (!FDM)
        return;
    // The boxes must let go of the lists before they go.
    for (LookupBox *box : {RegionBox(), DistrictBox(), PlhoBox(), ForestryBox(), SubFOrestryBox()}) {
        // Detaching may count as a change of value; unblocked, it would run the handlers that
        // clear the other boxes in the middle of the teardown.
        const QSignalBlocker block(box);
        box->setLookup(nullptr, {}, QStringList{});
    }
    FDM->Close();
    // Cleared before the module is deleted, so the global never points to a dead object.
    DMOptions = nullptr;
    FDM.reset();
}

LookupBox *TFormOptions::RegionBox() const { return ui->RegionBox; }
LookupBox *TFormOptions::DistrictBox() const { return ui->DistrictBox; }
LookupBox *TFormOptions::PlhoBox() const { return ui->PlhoBox; }
LookupBox *TFormOptions::ForestryBox() const { return ui->ForestryBox; }
LookupBox *TFormOptions::SubFOrestryBox() const { return ui->SubFOrestryBox; }

void TFormOptions::RegionBoxChange()
{
    ui->DistrictBox->clearValue();
}

// Both lower levels are cleared by name, so the result does not depend on whether clearing an
// already empty ForestryBox reports a change.
void TFormOptions::PlhoBoxChange()
{
    ui->ForestryBox->clearValue();
    ui->SubFOrestryBox->clearValue();
}

void TFormOptions::ForestryBoxChange()
{
    ui->SubFOrestryBox->clearValue();
}

void TFormOptions::SetValue(const TProgramOptions &Value)
{
    // Each box clears the ones that depend on it, so masters go first.
    ui->RegionBox->setKeyValue(Value.RegionID());
    ui->DistrictBox->setKeyValue(Value.DistrictID());
    ui->PlhoBox->setKeyValue(Value.PLHOID());
    ui->ForestryBox->setKeyValue(Value.ForestryID());
    ui->SubFOrestryBox->setKeyValue(Value.SubForestryID());
}

// An empty box is stored as -1. After OK this does not arise, since CheckValue has found every box
// filled; it is for callers that read an unfinished form.
void TFormOptions::Getvalue(TProgramOptions &Value) const
{
    auto key = [](const LookupBox *box) { return box->hasValue() ? box->keyValue().toInt() : -1; };
    Value.SetRegionID(key(ui->RegionBox));
    Value.SetDistrictID(key(ui->DistrictBox));
    Value.SetPLHOID(key(ui->PlhoBox));
    Value.SetForestryID(key(ui->ForestryBox));
    Value.SetSubForestryID(key(ui->SubFOrestryBox));
}

// Gathers the message of every empty box before showing anything: with the region and the forestry
// missing, the user gets one warning with both sentences, not two in turn.
bool TFormOptions::CheckValue()
{
    QString text;
    const QList<QPair<const LookupBox *, QString>> checks{
        {ui->RegionBox, QStringLiteral("Область не задана. ")},
        {ui->DistrictBox, QStringLiteral("Район не задан. ")},
        {ui->PlhoBox, QStringLiteral("ГПЛХО не задано. ")},
        {ui->ForestryBox, QStringLiteral("Лесхоз не задан. ")},
        {ui->SubFOrestryBox, QStringLiteral("Лесничество не задано. ")},
    };
    for (const auto &[box, message] : checks)
        if (!box->hasValue())
            text += message;
    if (text.isEmpty())
        return true;
    ShowMessage(text, QStringLiteral("Предупреждение"), MsgKind::Warning);
    return false;
}

// Returning without accept keeps the dialog open with the user's entries. The register page is
// read into a local TRegisterOptions, so the caller's options stay untouched until the dialog is
// accepted.
void TFormOptions::OKBtnClick()
{
    if (!CheckValue())
        return;
    if (FRegister) {
        TRegisterOptions where;
        FRegister->GetValue(where);
        const QString problem = where.Problem();
        if (!problem.isEmpty()) {
            // The page comes to the front first, so the fields the warning is about are in view.
            ui->PageControl->setCurrentWidget(FRegister);
            ShowMessage(problem, QStringLiteral("Предупреждение"), MsgKind::Warning);
            return;
        }
    }
    accept();
}

TBackupPage *TFormOptions::AddBackupPage(const QString &defaultFolder)
{
    auto *page = new TBackupPage(defaultFolder, this);
    ui->PageControl->addTab(page, QStringLiteral("Резервные копии"));
    ChainTabs(page->TabStops());
    return page;
}

// FRegister is kept so that OKBtnClick can check the page; while it is null that check is skipped.
TRegisterPage *TFormOptions::AddRegisterPage(const QString &file)
{
    FRegister = new TRegisterPage(file, this);
    ui->PageControl->addTab(FRegister, QStringLiteral("База данных"));
    ChainTabs(FRegister->TabStops());
    return FRegister;
}

// Each call continues from where the last one ended. With fields A and B, then C, the chain grows
// from SubFOrestryBox, A, B, OK to SubFOrestryBox, A, B, C, OK. An empty list leaves the end of
// the chain where it was.
void TFormOptions::ChainTabs(const QList<QWidget *> &fields)
{
    // A widget added later would join the end of the Tab chain, after the buttons.
    QWidget *previous = FLastTab ? FLastTab : ui->SubFOrestryBox;
    for (QWidget *field : fields) {
        setTabOrder(previous, field);
        previous = field;
    }
    setTabOrder(previous, ui->OKBtn);
    FLastTab = previous;
}

bool FOrmOptionsShow(QWidget *parent)
{
    TFormOptions form(parent ? parent : QApplication::activeWindow());
    form.SetValue(*ProgramOptions);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Getvalue(*ProgramOptions);
    return true;
}

// The page belongs to the form, which lives on the stack, so it must be read before this function
// returns. On Cancel neither backup nor ProgramOptions is written.
bool FOrmOptionsShow(QWidget *parent, TBackupOptions &backup, const QString &defaultFolder)
{
    TFormOptions form(parent ? parent : QApplication::activeWindow());
    TBackupPage *page = form.AddBackupPage(defaultFolder);
    form.SetValue(*ProgramOptions);
    page->SetValue(backup);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Getvalue(*ProgramOptions);
    page->GetValue(backup);
    return true;
}

// The backup page is added first, which puts it first both among the tabs and in the Tab chain.
bool FOrmOptionsShow(QWidget *parent, TBackupOptions &backup, const QString &defaultFolder,
                     TRegisterOptions &where, const QString &file)
{
    TFormOptions form(parent ? parent : QApplication::activeWindow());
    TBackupPage *page = form.AddBackupPage(defaultFolder);
    TRegisterPage *wherePage = form.AddRegisterPage(file);
    form.SetValue(*ProgramOptions);
    page->SetValue(backup);
    wherePage->SetValue(where);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Getvalue(*ProgramOptions);
    page->GetValue(backup);
    wherePage->GetValue(where);
    return true;
}
