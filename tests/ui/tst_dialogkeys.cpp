// The keyboard in every dialog, with real widgets on a real database file: Tab
// follows the form as it is read, every field's label carries an Alt letter of
// its own, and Insert, Enter and Delete in a dialog's grid do what its buttons do.
#include "../acts/ActModulesFixture.h"

#include "acts/ActDialog.h"
#include "acts/ActViolationProperty.h"
#include "cuts/CleaningProperty.h"
#include "cuts/CutProperty.h"
#include "cuts/UserProperty.h"
#include "db/DataList.h"
#include "refs/DBPerson.h"
#include "refs/DBPower.h"
#include "refs/PersonProperty.h"
#include "refs/PostProperty.h"
#include "refs/PowerProperty.h"
#include "support/ModalDriver.h"
#include "ui/Options.h"
#include "widgets/DataGrid.h"
#include "widgets/LookupBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// The widget the user meets when w takes the focus: a tab widget for its tab
// bar, a spin box for its line edit.
QWidget *focusOwner(QWidget *w)
{
    // Climbs while the parent hands its focus to w, so a tab bar is reported as the tab widget
    // around it. The expected lists rely on that: they name PageControl, not Qt's own inner bar. A
    // widget whose parent has no such proxy comes back unchanged.
    while (w->parentWidget() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    return w;
}

// A part of a compound field (a lookup's line edit, a grid's filter row) is
// not a stop of its own.
bool insideField(QWidget *w, QWidget *dialog)
{
    // Looks at the ancestors below the dialog: one that takes Tab focus itself makes w a part of
    // it. A tab widget takes Tab focus too, but its pages hold separate fields, so it is left out;
    // otherwise no field on a page would count as a stop.
    for (QWidget *p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
        if ((p->focusPolicy() & Qt::TabFocus) && !qobject_cast<QTabWidget *>(p))
            return true;
    return false;
}

// The stops Tab visits, in order, from the first one round to it again.
QStringList tabChain(QWidget *dialog, QWidget *first)
{
    // Qt links the widgets of a window in a ring, so the walk ends when it is back at the first
    // one; the do-while lets that first widget be looked at before the test. Visibility and
    // enabled state are not asked, so fields on pages behind the current one, and buttons that are
    // disabled, are listed too.
    QStringList names;
    QWidget *w = first;
    do {
        QWidget *owner = focusOwner(w);
        // Unnamed widgets are left out, and neighbours with the same owner count as one stop. Only
        // the last name is compared, so a field reached again after another one appears twice and
        // fails the comparison.
        if ((w->focusPolicy() & Qt::TabFocus) && owner != dialog && dialog->isAncestorOf(owner)
            && !insideField(owner, dialog) && !owner->objectName().isEmpty()
            && (names.isEmpty() || names.last() != owner->objectName()))
            names << owner->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    return names;
}

QChar mnemonicOf(const QString &text)
{
    // An ampersand before a letter gives an Alt+letter sequence, and key() drops the Alt part.
    // Lower case makes letters comparable: "Дата &извещения:" gives и. Text without a mnemonic
    // gives a null QChar, which callers test for.
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? QChar() : QChar(key[0].key()).toLower();
}

// The page a widget sits on; widgets outside the pages count on every page.
QString pageOf(QWidget *w)
{
    // QTabWidget keeps its pages in a stacked widget, so the page is the ancestor whose parent is
    // that stack and whose grandparent is the tab widget. The empty result means "on every page",
    // so each page needs an object name of its own for the letter check to tell them apart.
    for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget())
        if (qobject_cast<QStackedWidget *>(p->parentWidget()) && qobject_cast<QTabWidget *>(p->parentWidget()->parentWidget()))
            return p->objectName();
    return QString();
}

} // namespace

// Each test picks a dialog by its key, lets open() prepare the data behind it and show it, and
// reaches its widgets through w(). The two form-wide tests run over the same table of dialogs; the
// others drive single keys.
class TestDialogKeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ActModulesFixture> F;
    // TFormPerson and TFormPower are given references to these two, so they must outlive Form.
    // Being declared before it, they are destroyed after it, the same order cleanup() keeps by
    // hand.
    std::unique_ptr<TDMPerson> FPersonDm;
    std::unique_ptr<TDMPower> FPowerDm;
    std::unique_ptr<QDialog> Form;
    // The key of the site opened by openSite(), kept so that cleaningGridKeys() can query that
    // site's rows. The other dialogs leave it at 0.
    int FCut = 0;

    // Searches the dialog that is open now, so open() has to come first.
    template <typename T> T *w(const char *name) { return child<T>(Form.get(), name); }

    void openAct()
    {
        // The act is inserted before its form is built, and the form is then given the same site
        // key. The typed pointer is kept beside Form because SetValue() cannot be called through a
        // QDialog.
        const int cut = F->site();
        F->reload();
        DMAct->OpenAct();
        DMAct->InsertAct(cut);
        auto *form = new TFormAct;
        Form.reset(form);
        form->SetValue(cut);
    }

    void openSite()
    {
        FCut = F->site();
        F->reload();
        DMCut->OpenCut();
        // EditCut() takes no key, so the list must stand on the wanted site before the edit
        // starts.
        QVERIFY(DBModule->Cuts->locate(QStringLiteral("ID_CUT"), FCut));
        DMCut->EditCut();
        Form = std::make_unique<TFormCut>();
    }

    // Turns a key of the dialogs() table into a shown dialog, with whatever data it needs opened
    // first. A new dialog needs a branch here as well as a row there.
    void open(const QString &dialog)
    {
        if (dialog == "act") {
            openAct();
        } else if (dialog == "violation") {
            openAct();
            // Only the act opened in DMAct is wanted here, not its form. The reset comes first
            // because the assignment below builds the new dialog before it drops the old one, and
            // both would exist for a moment.
            Form.reset();
            Form = std::make_unique<TFormActViolationProperty>();
        } else if (dialog == "site") {
            openSite();
        } else if (dialog == "cleaning") {
            openSite();
            // The site stays in edit while its own form goes, as with the violation above.
            Form.reset();
            Form = std::make_unique<TFormCleaning>(DMCut->CleaningTypes);
        } else if (dialog == "forest user") {
            Form = std::make_unique<TFormUser>();
        } else if (dialog == "staff" || dialog == "representative") {
            FPersonDm = std::make_unique<TDMPerson>();
            // One form class serves both keys and the flag tells them apart, which is why both
            // have the same expected Tab order. Open() is called once the form exists, and the
            // power dialog below does the same.
            Form = std::make_unique<TFormPerson>(*FPersonDm, dialog == "representative");
            FPersonDm->Open();
        } else if (dialog == "post") {
            Form = std::make_unique<TFormPost>();
        } else if (dialog == "power") {
            FPowerDm = std::make_unique<TDMPower>();
            Form = std::make_unique<TFormPower>(*FPowerDm);
            FPowerDm->Open();
        } else if (dialog == "settings") {
            auto *form = new TFormOptions;
            Form.reset(form);
            form->AddBackupPage(F->globals.dir.path());
        }
        // A key that no branch knows leaves Form null, as cleanup() empties it after each test;
        // the message then names the key.
        QVERIFY2(Form, qPrintable(dialog));
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }

    // Called from two _data slots: Qt Test adds columns and rows to the table of whichever test is
    // being prepared. It stays out of the private slots, or it would be run as a test itself. The
    // Alt letter test reads only the first column.
    void dialogs()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("order");
        // The first name is also where the walk begins, so the order goes on through all pages and
        // the buttons below them. PageControl closes the list because the ring reaches the tab bar
        // only just before it returns to the first field.
        QTest::newRow("act") << "act"
                             << QStringList{"ActDate", "InspectionTypeBox", "CutSelectBtn",
                                            // the commission, then the forest user's side
                                            "ChairManBox", "AddPersonBtn", "EditPersonBtn", "DeletePersonBtn",
                                            "Person2Box", "Person3Box", "OtherBoxAlt", "ClearOtherBtn", "DirectorBox",
                                            "UserPersonBox", "PowerBox", "NotificationDateEdit", "NotificationTypeBox",
                                            // down the column of the certificate, then down the one not hauled
                                            "VolumeBigCutEdit", "VolumeMedCutEdit", "VolumeSmlCutEdit",
                                            "VolumeFirewoodCutEdit", "VolumeBushCutEdit", "VolumeBigNotFEdit",
                                            "VolumeMedNotFEdit", "VolumeSmlNotFEdit", "VolumeFirewoodNotFEdit",
                                            "VolumeBushNotFEdit", "AreaCut", "AreaUnderCutEdit", "AmountUnderCutEdit",
                                            "TreesCutEdit", "ViolationsGrid", "AddBtn", "EditBtn", "DeleteBtn",
                                            "FRConditionBox", "FRPlacementBox", "FRReliabilityBox", "FRMeasuresBox",
                                            "UnderGrowthEdit", "CQDensityEdit", "CQCleaningBox", "CQStateBox",
                                            "CQOfferBox", "CutQualityEdit", "UserClaimEdit", "OtherClaimEdit",
                                            "AnnexesEdit", "DecigionEdit", "HistoryBtn", "OkBtn", "CancelBtn",
                                            "PageControl"};
        QTest::newRow("violation") << "violation"
                                   << QStringList{"ViolationsList", "NoticeEdit", "VolumeEdit", "UnitsBox", "HistoryBtn", "OkBtn",
                                                  "CancelBtn"};
        QTest::newRow("site") << "site"
                              << QStringList{"PermitNumberEdit", "PermitDateEdit", "YearEdit", "UserBox",
                                             "UserAddBtn", "UserEditBtn", "UserDeleteBtn", "CutKindBox", "CutTypeBox",
                                             "AccountingBox", "InspectedBox", "RegionBox", "DistrictEdit",
                                             "ForestryBox", "SubForestryBox", "CompartmentEdit", "StandEdit", "CutEdit",
                                             "AreaBox", "VolumeBigEdit", "VolumeMedEdit", "VolumeSMLEdit",
                                             "VolumeFireWoodEdit", "VolumeBushEdit", "ForwardedBox", "ClosedBox",
                                             "AreaUnderEdit", "AreaCheckBox", "AmountEdit", "AmountCheckBox",
                                             "TreesEdit", "HarvestingDateBox", "ForwardingDefinedBox",
                                             "ForwardingDateBox", "ClearBox", "ClearGrid", "AddBtn", "EditBtn",
                                             "DeleteBtn", "HistoryBtn", "OkBtn", "CancelBtn", "PageControl"};
        QTest::newRow("cleaning") << "cleaning"
                                  << QStringList{"CleaningBox", "Option0", "Option1", "Option2", "OkBtn", "CancelBtn"};
        QTest::newRow("forest user") << "forest user" << QStringList{"UserNameEdit", "HistoryBtn", "OkBtn", "CancelBtn"};
        // Names are compared with their case: this form, like the post and settings ones, has
        // OKBtn where the others have OkBtn.
        QTest::newRow("staff") << "staff"
                               << QStringList{"FamilyNameEdit", "NameEdit", "PatroNameEdit", "PostList", "ItemsList",
                                              "HistoryBtn", "OKBtn", "CancelBtn"};
        QTest::newRow("representative") << "representative"
                                        << QStringList{"FamilyNameEdit", "NameEdit", "PatroNameEdit", "PostList",
                                                       "ItemsList", "HistoryBtn", "OKBtn", "CancelBtn"};
        QTest::newRow("post") << "post" << QStringList{"PostEdit", "HistoryBtn", "OKBtn", "CancelBtn"};
        QTest::newRow("power") << "power"
                               << QStringList{"UserPersonBox", "NumberEdit", "DateBox", "DateEndBox", "HistoryBtn", "OkBtn",
                                              "CancelBtn"};
        QTest::newRow("settings") << "settings"
                                  << QStringList{"RegionBox", "DistrictBox", "PlhoBox", "ForestryBox",
                                                 "SubFOrestryBox", "BackupEnabledBox", "BackupFolderEdit",
                                                 "BackupBrowseBtn", "OKBtn", "CancelBtn", "HelpBtn",
                                                 "PageControl"};
    }

