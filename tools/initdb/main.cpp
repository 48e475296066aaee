// glademark-initdb PATH [--demo]
// Makes the database of a new installation: schema and reference rows, and
// with --demo a small sample register. Refuses a path that already exists.

#include "db/DatabaseCreator.h"
#include "foundation/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString path;
    bool demo = false;
    bool usage = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString &arg : args) {
        if (arg == QLatin1String("--demo"))
            demo = true;
        else if (arg.startsWith(QLatin1Char('-')) || !path.isEmpty())
            usage = true;
        else
            path = arg;
    }
    if (usage || path.isEmpty()) {
        err << "Использование: glademark-initdb ПУТЬ [--demo]\n"
               "Создает файл базы данных с таблицами и справочниками; "
               "с --demo добавляет учебные данные.\n";
        return 2;
    }

    try {
        DatabaseCreator::create(path, demo);
    } catch (const AppError &e) {
        err << e.message() << '\n';
        return 1;
    }
    out << QStringLiteral("База данных создана: %1").arg(QDir::toNativeSeparators(path)) << '\n';
    return 0;
}
