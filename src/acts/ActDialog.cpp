/*
 * Edits one act on top of the data module DMAct, whose current rows supply and receive what the
 * fields show. Construction sets the ranges, connects the signals, attaches the lookup lists and
 * binds the fields; SetValue then moves to the felling site, recomputes the totals and puts the
 * act into editing. While the user types, three handlers sum the volume columns through one shared
 * calculator, and the deviation between plan and fact is recoloured. OK stores what is shown, runs
 * ActChecks and posts the act, and the dialog closes only if both succeed. Violations go through
 * DMAct separately, so a flag of their own remembers that they changed.
 */
#include "acts/ActDialog.h"

#include "ui_ActDialog.h"

#include "ActChecks.h"
#include "ActViolationProperty.h"
#include "DBAct.h"
#include "db/DBMain.h"
#include "db/DataLink.h"
#include "foundation/BasicTypes.h"
#include "foundation/Messages.h"
#include "refs/PersonProperty.h"
#include "widgets/Command.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/HistoryWindow.h"
#include "widgets/LookupBox.h"
#include "widgets/NumberEdit.h"
#include "widgets/PageKeys.h"
#include "widgets/RuleMessages.h"

#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>

#include <cmath>
#include <functional>

namespace {


// Fixed identifiers and limits of the checks.
constexpr int ViolationBoundaries = 4;
constexpr int ViolationNotHauled = 10;
// Limit for one typed volume. Five of them add up to at most 5000000, which is why the totals get
// the wider MaxFigure range.
constexpr double MaxVolume = 1000000;
constexpr double MaxFigure = 2147483647.0;

// Gives the field labels of several groups one width, so their fields line up.
void AlignLabels(const QList<QWidget *> &groups)
{
    // Works in two passes, since the widest label of all the groups must be known before any label
    // is set. With hints of 80 and 120 pixels, both labels get at least 120. Labels without a
    // buddy belong to no field and keep their size.
    QList<QLabel *> labels;
    int width = 0;
    for (QWidget *group : groups)
        for (QLabel *label : group->findChildren<QLabel *>())
            if (label->buddy()) {
                labels << label;
                width = std::max(width, label->sizeHint().width());
            }
    for (QLabel *label : labels)
        label->setMinimumWidth(width);
}

} // namespace

TFormAct::TFormAct(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormAct>())
{
    // Creates the widgets; PageKeys and FormCreate both use them, so it has to come first.
    ui->setupUi(this);
    PageKeys::install(ui->PageControl);
    FormCreate();
}

// Defined here, where ui_ActDialog.h makes Ui::TFormAct a complete type, as unique_ptr needs to
// delete it.
TFormAct::~TFormAct() = default;

