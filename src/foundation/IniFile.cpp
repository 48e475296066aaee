#include "IniFile.h"

#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName))
{
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        return; // a missing file reads as empty
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (!text.contains(QStringLiteral("\r\n")) && text.contains(QLatin1Char('\n')))
        FEol = QStringLiteral("\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FLines = text.split(QLatin1Char('\n'));
    if (!FLines.isEmpty() && FLines.last().isEmpty())
        FLines.removeLast(); // the file's last line break
}

bool TIniFile::isSectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool TIniFile::splitKeyValue(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    return true;
}

int TIniFile::findSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < FLines.size(); ++i)
        if (isSectionHeader(FLines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TIniFile::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < FLines.size() && !isSectionHeader(FLines[i]))
        ++i;
    return i;
}

int TIniFile::findKey(int header, const QString &key) const
{
    const int end = sectionEnd(header);
    QString k, v;
    for (int i = header + 1; i < end; ++i)
        if (splitKeyValue(FLines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const int h = findSection(section);
    return h >= 0 && findKey(h, key) >= 0;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const int h = findSection(section);
    if (h < 0)
        return def;
    const int i = findKey(h, key);
    if (i < 0)
        return def;
    QString k, v;
    splitKeyValue(FLines[i], &k, &v);
    return v;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString s = ReadString(section, key, QString());
    bool ok = false;
    int value = 0;
    if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = s.mid(2).toInt(&ok, 16);
    else
        value = s.toInt(&ok, 10);
    return ok ? value : def;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    for (const auto &kv : ReadSectionValues(section))
        keys << kv.first;
    return keys;
}

QVector<QPair<QString, QString>> TIniFile::ReadSectionValues(const QString &section) const
{
    QVector<QPair<QString, QString>> result;
    const int h = findSection(section);
    if (h < 0)
        return result;
    const int end = sectionEnd(h);
    QString k, v;
    for (int i = h + 1; i < end; ++i)
        if (splitKeyValue(FLines[i], &k, &v))
            result.append({k, v});
    return result;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + QLatin1Char('=') + value;
    FModified = true;
    int h = findSection(section);
    if (h < 0) {
        if (!FLines.isEmpty() && !FLines.last().trimmed().isEmpty())
            FLines.append(QString());
        FLines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        FLines.append(line);
        return;
    }
    const int i = findKey(h, key);
    if (i >= 0) {
        FLines[i] = line;
        return;
    }
    // After the section's last non-blank line, so a blank separator stays below it.
    int at = sectionEnd(h);
    while (at - 1 > h && FLines[at - 1].trimmed().isEmpty())
        --at;
    FLines.insert(at, line);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::EraseSection(const QString &section)
{
    const int h = findSection(section);
    if (h < 0)
        return;
    int end = sectionEnd(h);
    FLines.erase(FLines.begin() + h, FLines.begin() + end);
    FModified = true;
}

void TIniFile::UpdateFile()
{
    if (!FModified && QFileInfo::exists(FFileName))
        return;
    const QString dir = QFileInfo(FFileName).absolutePath();
    QDir().mkpath(dir);
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2").arg(FFileName, f.errorString()));
    const QString text = FLines.join(FEol) + FEol;
    f.write(text.toUtf8());
    if (!f.commit())
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2").arg(FFileName, f.errorString()));
    FModified = false;
}
