#include "IniFile.h"

#include "Errors.h"
#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(const QByteArray &line)
{
    return line.trimmed().isEmpty();
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName))
{
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        return; // a missing file reads as empty
    const QByteArray data = f.readAll();
    qsizetype pos = 0;
    if (data.startsWith(kBom)) {
        FBom = kBom;
        pos = kBom.size();
    }
    bool crlf = false, lf = false;
    while (pos < data.size()) {
        const qsizetype nl = data.indexOf('\n', pos);
        if (nl < 0) {
            FLines.append({data.mid(pos), QByteArray()});
            break;
        }
        // A CR counts only right before LF; elsewhere it is part of the line.
        const bool cr = nl > pos && data[nl - 1] == '\r';
        const qsizetype end = cr ? nl - 1 : nl;
        FLines.append({data.mid(pos, end - pos), cr ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")});
        (cr ? crlf : lf) = true;
        pos = nl + 1;
    }
    if (lf && !crlf)
        FEol = QByteArrayLiteral("\n");
}

bool TIniFile::isSectionHeader(const QByteArray &line, QByteArray *name)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return false;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool TIniFile::splitKeyValue(const QByteArray &line, QByteArray *key, QByteArray *value)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
        return false;
    // '=' is ASCII and never part of a multi-byte character, in UTF-8 as in the one-byte code pages.
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    return true;
}

bool TIniFile::sameName(const QByteArray &raw, const QString &name)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(raw);
    return !decoder.hasError() && decoded.compare(name, Qt::CaseInsensitive) == 0;
}

int TIniFile::findSection(const QString &section) const
{
    QByteArray name;
    for (int i = 0; i < FLines.size(); ++i)
        if (isSectionHeader(FLines[i].text, &name) && sameName(name, section))
            return i;
    return -1;
}

int TIniFile::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < FLines.size() && !isSectionHeader(FLines[i].text))
        ++i;
    return i;
}

int TIniFile::findKey(int header, const QString &key) const
{
    const int end = sectionEnd(header);
    QByteArray k, v;
    for (int i = header + 1; i < end; ++i)
        if (splitKeyValue(FLines[i].text, &k, &v) && sameName(k, key))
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
    QByteArray k, v;
    splitKeyValue(FLines[i].text, &k, &v);
    return QString::fromUtf8(v);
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
    QByteArray k, v;
    for (int i = h + 1; i < end; ++i)
        if (splitKeyValue(FLines[i].text, &k, &v))
            result.append({QString::fromUtf8(k), QString::fromUtf8(v)});
    return result;
}

void TIniFile::insertLine(int at, const QByteArray &text)
{
    // The file's last line may lack an ending; it needs one once a line follows it.
    if (at > 0 && FLines[at - 1].eol.isEmpty())
        FLines[at - 1].eol = FEol;
    FLines.insert(at, {text, FEol});
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray line = (key + QLatin1Char('=') + value).toUtf8();
    FModified = true;
    int h = findSection(section);
    if (h < 0) {
        if (!FLines.isEmpty() && !isBlank(FLines.last().text))
            insertLine(FLines.size(), QByteArray());
        insertLine(FLines.size(), '[' + section.toUtf8() + ']');
        insertLine(FLines.size(), line);
        return;
    }
    const int i = findKey(h, key);
    if (i >= 0) {
        FLines[i].text = line;
        return;
    }
    // After the section's last non-blank line, so a blank separator stays below it.
    int at = sectionEnd(h);
    while (at - 1 > h && isBlank(FLines[at - 1].text))
        --at;
    insertLine(at, line);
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
    // The settings are written after each change and at every exit; when the
    // file cannot be written, the reason seldom changes in between, so it is
    // said once a session (again after a write that worked).
    static QSet<QString> failedBefore;
    const QString key = QFileInfo(FFileName).absoluteFilePath();
    try {
        writeFile();
    } catch (const AppError &) {
        if (failedBefore.contains(key))
            return;
        failedBefore.insert(key);
        throw;
    }
    failedBefore.remove(key);
    FModified = false;
}

void TIniFile::writeFile() const
{
    auto failed = [this](const QString &reason) {
        return AppError(QStringLiteral("Не удалось записать файл %1: %2. Прежний файл оставлен как был.")
                            .arg(QDir::toNativeSeparators(FFileName), reason));
    };
    MakeSharedPath(QFileInfo(FFileName).absolutePath());
    // Written beside the file and renamed over it only when every byte is on
    // disk, so a full disk leaves the old file. Unbuffered: Qt drops a failed
    // flush of its write buffer at commit and would replace the file with an
    // empty one.
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failed(f.errorString());
    ShareLikeTarget(f.handle(), FFileName);
    QByteArray data = FBom;
    for (const Line &line : FLines)
        data += line.text + line.eol;
    // A short write says nothing of why; the next one fails with the reason.
    for (qsizetype done = 0; done < data.size();) {
        const qint64 n = f.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            const QString reason = f.errorString();
            f.cancelWriting();
            throw failed(reason);
        }
        done += n;
    }
    if (!f.commit())
        throw failed(f.errorString());
}