private Q_SLOTS:
    void init() { F = std::make_unique<ActModulesFixture>(); }

    // Qt Test calls this after every data row, failed ones included, so it copes with whatever was
    // left open. The order matters: the dialog goes before the data modules it refers to, and the
    // fixture goes last.
    void cleanup()
    {
        Form.reset();
        FPersonDm.reset();
        FPowerDm.reset();
        if (DMAct) {
            // Several tests end with the act still being edited; cancelling drops that edit before
            // the lists are closed. The site below is treated alike.
            DMAct->CancelAct();
            DMAct->CloseAct();
        }
        if (DMCut) {
            DMCut->CancelCut();
            DMCut->CloseCut();
        }
        F.reset();
    }

    void tabFollowsTheForm_data() { dialogs(); }
    void tabFollowsTheForm()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, order);
        open(dialog);
        // Starting from the expected first field makes the comparison independent of where Qt's
        // ring begins. It checks the order round the ring, not which field has the focus when the
        // dialog opens.
        QWidget *first = w<QWidget>(order.first().toLatin1().constData());
        QCOMPARE(tabChain(Form.get(), first), order);
    }

    void everyFieldHasAnAltLetterOfItsPage_data() { dialogs(); }
    // Two widgets may share a letter only if they sit on different pages, since just one page is
    // seen at a time. A letter outside the pages must differ from all others in the dialog.
    void everyFieldHasAnAltLetterOfItsPage()
    {
        QFETCH(QString, dialog);
        open(dialog);
        QMap<QString, QMap<QChar, QString>> letters; // page → letter → widget
        // Checks one letter against those taken so far, then records it. A failed QVERIFY2 returns
        // from this lambda only, so the letter is not recorded and the loops go on to the next
        // widget.
        auto take = [&](QWidget *widget, const QString &text) {
            const QChar letter = mnemonicOf(text);
            QVERIFY2(!letter.isNull(), qPrintable(widget->objectName() + ": " + text));
            const QString page = pageOf(widget);
            // All pages are gone through, not just the widget's own. If и is taken on one page, a
            // second page may use it again, but a button below the pages may not, because its page
            // is empty and matches every entry.
            for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
                // a letter outside the pages is taken on every page
                if (page.isEmpty() || it.key().isEmpty() || it.key() == page)
                    QVERIFY2(!it.value().contains(letter),
                             qPrintable(QStringLiteral("%1 and %2 share %3")
                                            .arg(widget->objectName(), it.value().value(letter), letter)));
            }
            letters[page].insert(letter, widget->objectName());
        };
        int labels = 0;
        for (QLabel *label : Form->findChildren<QLabel *>()) {
            // Field captions are known by the ending of their object name, and other labels are
            // passed over. A label laid over a grid has the viewport as its parent, so the view is
            // its grandparent.
            if (!label->objectName().endsWith(QLatin1String("Label")) || label->text().isEmpty()
                || qobject_cast<QAbstractItemView *>(label->parentWidget()->parentWidget())) // a grid's own
                continue;
            // QLabel makes a shortcut of its ampersand only when it has a buddy, so a caption
            // without one would show a letter that does nothing.
            QVERIFY2(label->buddy(), qPrintable(label->objectName()));
            ++labels;
            // a figure the program works out has a label but takes no keys
            if (label->buddy()->focusPolicy() & Qt::TabFocus)
                take(label, label->text());
        }
        // Without this count a dialog whose labels are named in another way would pass with
        // nothing checked.
        QVERIFY(labels > 0);
        for (QGroupBox *group : Form->findChildren<QGroupBox *>())
            if (!group->title().isEmpty())
                take(group, group->title());
        for (QCheckBox *box : Form->findChildren<QCheckBox *>())
            take(box, box->text());
        // A button may go without a letter, but one it has must not clash. Titled groups and check
        // boxes above are held to the stricter rule: a missing letter fails them.
        for (QPushButton *button : Form->findChildren<QPushButton *>())
            if (!mnemonicOf(button->text()).isNull())
                take(button, button->text());
    }

    void anAltLetterTakesTheFocusToItsField()
    {
        open(QStringLiteral("act"));
        Form->activateWindow();
        // Shortcuts fire and focusWidget() answers only for the active window, so being exposed is
        // not enough here.
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        // A label on a hidden page does not react to its letter, so the page with the notification
        // date has to be in front.
        w<QTabWidget>("PageControl")->setCurrentIndex(1);
        auto *label = w<QLabel>("NotificationDateEditLabel");
        // Pins the letter the key below is made from; if the caption changes, the test fails here
        // and not at the focus.
        QCOMPARE(label->text(), QStringLiteral("Дата &извещения:"));
        // as a Russian layout sends it; QTest::keyClick takes Latin-1 keys only
        QTest::sendKeyEvent(QTest::Click, w<QWidget>("ChairManBox"), Qt::Key(QChar(u'И').unicode()),
                            QStringLiteral("и"), Qt::AltModifier);
        // The focus may rest on an inner part of a field, which focusOwner() lifts to the field.
        // With no focus at all the empty string fails the comparison instead of a null pointer
        // being followed.
        QCOMPARE(QApplication::focusWidget() ? focusOwner(QApplication::focusWidget())->objectName() : QString(),
                 QStringLiteral("NotificationDateEdit"));
    }

    // ---- The grids inside the dialogs ------------------------------------------

    void violationsGridKeys()
    {
        open(QStringLiteral("act"));
        const int actID = DMAct->ActID();
        auto *grid = w<DataGrid>("ViolationsGrid");
        // Counts in the database and not in the grid, so a key passes only when its change has
        // been stored.
        auto stored = [&] {
            return F->count("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}});
        };
        {
            // The driver must exist before the key is sent, because the key opens a modal dialog
            // that returns only when the driver has closed it. The block ends its life, so the
            // next one starts with its own action and an empty list of titles.
            ModalDriver driver([](QDialog *d) { child<QPushButton>(d, "OkBtn")->click(); });
            QTest::keyClick(grid, Qt::Key_Insert);
            QCOMPARE(driver.titles(), QStringList{"Нарушение"});
        }
        QCOMPARE(stored(), 1);
        {
            ModalDriver driver([](QDialog *d) {
                child<QPlainTextEdit>(d, "NoticeEdit")->setPlainText("у дороги");
                child<QPushButton>(d, "OkBtn")->click();
            });
            grid->setFocus();
            // Return edits the current row, so the row just inserted is chosen first.
            grid->setCurrentIndex(grid->model()->index(0, 0));
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(driver.titles(), QStringList{"Нарушение"});
        }
        QCOMPARE(F->stored("SELECT NOTICE FROM VIOLATIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}).toString(),
                 QStringLiteral("у дороги"));
        // The same key is tried with both answers: No leaves the one row, Yes removes it. Both
        // questions are recorded, hence two equal texts in the list compared below.
        F->messages.answer(MsgButton::No);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(stored(), 1);
        F->messages.answer(MsgButton::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(stored(), 0);
        QCOMPARE(F->messages.texts(), QStringList(2, QStringLiteral("Удалить нарушение из акта?")));
        // nothing left to delete: the disabled button keeps the key quiet too
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(F->messages.texts().size(), 2);
    }

    void cleaningGridKeys()
    {
        open(QStringLiteral("site"));
        const int cut = FCut;
        auto *grid = w<DataGrid>("ClearGrid");
        auto stored = [&] {
            return F->count("SELECT COUNT(*) FROM CLEANING WHERE ID_CUT = :ID", {{"ID", cut}});
        };
        // The site may already have cleaning rows, so the insert is checked as one more than this.
        const int before = stored();
        // Makes the driver's action for one list row and one option button: choose(1, 1) picks the
        // second method and clicks Option1. The inner lambda copies both numbers because it runs
        // after choose() has returned.
        auto choose = [](int row, int operation) {
            return [row, operation](QDialog *d) {
                auto *list = child<QListView>(d, "CleaningBox");
                list->setCurrentIndex(list->model()->index(row, 0));
                child<QAbstractButton>(d, QByteArray("Option" + QByteArray::number(operation)).constData())->click();
                child<QPushButton>(d, "OkBtn")->click();
            };
        };
        {
            ModalDriver driver(choose(0, 0));
            QTest::keyClick(grid, Qt::Key_Insert);
            QCOMPARE(driver.titles(), QStringList{"Способ очистки лесосеки"});
        }
        QCOMPARE(stored(), before + 1);
        {
            ModalDriver driver(choose(1, 1));
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            // The keypad's Enter this time; the violations grid is tested with Return, so both
            // keys are covered between them.
            QTest::keyClick(grid, Qt::Key_Enter);
            QCOMPARE(driver.titles(), QStringList{"Способ очистки лесосеки"});
        }
        // The row was inserted with option 0 and edited to option 1, so reading 1 shows that the
        // edit was stored.
        QCOMPARE(F->stored("SELECT OPERATION FROM CLEANING WHERE ID_CUT = :ID", {{"ID", cut}}).toInt(), 1);
        // The count is read once, before the first key, so there is one press per row; each delete
        // has to leave a current row for the next press.
        for (int i = stored(); i > 0; --i)
            QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(stored(), 0);
    }
};

// Makes the QApplication that widgets need and runs the slots. The .moc include belongs with it,
// since the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
