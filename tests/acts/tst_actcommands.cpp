// The main window's act commands: deleting with its question and refusal,
// silence on an empty acts view, and "Вставка" → "Акт освидетельствования"
// through the felling-site chooser into the act dialog.
#include "ActModulesFixture.h"

#include "cuts/CutSelect.h"
#include "support/ModalDriver.h"
#include "ui/Main.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

// Each slot gets its own fixture and main window from init(). Tests prepare rows through the
// fixture, reload, pick a view, queue the answers to coming questions, then fire a named action.
// What happened is read from the recorded messages, the database and the DBModule lists.
class TestActCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ActModulesFixture> F;
    std::unique_ptr<TFormMain> Window;

    // QVERIFY2 returns from this helper alone, so after an unknown action name the calling test is
    // marked failed but still runs on to its next line.
    void trigger(const char *name)
    {
        QAction *a = Window->action(QLatin1String(name));
        QVERIFY2(a, name);
        a->trigger();
    }

private Q_SLOTS:
    void init()
    {
        // The fixture is built before the window and outlives it: cleanup() resets them in the
        // reverse order.
        F = std::make_unique<ActModulesFixture>();
        Window = std::make_unique<TFormMain>();
    }

    void cleanup()
    {
        Window.reset();
        F.reset();
    }

    void deleteActAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Yes") << int(MsgButton::Yes) << true;
        QTest::newRow("No") << int(MsgButton::No) << false;
        QTest::newRow("Cancel") << int(MsgButton::Cancel) << false;
    }

    void deleteActAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const int cut = F->site();
        const int actID = F->act(cut);
        // The act gets a violation, so the Yes row also shows that an act with dependent records
        // can be deleted.
        F->violation(actID, 6);
        F->reload();
        Window->SelectView(ActsId);
        F->selectAct(actID);
        // The answer is queued before the action fires, because the question is asked while
        // trigger() is still running.
        F->messages.answer(MsgButton(answer));

        trigger("EditDelete");

        QCOMPARE(F->messages.texts(), QStringList{"Удалить акт освидетельствования?"});
        QCOMPARE(F->messages.titles(), QStringList{"Подтверждение"});
        QCOMPARE(F->messages.messages().first().defaultButton, MsgButton::Cancel);
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}}), deleted ? 0 : 1);
        QCOMPARE(DBModule->MainInspections->rowOfKey(actID) < 0, deleted);
        // The site is drawn as not inspected once its last act is gone.
        const int row = DBModule->Cuts->rowOfKey(cut);
        QCOMPARE(DBModule->Cuts->value(row, DBModule->Cuts->fieldIndex("INSPECTED")).toBool(), !deleted);
    }

    void anActThatCannotBeDeletedIsReported()
    {
        const int actID = F->act(F->site());
        F->reload();
        Window->SelectView(ActsId);
        F->selectAct(actID);
        // The act is removed behind the program's back, and only Acts is refreshed afterwards, not
        // MainInspections. The question is therefore still asked, and the refusal follows the Yes.
        F->db().exec("DELETE FROM INSPECTIONS WHERE ID_INSPECTION = :ID", {{"ID", actID}});
        DBModule->Acts->refresh();
        F->messages.answer(MsgButton::Yes);

        trigger("EditDelete");

        QCOMPARE(F->messages.texts(),
                 (QStringList{"Удалить акт освидетельствования?", "Нельзя удалить акт освидетельствования."}));
        QCOMPARE(F->messages.titles().last(), QStringLiteral("Предупреждение"));
        QCOMPARE(F->messages.messages().last().kind, MsgKind::Warning);
    }

    void anEmptyActsViewDoesNothing()
    {
        F->db().exec("DELETE FROM VIOLATIONS");
        F->db().exec("DELETE FROM INSPECTIONS");
        F->reload();
        Window->SelectView(ActsId);
        // Should a dialog open after all, the driver rejects it instead of leaving the test
        // blocked, and the count gives it away.
        ModalDriver driver([](QDialog *d) { d->reject(); });
        trigger("EditDelete");
        trigger("EditProperty");
        QCOMPARE(driver.count(), 0);
        QVERIFY(F->messages.messages().isEmpty());
    }

    void insertActGoesThroughTheChooser()
    {
        const int cut = F->site();
        F->reload();
        Window->SelectView(CutsId);
        const int before = F->count("SELECT COUNT(*) FROM INSPECTIONS");
        F->messages.answer(MsgButton::Yes); // the close question of the new act
        // No real site has been seen yet; the value stays -1 if the act dialog never opens, and
        // the comparison below then fails.
        int shownCut = -1;
        ModalDriver driver([&](QDialog *d) {
            // One handler serves both dialogs in turn: the chooser is confirmed on the wanted
            // site, and whatever comes next is taken as the act dialog and cancelled.
            if (auto *chooser = qobject_cast<TFormCutSelect *>(d)) {
                QVERIFY(chooser->CutsList()->locate("ID_CUT", cut));
                child<QPushButton>(d, "OkBtn")->click();
                return;
            }
            shownCut = DMAct->CutID();
            child<QPushButton>(d, "CancelBtn")->click();
        });

        trigger("InsertAct");

        QCOMPARE(Window->CurrentView(), int(ActsId));
        QCOMPARE(driver.titles(), (QStringList{"Выбор лесосеки", "Акт освидетельствования"}));
        QCOMPARE(shownCut, cut);
        QCOMPARE(F->messages.texts(), QStringList{"Закрыть окно без сохранения данных?"});
        // Cancelling leaves the number of acts as it was, although the view has already switched
        // from sites to acts.
        QCOMPARE(F->count("SELECT COUNT(*) FROM INSPECTIONS"), before);
        QVERIFY(!DBModule->Acts->isEditing());
    }
};

QTEST_MAIN(TestActCommands)
#include "tst_actcommands.moc"
