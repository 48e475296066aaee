// glademark-manualshots FOLDER : takes the pictures of the user's manual.
// Not part of the program. It starts the main window on a fresh demo register
// and works it as a user would: the menu's commands open the dialogs, every
// page of a dialog is pictured, the dialogs are closed without saving. It
// knows the dialogs only as modal windows with pages, so pictures of dialogs
// that change or appear later come out on the next run. Run under a display
// (help/screenshots uses xvfb-run).
#include "acts/DBAct.h"
#include "cuts/DBCut.h"
#include "db/DBMain.h"
#include "db/DatabaseCreator.h"
#include "foundation/FileUtils.h"
#include "foundation/Messages.h"
#include "ui/AppIcon.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxSink.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QString Folder;
QStringList Taken;
QStringList Missing;

void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(QWidget *w, const QString &name)
{
    pause(250);
    if (w->grab().save(QDir(Folder).filePath(name + QStringLiteral(".png"))))
        Taken << name;
    else
        Missing << name;
}

// Runs trigger; when it opens a modal window above the one active now, runs
// onDialog on it (inside that window's event loop). False when none opened.
bool drive(const std::function<void()> &trigger, const std::function<void(QWidget *)> &onDialog)
{
    QWidget *below = QApplication::activeModalWidget();
    bool seen = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == below || !w->isVisible())
            return;
        poll.stop();
        seen = true;
        pause(200);
        onDialog(w);
    });
    poll.start();
    trigger();
    poll.stop();
    return seen;
}

QAbstractButton *buttonByText(QWidget *w, const QString &text)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->text().remove(QLatin1Char('&')) == text && b->isVisible())
            return b;
    return nullptr;
}

// Answers a message box: Yes when it asks, otherwise its OK.
void answer(QWidget *w)
{
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        QAbstractButton *b = box->button(QMessageBox::Yes);
        if (!b)
            b = box->button(QMessageBox::Ok);
        if (b) {
            b->click();
            return;
        }
    }
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
}

// Closes a dialog without saving; a question about losing input is answered Yes.
void cancel(QWidget *w)
{
    auto *dialog = qobject_cast<QDialog *>(w);
    if (!dialog)
        return;
    drive([dialog] { dialog->reject(); }, answer);
}

// A picture of each page of a dialog: NAME-1.png, NAME-2.png, ...
void savePages(QWidget *w, const QString &name)
{
    QTabWidget *pages = w->findChild<QTabWidget *>();
    if (!pages) {
        save(w, name);
        return;
    }
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        save(w, QStringLiteral("%1-%2").arg(name).arg(i + 1));
    }
    pages->setCurrentIndex(0);
}

void expect(bool opened, const QString &what)
{
    if (!opened)
        Missing << what;
}

void actShots(TFormMain &form)
{
    form.SelectView(0);
    // An existing act, page by page, with a violation's own dialog.
    expect(drive([&] { form.action(QStringLiteral("EditProperty"))->trigger(); },
                 [](QWidget *act) {
                     savePages(act, QStringLiteral("act"));
                     auto *pages = act->findChild<QTabWidget *>();
                     if (pages && pages->count() > 3)
                         pages->setCurrentIndex(3);
                     if (QAbstractButton *add = buttonByText(act, QStringLiteral("Добавить ...")))
                         expect(drive([add] { add->click(); },
                                      [](QWidget *v) {
                                          save(v, QStringLiteral("violation"));
                                          cancel(v);
                                      }),
                                QStringLiteral("violation"));
                     cancel(act);
                 }),
           QStringLiteral("act"));
}

