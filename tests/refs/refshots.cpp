// Not a test: opens every reference dialog through the main window on a copy
// of the sample database and saves a picture of each (and of its open
// drop-downs) into the folder given, for a person to look at.
#include "support/ModalDriver.h"
#include "db/DBMain.h"
#include "foundation/FileUtils.h"
#include "support/TestDatabase.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "widgets/LookupBox.h"
#include "widgets/MessageBoxSink.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

QString g_dir;

// The whole screen, so that an open drop-down shows with its dialog.
void saveScreen(const QString &name)
{
    // qWait keeps the event loop running, so the popup gets painted before the screen is grabbed.
    QTest::qWait(200);
    QApplication::primaryScreen()->grabWindow(0).save(QDir(g_dir).filePath(name + QStringLiteral(".png")));
}

// Saves name.png, then name-lookup.png for each lookup listed, e.g. userperson-add.png and
// userperson-add-ItemsList.png. The dialog is left through reject(), not OK.
void shoot(TFormMain &form, const char *action, const QString &name, const QStringList &lookups = {})
{
    ModalDriver driver([&](QDialog *d) {
        d->grab().save(QDir(g_dir).filePath(name + QStringLiteral(".png")));
        for (const QString &lookup : lookups) {
            auto *box = d->findChild<LookupBox *>(lookup);
            box->showPopup();
            saveScreen(name + QLatin1Char('-') + lookup);
            box->hidePopup();
        }
        d->reject();
    });
    // trigger() returns only after the driver has closed the dialog, so the driver must exist
    // before this line and its count is final after it.
    form.action(QLatin1String(action))->trigger();
    if (driver.count() != 1)
        qWarning("%s opened %d dialogs", action, driver.count());
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    app.loadTranslations();
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_dir);

    QTemporaryDir dir;
    // The globals point at objects owned by main(), so each is set once its object exists and
    // cleared before that object goes.
    auto paths = std::make_unique<TPathFinder>(dir.path(), dir.path());
    SystemPath = paths.get();
    TestDatabase db(true);
    auto module = std::make_unique<TDBModule>(db.path());
    DBModule = module.get();
    {
        TFormMain form;
        FormMain = &form;
        form.ShowOnScreen();
        (void)QTest::qWaitForWindowExposed(&form);

        // EditProperty works on the current view, so each such shot must follow the insert command
        // that switched to that view.
        shoot(form, "InsertUser", QStringLiteral("user-add"));
        shoot(form, "EditProperty", QStringLiteral("user-edit"));
        shoot(form, "InsertUserPerson", QStringLiteral("userperson-add"), {QStringLiteral("ItemsList")});
        shoot(form, "EditProperty", QStringLiteral("userperson-edit"));
        shoot(form, "InsertPerson", QStringLiteral("person-add"), {QStringLiteral("PostList"), QStringLiteral("ItemsList")});
        shoot(form, "EditProperty", QStringLiteral("person-edit"));
        shoot(form, "InsertPost", QStringLiteral("post-add"));
        shoot(form, "InsertPower", QStringLiteral("power-add"), {QStringLiteral("UserPersonBox")});
        shoot(form, "EditProperty", QStringLiteral("power-edit"));
        // The checks' message over the power dialog, all three rules failing.
        {
            MessageBoxSink boxes;
            IMessageSink *previous = SetMessageSink(&boxes);
            // This driver meets two dialogs in turn: first the power dialog, told by its object
            // name, then the message that its OK button raises.
            ModalDriver driver([&](QDialog *d) {
                if (d->objectName() != QLatin1String("TFormPower")) {
                    QTimer::singleShot(300, d, [d] {
                        saveScreen(QStringLiteral("power-checks"));
                        d->reject();
                    });
                    return;
                }
                d->findChild<LookupBox *>(QStringLiteral("UserPersonBox"))->clearValue();
                d->findChild<QLineEdit *>(QStringLiteral("NumberEdit"))->clear();
                auto *end = d->findChild<QDateEdit *>(QStringLiteral("DateEndBox"));
                end->setDate(end->date().addYears(-2));
                // The click blocks until the message is closed. It is put off so that the driver's
                // timeout handler returns first: a Qt timer does not fire again while its own
                // handler is still running, and the message would never be noticed.
                QTimer::singleShot(0, d, [d] {
                    d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
                    // Runs once the message is gone. The failed checks leave the power dialog
                    // open, and trigger() below would not return without this.
                    d->reject();
                });
            });
            form.action(QStringLiteral("InsertPower"))->trigger();
            // The sink is a local of this block, so the previous one goes back before it is
            // destroyed.
            SetMessageSink(previous);
        }
        form.SelectView(PostsID);
        DBModule->Posts->locate(QStringLiteral("ID_POST"), 18);
        QTest::qWait(100);
        form.grab().save(QDir(g_dir).filePath(QStringLiteral("posts-view.png")));
        FormMain = nullptr;
    }
    // The form is already destroyed here, so it had the module for its whole life.
    DBModule = nullptr;
    module.reset();
    SystemPath = nullptr;
    return 0;
}