void TFormAct::FormCreate()
{
    // Only a starting value: CheckVolumeRange at the end of FormCreate replaces it.
    FVolumeInRange = true;
    // Set to true by a successful add, edit or delete and not reset afterwards. Adding a violation
    // and deleting it again therefore still makes reject ask.
    FViolationsModified = false;

    // Ranges and decimals of the numeric fields.
    for (NumberEdit *e : {ui->VolumeEdit, ui->VolumeTimberEdit, ui->VolumeBigEdit, ui->VolumeMedEdit, ui->VolumeSMLEdit,
                          ui->VolumeFireWoodEdit, ui->VolumeBushEdit, ui->VolumeCutEdit, ui->VolumeTimberCutEdit,
                          ui->VolumeNotFEdit, ui->VolumeTimberNotFEdit, ui->AreaBox, ui->AreaUnderEdit,
                          ui->AmountUnderEdit}) {
        e->setDecimals(3);
        // Planned figures and computed totals share the wide range, because a total may exceed the
        // limit of its parts.
        e->setRange(0, MaxFigure);
    }
    for (NumberEdit *e : {ui->VolumeBigCutEdit, ui->VolumeMedCutEdit, ui->VolumeSmlCutEdit, ui->VolumeFirewoodCutEdit,
                          ui->VolumeBushCutEdit, ui->VolumeBigNotFEdit, ui->VolumeMedNotFEdit, ui->VolumeSmlNotFEdit,
                          ui->VolumeFirewoodNotFEdit, ui->VolumeBushNotFEdit}) {
        e->setDecimals(3);
        e->setRange(0, MaxVolume);
    }
    ui->AreaCut->setDecimals(3);
    // The range starts at 0.001, the smallest step with three decimals, so a felled area of zero
    // lies outside it.
    ui->AreaCut->setRange(0.001, 9999);
    for (NumberEdit *e : {ui->AreaUnderCutEdit, ui->AmountUnderCutEdit}) {
        e->setDecimals(3);
        e->setRange(0, 9999);
    }
    for (NumberEdit *e : {ui->TreesEdit, ui->TreesCutEdit}) {
        e->setDecimals(0);
        e->setRange(0, MaxFigure);
    }
    ui->CQDensityEdit->setDecimals(1);
    // Zero stays in the range so that a density not yet given can be shown; for a thinning, rule
    // 18 then refuses anything below 0.1.
    ui->CQDensityEdit->setRange(0, 1.5);
    ui->CQDensityEdit->setMaximumWidth(ui->AreaCut->sizeHint().width());
    // Figures the user cannot change look like it.
    for (NumberEdit *e : findChildren<NumberEdit *>())
        if (e->isReadOnly()) {
            // Looks at the read-only flags as they stand now; a field made read-only later would
            // keep its normal background.
            QPalette pal = e->palette();
            pal.setColor(QPalette::Base, pal.color(QPalette::Window));
            e->setPalette(pal);
        }
    // Fields of the two groups of a page in one column.
    AlignLabels({ui->CommissionGroup, ui->UserGroup});
    AlignLabels({ui->UndergrowthGroup, ui->QualityGroup});

    // The three columns keep their totals as the user types.
    auto watch = [this](std::initializer_list<NumberEdit *> fields, void (TFormAct::*change)()) {
        // Both signals are needed: textEdited follows the user's keystrokes but stays silent when
        // code sets the text, and valueChanged reports changes of the value itself. The handlers
        // take no arguments, so Qt drops those of the signals.
        for (NumberEdit *e : fields) {
            connect(e, &NumberEdit::valueChanged, this, change);
            connect(e, &QLineEdit::textEdited, this, change);
        }
    };
    // Only the parts are watched, never the totals. The handlers write the totals, so watching
    // these too would make a handler trigger itself.
    watch({ui->VolumeBigEdit, ui->VolumeMedEdit, ui->VolumeSMLEdit, ui->VolumeFireWoodEdit, ui->VolumeBushEdit},
          &TFormAct::VolumeChange);
    watch({ui->VolumeBigCutEdit, ui->VolumeMedCutEdit, ui->VolumeSmlCutEdit, ui->VolumeFirewoodCutEdit,
           ui->VolumeBushCutEdit},
          &TFormAct::VolumeCutChange);
    watch({ui->VolumeBigNotFEdit, ui->VolumeMedNotFEdit, ui->VolumeSmlNotFEdit, ui->VolumeFirewoodNotFEdit,
           ui->VolumeBushNotFEdit},
          &TFormAct::VolumeNotFChange);

    QStyle *st = style();
    ui->AddPersonBtn->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    ui->EditPersonBtn->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->DeletePersonBtn->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    ui->ClearOtherBtn->setIcon(st->standardIcon(QStyle::SP_DialogResetButton));

    ui->ViolationsGrid->setColumns({{QStringLiteral("ID_VIOLATION"), QStringLiteral("Код"), false, 0},
                                    {QStringLiteral("VIOL_NAME"), QStringLiteral("Наименование"), false, 360},
                                    {QStringLiteral("NOTICE"), QStringLiteral("Описание"), false, 220},
                                    {QStringLiteral("VOLUME"), QStringLiteral("Размер"), false, 0},
                                    {QStringLiteral("UNIT_NAME"), QStringLiteral("Ед.изм."), false, 0}});
    ui->ViolationsGrid->setList(DMAct->Violations);

    // Each button is a command of its own: an error ends it and the dialog stays.
    connect(ui->OkBtn, &QPushButton::clicked, this, Command([this] { accept(); }));
    AddRecordHistoryButton(ui->OkBtn, DMAct->Acts());
    connect(ui->CancelBtn, &QPushButton::clicked, this, Command([this] { reject(); }));
    connect(ui->AddBtn, &QPushButton::clicked, this, Command([this] { ViolationAdd(); }));
    connect(ui->EditBtn, &QPushButton::clicked, this, Command([this] { ViolationEdit(); }));
    connect(ui->ViolationsGrid, &DataGrid::rowActivated, this, Command([this] { ViolationEdit(); }));
    connect(ui->DeleteBtn, &QPushButton::clicked, this, Command([this] { ViolationDelete(); }));
    // The grid's keys press the buttons, so a disabled button keeps its key quiet.
    connect(ui->ViolationsGrid, &DataGrid::insertPressed, ui->AddBtn, &QAbstractButton::click);
    connect(ui->ViolationsGrid, &DataGrid::deletePressed, ui->DeleteBtn, &QAbstractButton::click);
    connect(ui->AddPersonBtn, &QToolButton::clicked, this, Command([] { AddPerson(); }));
    connect(ui->EditPersonBtn, &QToolButton::clicked, this, Command([this] { EditPersonBtnClick(); }));
    connect(ui->DeletePersonBtn, &QToolButton::clicked, this, Command([this] { DeletePersonBtnClick(); }));
    connect(ui->ClearOtherBtn, &QToolButton::clicked, this, Command([this] { ClearOtherBtnClick(); }));

    // The lists come before the fields, so that a box bound to a key column has its rows to find
    // the key in. The volume handlers are already connected by then and follow any value the
    // binding puts into the parts.
    SetupLookups();
    BindFields();
    // Gives the deviation label its text and colour even if no volume has changed so far.
    CheckVolumeRange();
    // Wide enough for a full name with its post, small enough for a 1366×768 screen.
    resize(std::max(width(), 900), sizeHint().height());
}

