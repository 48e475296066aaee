/*
 * Holds the choice between a register file and a PostgreSQL database, reads and writes it as INI
 * keys and turns it into one location string. Problem() has to be asked before Location():
 * Location() joins the fields unquoted and checks nothing, so a field with a space in it would
 * become extra connection words.
 */
#include "RegisterOptions.h"

#include "db/Engine.h"
#include "foundation/IniFile.h"

#include <QRegularExpression>
#include <QStringList>

const QString TRegisterOptions::Section = QStringLiteral("Database");

namespace {

// A word of libpq's "key=value" list: no spaces, quotes or backslashes, which
// would let a field add words of its own.
bool plainWord(const QString &value)
{
    // An empty value passes; "db host=x" fails on the space.
    static const QRegularExpression plain(QStringLiteral("^[^\\s'\"\\\\=]*$"));
    return plain.match(value).hasMatch();
}

} // namespace

void TRegisterOptions::LoadFromIni(const QString &fileName)
{
    const TIniFile ini(fileName);
    // Any other value, a missing key included, means the file.
    Server = ini.ReadString(Section, QStringLiteral("Engine")).trimmed().compare(QLatin1String("postgres"),
                                                                                 Qt::CaseInsensitive) == 0;
    Host = ini.ReadString(Section, QStringLiteral("Host")).trimmed();
    Port = ini.ReadInteger(Section, QStringLiteral("Port"), 5432);
    Database = ini.ReadString(Section, QStringLiteral("Name")).trimmed();
    User = ini.ReadString(Section, QStringLiteral("User")).trimmed();
    SslMode = ini.ReadString(Section, QStringLiteral("SslMode"), QStringLiteral("prefer")).trimmed();
}

void TRegisterOptions::SaveToIni(const QString &fileName) const
{
    TIniFile ini(fileName);
    ini.WriteString(Section, QStringLiteral("Engine"), Server ? QStringLiteral("postgres") : QStringLiteral("sqlite"));
    ini.WriteString(Section, QStringLiteral("Host"), Host);
    ini.WriteInteger(Section, QStringLiteral("Port"), Port);
    ini.WriteString(Section, QStringLiteral("Name"), Database);
    ini.WriteString(Section, QStringLiteral("User"), User);
    ini.WriteString(Section, QStringLiteral("SslMode"), SslMode);
    ini.UpdateFile();
}

QString TRegisterOptions::Problem() const
{
    // With the file in use the server's fields do not matter, so half-filled ones raise no
    // message.
    if (!Server)
        return {};
    if (Database.isEmpty())
        return QStringLiteral("Не указано имя базы данных на сервере.");
    for (const QString &field : {Host, Database, User, SslMode})
        if (!plainWord(field))
            return QStringLiteral("Сервер, база данных, пользователь и режим SSL пишутся без пробелов, кавычек и знака =.");
    if (Port <= 0 || Port > 65535)
        return QStringLiteral("Порт сервера должен быть числом от 1 до 65535.");
    return {};
}

QString TRegisterOptions::Location(const QString &file) const
{
    if (!Server)
        return file;
    QStringList words;
    // Words for blank fields are left out, which leaves the choice to libpq's own defaults.
    if (!Host.isEmpty())
        words << QStringLiteral("host=") + Host;
    words << QStringLiteral("port=") + QString::number(Port);
    words << QStringLiteral("dbname=") + Database;
    if (!User.isEmpty())
        words << QStringLiteral("user=") + User;
    if (!SslMode.isEmpty())
        words << QStringLiteral("sslmode=") + SslMode;
    // Host "srv", database "reg", no user and the defaults give "host=srv port=5432 dbname=reg
    // sslmode=prefer" after the prefix.
    return ServerPrefix + words.join(QLatin1Char(' '));
}
