#include "ui/Application.h"

#include "foundation/Errors.h"
#include "foundation/Messages.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowMessage(ErrorText(e), QStringLiteral("Ошибка"), MsgKind::Error);
    } catch (...) {
        ShowMessage(QStringLiteral("Неизвестная ошибка."), QStringLiteral("Ошибка"), MsgKind::Error);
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