void TFormAct::SetupLookups()
{
    // Shared by the five staff boxes and the representative's box, which show name and post alike.
    // The representative differs in his key column, ID_USERPERSON instead of ID_PERSON.
    const QStringList person{QStringLiteral("FULL_NAME"), QStringLiteral("POSTNAME")};
    // Each role has a list of its own in DMAct, so one can be closed and read again without
    // disturbing the others; EditPersonBtnClick does this with the chairman's.
    ui->ChairManBox->setLookup(DMAct->ChairMan->model(), QStringLiteral("ID_PERSON"), person);
    ui->Person2Box->setLookup(DMAct->Person2->model(), QStringLiteral("ID_PERSON"), person);
    ui->Person3Box->setLookup(DMAct->Person3->model(), QStringLiteral("ID_PERSON"), person);
    ui->OtherBoxAlt->setLookup(DMAct->OtherPerson->model(), QStringLiteral("ID_PERSON"), person);
    ui->DirectorBox->setLookup(DMAct->Director->model(), QStringLiteral("ID_PERSON"), person);
    for (LookupBox *box : {ui->ChairManBox, ui->Person2Box, ui->Person3Box, ui->OtherBoxAlt, ui->DirectorBox})
        box->setMaxVisibleItems(12);
    ui->UserPersonBox->setLookup(DMAct->UserPerson->model(), QStringLiteral("ID_USERPERSON"), person);
    ui->PowerBox->setLookup(DMAct->Power->model(), QStringLiteral("ID_POFATTORNEY"),
                            {QStringLiteral("NUMBER"), QStringLiteral("DATE"), QStringLiteral("DATE_END")});
    // The placeholders stand for the columns in the order given to setLookup: %1 is NUMBER, %2
    // DATE and %3 DATE_END. Reordering those columns means changing this text as well.
    ui->PowerBox->setDisplayFormat(QStringLiteral("№ %1 с %2 по %3"));
    ui->NotificationTypeBox->setLookup(DMAct->NotificationType->model(), QStringLiteral("ID_NOTIFICATION"),
                                       QStringLiteral("NAME"));
    ui->InspectionTypeBox->setLookup(DMAct->InspectionType->model(), QStringLiteral("ID_INSPECTIONTYPE"),
                                     QStringLiteral("NAME"));
    ui->FRConditionBox->setLookup(DMAct->FRConditions->model(), QStringLiteral("ID_CONDITION"), QStringLiteral("NAME"));
    ui->FRPlacementBox->setLookup(DMAct->FRPlacements->model(), QStringLiteral("ID_PLAICEMENT"), QStringLiteral("NAME"));
    ui->FRReliabilityBox->setLookup(DMAct->FRReliabilities->model(), QStringLiteral("ID_RELIABILITY"),
                                    QStringLiteral("NAME"));
    ui->FRMeasuresBox->setLookup(DMAct->FRMeasures->model(), QStringLiteral("ID_MEASURE"), QStringLiteral("NAME"));
    ui->CQCleaningBox->setLookup(DMAct->CQCleanings->model(), QStringLiteral("ID_CQCLEANING"), QStringLiteral("NAME"));
    ui->CQStateBox->setLookup(DMAct->CQStates->model(), QStringLiteral("ID_STATE"), QStringLiteral("NAME"));
    ui->CQOfferBox->setLookup(DMAct->CQOffers->model(), QStringLiteral("ID_OFFER"), QStringLiteral("NAME"));
}

