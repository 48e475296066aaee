// The options file as any editor or damaged disk may leave it: reading never
// fails, and a write changes only the line it writes (or adds its lines),
// keeping every other line, its bytes and its ending.
#include "FuzzCheck.h"

#include "foundation/Errors.h"
#include "foundation/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir *g_dir = nullptr;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly), path);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
    FUZZ_CHECK(f.write(data) == data.size(), path);
}

// Lines as the file holds them without their CRs at the end: a last line
// without an ending gets one when a line is added after it, and a CR it
// ended in may then read as part of that ending.
QList<QByteArray> lines(const QByteArray &data)
{
    // A byte order mark is kept apart from the first line (and checked apart).
    QList<QByteArray> result = (data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data).split('\n');
    for (QByteArray &line : result)
        while (line.endsWith('\r'))
            line.chop(1);
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// The new file is the old one with at most `replaced` old lines changed and at
// most `added` lines more, all in one place.
void checkOneChange(const QByteArray &before, const QByteArray &after, int replaced, int added)
{
    const QList<QByteArray> a = lines(before);
    const QList<QByteArray> b = lines(after);
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const qsizetype oldChanged = a.size() - head - tail;
    const qsizetype newChanged = b.size() - head - tail;
    FUZZ_CHECK(oldChanged <= replaced && newChanged <= oldChanged + added,
               QStringLiteral("before: %1\nafter: %2").arg(Shown(before), Shown(after)));
}

const QString kSection = QStringLiteral("FuzzSection");
const QString kKey = QStringLiteral("FuzzKey");

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every write ends in fsync: in memory, where there is such a folder, the runs go many times faster.
    g_dir = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                ? new QTemporaryDir(QStringLiteral("/dev/shm/glademark-fuzz-XXXXXX"))
                : new QTemporaryDir; // lives as long as the process
    FUZZ_CHECK(g_dir->isValid(), g_dir->errorString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray before(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = g_dir->filePath(QStringLiteral("Glademark.ini"));
    writeAll(path, before);

    // Every kind of read over whatever sections the file has: nothing fails.
    {
        const TIniFile ini(path);
        for (const QByteArray &line : lines(before)) {
            const QByteArray t = line.trimmed();
            if (!t.startsWith('[') || t.indexOf(']') < 0)
                continue;
            const QString section = QString::fromUtf8(t.mid(1, t.indexOf(']') - 1).trimmed());
            FUZZ_CHECK(ini.SectionExists(section) || section.contains(QChar::ReplacementCharacter), Shown(before));
            const auto values = ini.ReadSectionValues(section);
            FUZZ_CHECK(ini.ReadSection(section).size() == values.size(), Shown(before));
            for (const auto &[key, value] : values) {
                FUZZ_CHECK(ini.ValueExists(section, key) || key.contains(QChar::ReplacementCharacter), Shown(before));
                ini.ReadInteger(section, key, -1);
            }
        }
    }

    // A value written reads back, and the rest of the file stays as it was.
    const bool hadSection = TIniFile(path).SectionExists(kSection);
    const bool hadKey = TIniFile(path).ValueExists(kSection, kKey);
    const int number = int(qHash(before)); // any int, negative ones too
    {
        TIniFile ini(path);
        ini.WriteInteger(kSection, kKey, number);
        FUZZ_CHECK(ini.ReadInteger(kSection, kKey, number ^ 1) == number, Shown(before));
        try {
            ini.UpdateFile();
        } catch (const AppError &e) {
            FUZZ_CHECK(false, e.message());
        }
    }
    const QByteArray after = readAll(path);
    FUZZ_CHECK(TIniFile(path).ReadInteger(kSection, kKey, number ^ 1) == number,
               QStringLiteral("before: %1\nafter: %2").arg(Shown(before), Shown(after)));
    FUZZ_CHECK(before.startsWith("\xEF\xBB\xBF") == after.startsWith("\xEF\xBB\xBF"), Shown(before));
    // A new section brings a blank line, its header and the key; a new key one line.
    checkOneChange(before, after, hadKey ? 1 : 0, hadSection ? (hadKey ? 0 : 1) : 3);

    // Writing what the file already holds changes no byte.
    {
        TIniFile ini(path);
        ini.WriteInteger(kSection, kKey, number);
        ini.UpdateFile();
    }
    FUZZ_CHECK(readAll(path) == after, Shown(after));
    return 0;
}
