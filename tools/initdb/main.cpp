// glademark-initdb PATH [--demo]
// glademark-initdb --postgres "host=… dbname=…" [--demo]
// glademark-initdb --copy FROM.db --postgres "host=… dbname=…"
// glademark-initdb --copy "postgres:host=… dbname=…" --to FILE.db
// Makes the register of a new installation (schema and reference rows, with
// --demo a small sample register) in a file or on a server database, or
// copies a whole register between the two. Refuses a file that already
// exists and a server database that already holds rows. The server's password
// comes from libpq's password file (~/.pgpass or PGPASSFILE), never from here.

#include "db/DatabaseCreator.h"
#include "db/Engine.h"
#include "db/RegisterCopy.h"
#include "foundation/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

namespace {

QString serverLocation(const QString &words)
{
    return IsServerLocation(words) ? words : ServerPrefix + words;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString path;
    QString server;
    QString copyFrom;
    QString copyTo;
    bool demo = false;
    bool usage = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--demo"))
            demo = true;
        else if (arg == QLatin1String("--postgres") && hasValue)
            server = serverLocation(args[++i]);
        else if (arg == QLatin1String("--copy") && hasValue)
            copyFrom = args[++i];
        else if (arg == QLatin1String("--to") && hasValue)
            copyTo = args[++i];
        else if (arg.startsWith(QLatin1Char('-')) || !path.isEmpty())
            usage = true;
        else
            path = arg;
    }
    const bool copying = !copyFrom.isEmpty();
    if (copying && !server.isEmpty() && copyTo.isEmpty() && path.isEmpty() && !demo)
        copyTo = server;
    else if (copying && IsServerLocation(copyFrom) && !copyTo.isEmpty() && server.isEmpty() && path.isEmpty() && !demo)
        ;
    else if (copying || !copyTo.isEmpty())
        usage = true;
    else if (path.isEmpty() == server.isEmpty())
        usage = true;
    if (usage) {
        err << "Использование:\n"
               "  glademark-initdb ПУТЬ [--demo]\n"
               "  glademark-initdb --postgres \"host=… dbname=… user=…\" [--demo]\n"
               "  glademark-initdb --copy ФАЙЛ.db --postgres \"host=… dbname=…\"\n"
               "  glademark-initdb --copy \"postgres:host=… dbname=…\" --to ФАЙЛ.db\n"
               "Создает базу данных с таблицами и справочниками (с --demo добавляет учебные данные) "
               "в файле или на сервере PostgreSQL, или копирует всю базу между ними. "
               "Пароль сервера берется из файла паролей libpq (~/.pgpass или PGPASSFILE).\n";
        return 2;
    }

    try {
        if (copying) {
            const RegisterCopy::Report report = RegisterCopy::copy(copyFrom, copyTo);
            out << QStringLiteral("База данных скопирована: таблиц %1, строк %2; число строк и контрольные суммы "
                                  "всех таблиц совпадают.")
                       .arg(report.tables.size())
                       .arg(report.rows)
                << '\n';
            return 0;
        }
        if (!server.isEmpty()) {
            DatabaseCreator::createOnServer(server, demo);
            out << QStringLiteral("База данных создана на сервере.") << '\n';
            return 0;
        }
        DatabaseCreator::create(path, demo);
    } catch (const AppError &e) {
        err << e.message() << '\n';
        return 1;
    }
    out << QStringLiteral("База данных создана: %1").arg(QDir::toNativeSeparators(path)) << '\n';
    return 0;
}