void TFormAct::BindFields()
{
    // The felling site's planned figures, shown only.
    FCutLink = new TDataLink(DMAct->Cuts, this);
    FCutLink->bind(ui->AreaBox, QStringLiteral("AREA"));
    // Only the parts of the planned volume are bound. VolumeEdit and VolumeTimberEdit have no
    // column here and get their values from VolumeChange alone.
    FCutLink->bind(ui->VolumeBigEdit, QStringLiteral("VOLUMEBIG"));
    FCutLink->bind(ui->VolumeMedEdit, QStringLiteral("VOLUMEMED"));
    FCutLink->bind(ui->VolumeSMLEdit, QStringLiteral("VOLUMESML"));
    FCutLink->bind(ui->VolumeFireWoodEdit, QStringLiteral("VOLUMEFIREWOOD"));
    FCutLink->bind(ui->VolumeBushEdit, QStringLiteral("VOLUMEBRUSH"));
    FCutLink->bind(ui->AreaUnderEdit, QStringLiteral("AREAUNDER"));
    FCutLink->bind(ui->AmountUnderEdit, QStringLiteral("AMOUNTUNDER"));
    // Both tables have a column TREES: this link shows the planned number from the site, while
    // TreesCutEdit takes the act's own through FActLink.
    FCutLink->bind(ui->TreesEdit, QStringLiteral("TREES"));

    // The act. The representative comes before the power: showing him makes
    // the powers list his, in which the act's power is then found.
    FActLink = new TDataLink(DMAct->Acts(), this);
    // Unlike the planned totals, the totals of the felled and the not hauled volume are bound next
    // to their parts, so the sums that the handlers write into them belong to the act's row.
    const QList<QPair<QWidget *, const char *>> fields{
        {ui->ActDate, "DATE"},
        {ui->InspectionTypeBox, "ID_INSPECTIONTYPE"},
        {ui->ChairManBox, "ID_CHAIRMAN"},
        {ui->Person2Box, "ID_PERSON2"},
        {ui->Person3Box, "ID_PERSON3"},
        {ui->OtherBoxAlt, "ID_OTHERPERSON"},
        {ui->DirectorBox, "ID_DIRECTOR"},
        {ui->UserPersonBox, "ID_USERPERSON"},
        {ui->PowerBox, "ID_POWER"},
        {ui->NotificationDateEdit, "NOTIFICATION_DATE"},
        {ui->NotificationTypeBox, "ID_NOTIFICATION"},
        {ui->AreaCut, "AREA_CUT"},
        {ui->VolumeCutEdit, "VOLUME_CUT"},
        {ui->VolumeTimberCutEdit, "VOLUMETIMBER_CUT"},
        {ui->VolumeBigCutEdit, "VOLUMEBIG_CUT"},
        {ui->VolumeMedCutEdit, "VOLUMEMED_CUT"},
        {ui->VolumeSmlCutEdit, "VOLUMESML_CUT"},
        {ui->VolumeFirewoodCutEdit, "VOLUMEFIREWOOD_CUT"},
        {ui->VolumeBushCutEdit, "VOLUMEBRUSH_CUT"},
        {ui->VolumeNotFEdit, "VOLUME_NF"},
        {ui->VolumeTimberNotFEdit, "VOLUMETIMBER_NF"},
        {ui->VolumeBigNotFEdit, "VOLUMEBIG_NF"},
        {ui->VolumeMedNotFEdit, "VOLUMEMED_NF"},
        {ui->VolumeSmlNotFEdit, "VOLUMESML_NF"},
        {ui->VolumeFirewoodNotFEdit, "VOLUMEFIREWOOD_NF"},
        {ui->VolumeBushNotFEdit, "VOLUMEBRUSH_NF"},
        {ui->AreaUnderCutEdit, "AREAUNDER_CUT"},
        {ui->AmountUnderCutEdit, "AMOUNTUNDER_CUT"},
        {ui->TreesCutEdit, "TREES"},
        {ui->FRConditionBox, "ID_FRCONDITION"},
        {ui->FRPlacementBox, "ID_FRPLACEMENT"},
        {ui->FRReliabilityBox, "ID_FRRELIABILITY"},
        {ui->FRMeasuresBox, "ID_FRMEASURES"},
        {ui->UnderGrowthEdit, "UNDERGROWTH"},
        {ui->CQDensityEdit, "DENSITY"},
        {ui->CQCleaningBox, "ID_QCLEANING"},
        {ui->CQStateBox, "ID_QSTATE"},
        {ui->CQOfferBox, "ID_QOFFER"},
        {ui->CutQualityEdit, "CUT_QUALITY"},
        {ui->UserClaimEdit, "USER_CLAIM"},
        {ui->OtherClaimEdit, "OTHER_CLAIM"},
        {ui->AnnexesEdit, "ANNEXES"},
        {ui->DecigionEdit, "DECISION"},
    };
    for (const auto &[field, column] : fields)
        FActLink->bind(field, QString::fromLatin1(column));

    // Another representative brings his own powers: the power box shows the
    // act's power when he holds it and nothing otherwise, never a row the
    // refreshed list happened to land on.
    connect(ui->UserPersonBox, &LookupBox::keyValueChanged, this,
            [this] { ui->PowerBox->setKeyValue(DMAct->Acts()->value(QStringLiteral("ID_POWER"))); });
}

