#include "ui/Application.h"

#include "db/SqlError.h"
#include "widgets/Command.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // A write that waits on a file another program holds shows the wait cursor
    // until the window's loop runs again (the message that follows, at the latest).
    SetDatabaseWaitHook([] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, [] { QApplication::restoreOverrideCursor(); });
    });
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowGeneralError(e); // a handler that is not a command's entry let it through
    } catch (...) {
        ShowUnknownError();
    }
    return false;
}

void TApplication::loadTranslations()
{
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        translator->deleteLater();
}