// A new act: the felling-site chooser, then OK on the empty act shows the checks.
void newActShots(TFormMain &form)
{
    bool actSeen = false;
    QPointer<QTimer> poll;
    auto onAct = [&actSeen](QWidget *act) {
        actSeen = true;
        save(act, QStringLiteral("act-new"));
        if (QAbstractButton *ok = buttonByText(act, QStringLiteral("OK")))
            expect(drive([ok] { ok->click(); },
                         [](QWidget *box) {
                             save(box, QStringLiteral("act-checks"));
                             answer(box);
                         }),
                   QStringLiteral("act-checks"));
        save(act, QStringLiteral("act-checks-page"));
        cancel(act);
    };
    const bool chooserSeen = drive([&] { form.action(QStringLiteral("InsertAct"))->trigger(); },
                                   [&](QWidget *chooser) {
                                       save(chooser, QStringLiteral("cut-select"));
                                       QAbstractButton *ok = buttonByText(chooser, QStringLiteral("OK"));
                                       if (!ok || !ok->isEnabled()) {
                                           cancel(chooser);
                                           return;
                                       }
                                       // The act dialog opens only once the chooser's own loop has
                                       // ended, from the same command: watch for it from outside.
                                       poll = new QTimer(qApp);
                                       poll->setInterval(50);
                                       QObject::connect(poll, &QTimer::timeout, [&, chooser] {
                                           QWidget *w = QApplication::activeModalWidget();
                                           if (!w || w == chooser || !w->isVisible())
                                               return;
                                           poll->stop();
                                           pause(200);
                                           onAct(w);
                                       });
                                       poll->start();
                                       ok->click();
                                   });
    delete poll;
    expect(chooserSeen, QStringLiteral("cut-select"));
    expect(actSeen, QStringLiteral("act-new"));
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    app.loadTranslations();
    app.setWindowIcon(ProgramIcon());
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: glademark-manualshots FOLDER\n";
        return 2;
    }
    Folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(Folder);

    QTemporaryDir data;
    DatabaseCreator::create(data.filePath(DB_PATH + DB_FILE_NAME), true);
    MessageBoxSink messageBoxes;
    SetMessageSink(&messageBoxes);
    auto paths = std::make_unique<TPathFinder>(data.path(), TPathFinder::ExeDir());
    SystemPath = paths.get();
    {
        auto db = std::make_unique<TDBModule>(SystemPath->DataBase());
        DBModule = db.get();
        auto dmAct = std::make_unique<TDMAct>();
        DMAct = dmAct.get();
        auto dmCut = std::make_unique<TDMCut>();
        DMCut = dmCut.get();
        {
            TFormMain form;
            FormMain = &form;
            form.ShowOnScreen();
            pause(500);

            static const char *views[] = {"main-acts", "main-cuts", "main-users", "main-userpersons",
                                          "main-persons", "main-posts", "main-powers"};
            for (int view = 0; view < 7; ++view) {
                form.SelectView(view);
                save(&form, QString::fromLatin1(views[view]));
            }

            // The felling-site dialog of an existing site, page by page.
            form.SelectView(1);
            expect(drive([&] { form.action(QStringLiteral("EditProperty"))->trigger(); },
                         [](QWidget *cut) {
                             savePages(cut, QStringLiteral("cut"));
                             cancel(cut);
                         }),
                   QStringLiteral("cut"));

            actShots(form);
            newActShots(form);

            form.SelectView(0);
            expect(drive([&] { form.action(QStringLiteral("FilePrint"))->trigger(); },
                         [](QWidget *preview) {
                             preview->resize(1000, 720);
                             save(preview, QStringLiteral("print-preview"));
                             cancel(preview);
                         }),
                   QStringLiteral("print-preview"));

            struct Ref {
                int view;
                const char *name;
            };
            for (const Ref &ref : {Ref{3, "userperson"}, Ref{4, "person"}, Ref{5, "post"}, Ref{6, "power"}}) {
                form.SelectView(ref.view);
                const QString name = QString::fromLatin1(ref.name);
                expect(drive([&] { form.action(QStringLiteral("InsertCreate"))->trigger(); },
                             [&](QWidget *w) {
                                 save(w, name);
                                 cancel(w);
                             }),
                       name);
            }

            expect(drive([&] { form.action(QStringLiteral("ToolsOptions"))->trigger(); },
                         [](QWidget *w) {
                             save(w, QStringLiteral("options"));
                             cancel(w);
                         }),
                   QStringLiteral("options"));
            expect(drive([&] { form.action(QStringLiteral("HelpAbout"))->trigger(); },
                         [](QWidget *w) {
                             save(w, QStringLiteral("about"));
                             cancel(w);
                         }),
                   QStringLiteral("about"));
            FormMain = nullptr;
        }
        DMCut = nullptr;
        DMAct = nullptr;
        DBModule = nullptr;
    }
    SystemPath = nullptr;
    SetMessageSink(nullptr);

    out << "taken: " << Taken.join(QLatin1Char(' ')) << '\n';
    if (!Missing.isEmpty())
        out << "not taken (no such window yet?): " << Missing.join(QLatin1Char(' ')) << '\n';
    return 0;
}