// Receives only the felling site; the act is the row DMAct->Acts() stands on.
void TFormAct::SetValue(int CutID)
{
    FCutID = CutID;
    // Has to come first: the site's description, the enabled groups and the tolerance are all
    // asked of DMAct afterwards.
    DMAct->LocateCut(CutID);
    ui->CutText->setText(DMAct->CutInfo());
    CheckControls();
    // VolumeChange compares the new plan with a felled total that may still be old.
    // VolumeCutChange runs last and checks the range again, so the deviation left on the page
    // rests on both new totals.
    VolumeChange();
    VolumeNotFChange();
    VolumeCutChange();
    // A stored act is edited in place: from here on the fields write into its
    // pending row. Totals recomputed above are stored only with a save.
    DMAct->EditAct();
}

void TFormAct::CheckControls()
{
    // The same two answers go into CheckValues, where they switch on rules 11 to 14 and 15 to 18.
    // Group and rules must keep using the same source, or a rule could demand a field the user
    // cannot reach.
    ui->UndergrowthGroup->setEnabled(DMAct->UndergrowthDefined());
    ui->QualityGroup->setEnabled(DMAct->ThiningDefined());
}

namespace {

// The value a number field shows, also while it is being typed.
double Shown(const NumberEdit *e)
{
    // The value accepted last stands in when the text does not parse, as with a half-typed number,
    // so a total does not jump while the user is typing.
    double v = e->value();
    if (!e->parse(e->text(), &v))
        return e->value();
    // Typed text can exceed the range before the field corrects it: 2000000 in a felled volume
    // counts as 1000000 in the total.
    return std::clamp(v, e->minimum(), e->maximum());
}

} // namespace

void TFormAct::VolumeChange()
{
    // One calculator serves all three columns, so each handler must pass its five parts before it
    // asks for a total; otherwise it would read the sums of another column. The parts are told
    // apart by position only, and two swapped arguments would still compile.
    FCalc.SetValues(Shown(ui->VolumeBigEdit), Shown(ui->VolumeMedEdit), Shown(ui->VolumeSMLEdit),
                    Shown(ui->VolumeFireWoodEdit), Shown(ui->VolumeBushEdit));
    ui->VolumeEdit->setValue(FCalc.Total());
    ui->VolumeTimberEdit->setValue(FCalc.Timber());
    // The plan is one side of the deviation, so a new planned total changes it too.
    CheckVolumeRange();
}

void TFormAct::VolumeCutChange()
{
    FCalc.SetValues(Shown(ui->VolumeBigCutEdit), Shown(ui->VolumeMedCutEdit), Shown(ui->VolumeSmlCutEdit),
                    Shown(ui->VolumeFirewoodCutEdit), Shown(ui->VolumeBushCutEdit));
    // Must be written before CheckVolumeRange, which reads the felled total back from this field.
    ui->VolumeCutEdit->setValue(FCalc.Total());
    ui->VolumeTimberCutEdit->setValue(FCalc.Timber());
    CheckVolumeRange();
}

void TFormAct::VolumeNotFChange()
{
    FCalc.SetValues(Shown(ui->VolumeBigNotFEdit), Shown(ui->VolumeMedNotFEdit), Shown(ui->VolumeSmlNotFEdit),
                    Shown(ui->VolumeFirewoodNotFEdit), Shown(ui->VolumeBushNotFEdit));
    // No range check follows, because the deviation compares only the planned and the felled
    // volume. The not hauled total matters later, for rule 20.
    ui->VolumeNotFEdit->setValue(FCalc.Total());
    ui->VolumeTimberNotFEdit->setValue(FCalc.Timber());
}

void TFormAct::CheckVolumeRange()
{
    // The totals are read with value() and not with Shown(): they are set by code, so there is no
    // half-typed text to consider.
    const double plan = ui->VolumeEdit->value();
    const double fact = ui->VolumeCutEdit->value();
    ui->VolumeDif->setText(TPercentCalculator::PercentStr(plan, fact));
    FVolumeDif = TPercentCalculator::Percent(plan, fact);
    FVolumeInRange = TPercentCalculator::InRange(plan, fact, DMAct->Tolerance());
    QPalette pal = ui->VolumeDif->palette();
    // Starts from the dialog's own colour, not from the label's. The label may still be red or
    // blue from the last call and would stay so after the volume came back into range.
    QColor colour = palette().color(QPalette::WindowText);
    // The same test of the sign as in rules 19a and 19b: out of range with +15 shows red and
    // belongs to 19a, with -15 blue and 19b.
    if (!FVolumeInRange)
        colour = FVolumeDif > 0 ? QColor(Qt::red) : QColor(Qt::blue);
    pal.setColor(QPalette::WindowText, colour);
    ui->VolumeDif->setPalette(pal);
}

// Reads the number fields with value(), so a number still being typed counts only because SaveAct
// calls storeShown first. Another caller would have to do the same.
bool TFormAct::CheckValues()
{
    TActCheckInput in;
    in.chairman = ui->ChairManBox->hasValue();
    in.person2 = ui->Person2Box->hasValue();
    in.person3 = ui->Person3Box->hasValue();
    in.otherPerson = ui->OtherBoxAlt->hasValue();
    in.director = ui->DirectorBox->hasValue();
    in.userPerson = ui->UserPersonBox->hasValue();
    in.power = ui->PowerBox->hasValue();
    in.actDate = ui->ActDate->value();
    in.notified = ui->NotificationDateEdit->value();
    // Needs in.actDate, so the dates are read above it. Without a chosen power DMAct is not asked
    // and the flag stays false; rule 7 reports that case and rule 8 keeps quiet.
    in.powerValid = in.power && DMAct->IsPowerValid(ui->PowerBox->keyValue().toInt(), in.actDate);
    // A null key converts to 0, which is not the means that rule 9 looks for, so the five-day
    // limit then does not apply.
    in.notificationKind = ui->NotificationTypeBox->keyValue().toInt();
    // The deviation shown follows the fields as they are now.
    CheckVolumeRange();
    in.siteArea = ui->AreaBox->value();
    in.siteAreaUnder = ui->AreaUnderEdit->value();
    in.undergrowth = DMAct->UndergrowthDefined();
    in.thining = DMAct->ThiningDefined();
    in.frCondition = ui->FRConditionBox->hasValue();
    in.frPlacement = ui->FRPlacementBox->hasValue();
    in.frReliability = ui->FRReliabilityBox->hasValue();
    in.frMeasures = ui->FRMeasuresBox->hasValue();
    in.cqCleaning = ui->CQCleaningBox->hasValue();
    in.cqState = ui->CQStateBox->hasValue();
    in.cqOffer = ui->CQOfferBox->hasValue();
    in.density = ui->CQDensityEdit->value();
    in.planned = ui->VolumeEdit->value();
    in.cut = ui->VolumeCutEdit->value();
    in.tolerance = DMAct->Tolerance();
    in.notHauled = ui->VolumeNotFEdit->value();
    in.areaCut = ui->AreaCut->value();
    // The four violation flags come from DMAct and not from the grid, so a violation added in this
    // dialog counts at the next OK.
    in.violationCutOver = DMAct->ViolationCutOver();
    in.violationCutUnder = DMAct->ViolationCutUnder();
    in.violationNotHauled = DMAct->ViolationExists(ViolationNotHauled);
    in.violationBoundaries = DMAct->ViolationExists(ViolationBoundaries);
    // False when a rule failed, which ends SaveAct before anything is posted.
    return ShowFailedRules(this, ui->PageControl, ActChecks(in), LineEnd);
}

bool TFormAct::SaveAct()
{
    // The checks and the save see what the fields show, a number still being typed too.
    FActLink->storeShown();
    if (!CheckValues())
        return false;
    // A refused post returns false like a failed check, and accept then leaves the dialog open
    // with its input.
    return DMAct->PostAct();
}

void TFormAct::accept()
{
    // QDialog::accept is reached only after a successful save, so an accepted result means that
    // the act was posted.
    if (SaveAct())
        QDialog::accept();
}

void TFormAct::reject()
{
    // Qt also calls reject for the Esc key and the window's close button, so the question covers
    // these ways out as well. Only Yes closes; No and Cancel both return to the dialog. The act's
    // pending row is not undone here.
    if ((DMAct->Modified() || FViolationsModified)
        && ShowMessage(QStringLiteral("Закрыть окно без сохранения данных?"), QStringLiteral("Подтверждение"),
                       MsgKind::Question, MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Cancel)
               != MsgButton::Yes)
        return;
    QDialog::reject();
}

// ---- Violations --------------------------------------------------------------

void TFormAct::ViolationAdd()
{
    TViolation violation;
    if (ActViolationPropertyShow(violation)) {
        // A negative result means that nothing was added, so the flag stays as it was.
        if (DMAct->AddViolation(violation) >= 0)
            FViolationsModified = true;
        // Runs whether or not the violation was added: the act must be in editing again, so that
        // the fields go on writing into its pending row.
        DMAct->EditAct();
    } else {
        DMAct->CancelViolation();
    }
}

void TFormAct::ViolationEdit()
{
    // Double-clicking a row leads here as well as the button, so an empty list has to be caught
    // before a violation is read.
    if (DMAct->IsEmptyViolation())
        return;
    TViolation violation;
    // The violation's dialog works on this copy; the stored one changes only through EditViolation
    // after the user confirms.
    DMAct->GetViolationValue(violation);
    if (ActViolationPropertyShow(violation)) {
        if (DMAct->EditViolation(violation))
            FViolationsModified = true;
        DMAct->EditAct();
    } else {
        DMAct->CancelViolation();
    }
}

void TFormAct::ViolationDelete()
{
    if (DMAct->DeleteViolation())
        FViolationsModified = true;
}

// ---- Staff -------------------------------------------------------------------

void TFormAct::EditPersonBtnClick()
{
    // The staff buttons for editing and deleting act on the person chosen as chairman, and without
    // one they do nothing.
    if (!ui->ChairManBox->hasValue())
        return;
    // Kept in a variable because the list is closed below, and the box could lose its choice with
    // it.
    const QVariant key = ui->ChairManBox->keyValue();
    if (!EditPerson(key.toInt()))
        return;
    // The new name shows; re-reading the list is no change of the act.
    const QSignalBlocker block(ui->ChairManBox);
    // Closing and opening reads the list anew, which brings in the changed name. The blocker lives
    // until the end of the function, so it also covers setting the key again.
    DMAct->ChairMan->close();
    DMAct->ChairMan->open();
    ui->ChairManBox->setKeyValue(key);
}

void TFormAct::DeletePersonBtnClick()
{
    if (ui->ChairManBox->hasValue())
        DeletePerson(ui->ChairManBox->keyValue().toInt());
}

void TFormAct::ClearOtherBtnClick()
{
    // Clears both the box and the act's value in DMAct. Leaving this person out is allowed unless
    // the site has an undergrowth area above zero; rule 4 then asks for him.
    ui->OtherBoxAlt->clearValue();
    DMAct->ClearOtherPerson();
}
