/*
 * Checks loading and saving of the settings file, both through TProgramOptions and directly
 * through TIniFile. A typical test writes raw bytes into a temporary folder, lets the tested code
 * load or save, and compares the bytes or values read back, since a comparison of decoded text
 * would hide changed line breaks and encodings. Direct edits on a TIniFile are followed by
 * UpdateFile() before the disk is looked at. Helpers supply Windows-1251 bytes, a fixed umask and
 * a file size limit that imitates a full disk; the last two change the whole process and undo it
 * in their destructors.
 */
#include "foundation/BasicTypes.h"
#include "foundation/Errors.h"
#include "foundation/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Writes without text translation, so line breaks land as given. A failed QVERIFY leaves this
// helper alone: the test is marked as failed but its caller runs on. The file is closed on return,
// so the bytes are flushed before the tested code opens it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Bytes of a literal that may hold NUL bytes.
template <std::size_t N>
QByteArray raw(const char (&s)[N])
{
    // N includes the closing NUL of the literal, so "k\x00=1" has N = 5 and gives 4 bytes.
    // Conversion from a plain char pointer would stop at the first NUL and give "k".
    return QByteArray(s, qsizetype(N - 1));
}

// Windows-1251 bytes of ASCII and Russian letters, as a Russian Windows editor saves them.
QByteArray cp1251(QStringView text)
{
    QByteArray out;
    // А to я lie in one run in both codes, from U+0410 and from 0xC0, so an offset is enough: П is
    // U+041F and becomes 0xCF. Ё and ё lie outside the run in both. Another character ends the
    // program, so a stray dash in the test data cannot turn into a wrong byte unnoticed.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x0410 && u <= 0x044F)
            out += char(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            out += char(0xA8);
        else if (u == 0x0451)
            out += char(0xB8);
        else
            qFatal("cp1251: no byte for U+%04X", unsigned(u));
    }
    return out;
}

// Permissions with setuid, setgid and sticky, without the file type. A path that cannot be read
// gives 0, which matches none of the modes expected here.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

gid_t groupOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// The mask the users' sessions have, whatever the test runner's.
class UsualUmask
{
public:
    // umask() sets the new mask and returns the old one in a single call. The destructor puts it
    // back even when a failed check returns early from the test.
    UsualUmask() : FOld(::umask(022)) {}
    ~UsualUmask() { ::umask(FOld); }

private:
    mode_t FOld;
};

// While it lives, no file of this process may grow past `bytes`: writes fail
// in the kernel as on a full disk, for root too (permission bits would not stop
// root). The signal that would end the process is ignored, so write() returns
// the error instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit drops, and the destructor lifts the limit before
        // it restores the handler. In the other order there would be a moment in which a write
        // could end the process.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        // The soft limit alone is lowered. The hard one stays as it was, so the destructor can
        // raise the soft limit again without special rights.
        rlimit small = FOld;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld;
    void (*FOldHandler)(int);
};

// The message of the AppError that saving raised, or "-" when it raised none.
QString saveError(const TProgramOptions &options, const QString &path, rlim_t limit)
{
    // The limit ends with this function, so it does not hit the test log, which may itself go to a
    // file.
    const FileSizeLimit full(limit);
    try {
        options.SaveToIni(path);
    } catch (const AppError &e) {
        return e.message();
    }
    // Says that nothing was raised, not that the file was written: a repeated failure is quiet
    // too, so callers check the bytes as well.
    return QStringLiteral("-");
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadOptions_data();
    void loadOptions();
    void loadReplacesEarlierValues();
    void saveKeepsOtherSections();
    void saveCreatesFileInKeyOrder();
    void writeEditsInPlace();
    void saveKeepsUnwrittenBytes_data();
    void saveKeepsUnwrittenBytes();
    void readNames_data();
    void readNames();
    void writtenLinesAreUtf8InLegacyFile();
    void unwritableFileRaises();
    void sharedFolderAccess_data();
    void sharedFolderAccess();
    void replaceKeepsGroup();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
};

// Expected values stand in the order RegionID, DistrictID, PLHOID, ForestryID, SubForestryID. 4,
// 11, 4, 61, 519 are the defaults, so a differing number shows which key was taken from the file.
void TestIniFile::loadOptions_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("expected");

    // Empty content means that no file is written at all, see loadOptions().
    QTest::newRow("missing file") << QByteArray() << QList<int>{4, 11, 4, 61, 519};
    QTest::newRow("only PLHOID") << QByteArray("[ProgramOptions]\r\nPLHOID=7\r\n") << QList<int>{4, 11, 7, 61, 519};
    // A bad value costs its own key alone: RegionID falls back to 4, while DistrictID on the next
    // line is still read as 12.
    QTest::newRow("not a number") << QByteArray("[ProgramOptions]\nRegionID=abc\nDistrictID=12\n")
                                  << QList<int>{4, 12, 4, 61, 519};
    // Section and key names match in any case, blanks around name and value are dropped, and a
    // negative number is accepted.
    QTest::newRow("other case, blanks")
        << QByteArray("[programoptions]\n regionid = 5 \nFORESTRYID=62\nSubForestryID=-3\n")
        << QList<int>{5, 11, 4, 62, -3};
    QTest::newRow("key in another section") << QByteArray("[Other]\nPLHOID=9\n[ProgramOptions]\n")
                                            << QList<int>{4, 11, 4, 61, 519};
}

void TestIniFile::loadOptions()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Glademark.ini"));
    if (!content.isEmpty())
        writeFile(path, content);
    TProgramOptions options;
    options.LoadFromIni(path);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE((QList<int>{options.RegionID(), options.DistrictID(), options.PLHOID(), options.ForestryID(),
                         options.SubForestryID()}),
             expected);
}

void TestIniFile::loadReplacesEarlierValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Glademark.ini"));
    writeFile(path, "[ProgramOptions]\nPLHOID=7\n");
    TProgramOptions options;
    // 99 is neither a default nor the value in the file, so a value left over from before the load
    // would be seen.
    options.SetRegionID(99);
    options.SetPLHOID(99);
    options.LoadFromIni(path);
    QCOMPARE(options.RegionID(), 4); // a missing key gives the default, not the value held before
    QCOMPARE(options.PLHOID(), 7);
}

void TestIniFile::saveKeepsOtherSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Glademark.ini"));
    const QByteArray grids = "; written by hand\r\n"
                             "[InspectionGridSection]\r\n"
                             "Zeta=1\r\n"
                             "Alpha=2\r\n"
                             "\r\n"
                             "[CutGridSection]\r\n"
                             "Columns=abc==\r\n";
    // The section starts with two of the five keys and a comment between them, so one save has to
    // both replace and add lines.
    writeFile(path, grids + "\r\n[ProgramOptions]\r\nRegionID=1\r\n; keep me\r\nPLHOID=2\r\n");

    TProgramOptions options;
    options.SetRegionID(5);
    options.SetDistrictID(6);
    options.SetPLHOID(7);
    options.SetForestryID(8);
    options.SetSubForestryID(9);
    options.SaveToIni(path);

    const QByteArray after = readFile(path);
    QVERIFY2(after.startsWith(grids), after.constData());
    // Keys already there change where they stand, with the comment still between them. The three
    // absent ones follow at the end of the section in the order of saving.
    QVERIFY2(after.endsWith("[ProgramOptions]\r\nRegionID=5\r\n; keep me\r\nPLHOID=7\r\nDistrictID=6\r\n"
                            "ForestryID=8\r\nSubForestryID=9\r\n"),
             after.constData());

    TProgramOptions reread;
    reread.LoadFromIni(path);
    QCOMPARE(reread.DistrictID(), 6);
    QCOMPARE(reread.SubForestryID(), 9);
}

void TestIniFile::saveCreatesFileInKeyOrder()
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so saving has to create it. A new file gets CRLF line
    // breaks.
    const QString path = dir.filePath(QStringLiteral("sub/Glademark.ini"));
    TProgramOptions().SaveToIni(path);
    QCOMPARE(readFile(path), QByteArray("[ProgramOptions]\r\nRegionID=4\r\nDistrictID=11\r\nPLHOID=4\r\n"
                                        "ForestryID=61\r\nSubForestryID=519\r\n"));
}

void TestIniFile::writeEditsInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // The file uses plain LF, and the added lines must take that over instead of the CRLF of a new
    // file.
    writeFile(path, "[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(path);
    // "a" finds [A], and the new key goes after x=1, before the blank line that separates the
    // sections.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("3"));
    // "Y" finds y, and the rewritten line takes the spelling passed in: y=2 becomes Y=4.
    ini.WriteInteger(QStringLiteral("B"), QStringLiteral("Y"), 4);
    ini.WriteString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("5"));
    ini.UpdateFile();
    QCOMPARE(readFile(path), QByteArray("[A]\nx=1\nz=3\n\n[B]\nY=4\n\n[C]\nw=5\n"));

    TIniFile again(path);
    QCOMPARE(again.ReadSection(QStringLiteral("A")), (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
    // The blank line after the section goes with it, so a single one remains between z=3 and [C].
    again.EraseSection(QStringLiteral("B"));
    again.UpdateFile();
    QCOMPARE(readFile(path), QByteArray("[A]\nx=1\nz=3\n\n[C]\nw=5\n"));
}

// Each row gives a file before and after the same save of 5, 6, 7, 8, 9. Lines that the save does
// not write must come back byte for byte, whatever their encoding.
void TestIniFile::saveKeepsUnwrittenBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("windows-1251, CRLF")
        << cp1251(u"; Настройки программы, не править\r\n"
                  u"[Сервис]\r\n"
                  u"Путь=C:\\Данные\\Лес\r\n"
                  u"\r\n"
                  u"[ProgramOptions]\r\n"
                  u"; регион и лесничество\r\n"
                  u"RegionID=1\r\n"
                  u"Регион=Новгородская\r\n"
                  u"PLHOID=2\r\n"
                  u"\r\n"
                  u"[Ещё раздел]\r\n"
                  u"Ёлка=ёж\r\n")
        << cp1251(u"; Настройки программы, не править\r\n"
                  u"[Сервис]\r\n"
                  u"Путь=C:\\Данные\\Лес\r\n"
                  u"\r\n"
                  u"[ProgramOptions]\r\n"
                  u"; регион и лесничество\r\n"
                  u"RegionID=5\r\n"
                  u"Регион=Новгородская\r\n"
                  u"PLHOID=7\r\n"
                  u"DistrictID=6\r\n"
                  u"ForestryID=8\r\n"
                  u"SubForestryID=9\r\n"
                  u"\r\n"
                  u"[Ещё раздел]\r\n"
                  u"Ёлка=ёж\r\n");
    // The last line has no line break, so it must get one before the blank line and the new
    // section follow; otherwise the section header would run into it.
    QTest::newRow("windows-1251, LF, no section yet, no last line break")
        << cp1251(u"[Сервис]\nПуть=Данные")
        << cp1251(u"[Сервис]\nПуть=Данные\n\n[ProgramOptions]\nRegionID=5\nDistrictID=6\nPLHOID=7\n"
                  u"ForestryID=8\nSubForestryID=9\n");
    // PLHOID is found and replaced although its old value is not valid UTF-8. "Region\x00ID" is
    // another name than RegionID, so RegionID is added. A lone CR does not end a line, and the
    // [Junk...] header closes the section although its name cannot be decoded.
    QTest::newRow("binary junk")
        << raw("\x00\x01\xff\xfe\r\n"
               "[ProgramOptions]\r\n"
               "PLHOID=\xc3(\r\n"
               "\xed\xa0\x80=\x00\x01\r\n"
               "lone\rCR=1\r\n"
               "Region\x00ID=3\r\n"
               "\x80\x00\r\r\n"
               "[Junk\xc0\xaf]\r\n"
               "\x00\x00\x00\n"
               "\xff\xff")
        << raw("\x00\x01\xff\xfe\r\n"
               "[ProgramOptions]\r\n"
               "PLHOID=7\r\n"
               "\xed\xa0\x80=\x00\x01\r\n"
               "lone\rCR=1\r\n"
               "Region\x00ID=3\r\n"
               "\x80\x00\r\r\n"
               "RegionID=5\r\n"
               "DistrictID=6\r\n"
               "ForestryID=8\r\n"
               "SubForestryID=9\r\n"
               "[Junk\xc0\xaf]\r\n"
               "\x00\x00\x00\n"
               "\xff\xff");
    // The byte order mark stands directly before the header. If it counted as part of the line,
    // the section would not be found and a second one would be added at the end.
    QTest::newRow("UTF-8 with byte order mark")
        << "\xef\xbb\xbf[ProgramOptions]\n; " + QStringLiteral("Настройки").toUtf8() + "\nRegionID=1\n"
        << "\xef\xbb\xbf[ProgramOptions]\n; " + QStringLiteral("Настройки").toUtf8()
               + "\nRegionID=5\nDistrictID=6\nPLHOID=7\nForestryID=8\nSubForestryID=9\n";
}

void TestIniFile::saveKeepsUnwrittenBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Glademark.ini"));
    writeFile(path, before);

    TProgramOptions options;
    options.SetRegionID(5);
    options.SetDistrictID(6);
    options.SetPLHOID(7);
    options.SetForestryID(8);
    options.SetSubForestryID(9);
    options.SaveToIni(path);
    QCOMPARE(readFile(path), after);

    // Equal bytes do not yet show that the reader copes with such a file, so the saved values are
    // loaded again.
    TProgramOptions reread;
    reread.LoadFromIni(path);
    QCOMPARE((QList<int>{reread.RegionID(), reread.DistrictID(), reread.PLHOID(), reread.ForestryID(),
                         reread.SubForestryID()}),
             (QList<int>{5, 6, 7, 8, 9}));
}

void TestIniFile::readNames_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "-" when the key is not found

    // UTF-8 bytes are built explicitly, as the counterpart to the cp1251() rows.
    const QByteArray service = QByteArrayLiteral("[") + QStringLiteral("Сервис").toUtf8() + "]\n"
                               + QStringLiteral("Путь").toUtf8() + "=C:\\" + QStringLiteral("Данные").toUtf8()
                               + "\n";
    QTest::newRow("ASCII key among windows-1251 lines")
        << cp1251(u"[Сервис]\r\nПуть=x\r\n[ProgramOptions]\r\n; комментарий\r\nplhoid = 7 \r\n")
        << QStringLiteral("programoptions") << QStringLiteral("PLHOID") << QStringLiteral("7");
    QTest::newRow("UTF-8 Russian names, other case")
        << service << QStringLiteral("СЕРВИС") << QStringLiteral("путь") << QStringLiteral("C:\\Данные");
    // The Windows-1251 bytes are not decoded as such when names are compared, so the Russian names
    // are not found and the default comes back.
    QTest::newRow("windows-1251 names are not UTF-8 names")
        << cp1251(u"[Сервис]\r\nПуть=x\r\n") << QStringLiteral("Сервис") << QStringLiteral("Путь")
        << QStringLiteral("-");
    // The first key is "k" plus a NUL and must not pass for "k". A comparison that stops at NUL
    // would return 1 instead of 2.
    QTest::newRow("NUL inside a name") << raw("[A]\nk\x00=1\nk=2\n") << QStringLiteral("A") << QStringLiteral("k")
                                       << QStringLiteral("2");
    // The literal is split because \xff followed by 5 would be read as one longer hex escape. The
    // undecodable byte reads as U+FFFD, and the 5 after it survives.
    QTest::newRow("value that is not UTF-8") << raw("[A]\nk=\xff" "5\n") << QStringLiteral("a")
                                             << QStringLiteral("K") << QString(QChar(0xFFFD)) + QLatin1Char('5');
}

void TestIniFile::readNames()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeFile(path, content);
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("-")), expected);
    // "-" marks an absent key, so no row may use it as a real value. ValueExists() and
    // ReadString() have to agree on which keys exist.
    QCOMPARE(ini.ValueExists(section, key), expected != QStringLiteral("-"));
}

// After this save the file holds two encodings: kept lines stay in Windows-1251, while the written
// one is UTF-8. Converting the whole file would change lines that nobody edited.
void TestIniFile::writtenLinesAreUtf8InLegacyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Glademark.ini"));
    writeFile(path, cp1251(u"; Раскладка списков\r\n"
                           u"[CutGridSection]\r\n"
                           u"Columns=Старое\r\n"
                           u"\r\n"
                           u"[Сервис]\r\n"
                           u"Путь=Данные\r\n"
                           u"[InspectionGridSection]\r\n"
                           u"Widths=1\r\n"));
    TIniFile ini(path);
    ini.EraseSection(QStringLiteral("CutGridSection"));
    // The section was erased just before, so it is made anew at the end of the file and not in its
    // old place. Widths in the section that still exists changes where it stands, from 1 to 80.
    ini.WriteString(QStringLiteral("CutGridSection"), QStringLiteral("Columns"), QStringLiteral("Номер,Дата"));
    ini.WriteInteger(QStringLiteral("InspectionGridSection"), QStringLiteral("Widths"), 80);
    ini.UpdateFile();
    QCOMPARE(readFile(path), cp1251(u"; Раскладка списков\r\n"
                                    u"[Сервис]\r\n"
                                    u"Путь=Данные\r\n"
                                    u"[InspectionGridSection]\r\n"
                                    u"Widths=80\r\n"
                                    u"\r\n"
                                    u"[CutGridSection]\r\n")
                                 + "Columns=" + QStringLiteral("Номер,Дата").toUtf8() + "\r\n");
    QCOMPARE(TIniFile(path).ReadString(QStringLiteral("CutGridSection"), QStringLiteral("Columns")),
             QStringLiteral("Номер,Дата"));
}

void TestIniFile::unwritableFileRaises()
{
    QTemporaryDir dir;
    // A folder stands where the file should be written.
    const QString path = dir.filePath(QStringLiteral("blocked.ini"));
    QVERIFY(QDir().mkpath(path));
    TProgramOptions options;
    // A folder cannot be replaced by a file of the same name, so this fails for root as well.
    QVERIFY_THROWS_EXCEPTION(AppError, options.SaveToIni(path));
}

// Under mask 022 a new file would be 0644. A folder that is setgid or group-writable lifts that to
// 0664, so that the group can save as well; the sticky folder open to everybody does not. A
// replaced file keeps its own mode, except that in the group folder 0644 gains group write.
void TestIniFile::sharedFolderAccess_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // of the file before the save; 0: none yet
    QTest::addColumn<int>("expected");

    QTest::newRow("new file, setgid group folder") << 02775 << 0 << 0664;
    QTest::newRow("new file, group-writable folder") << 0775 << 0 << 0664;
    QTest::newRow("new file, setgid folder the group reads") << 02755 << 0 << 0664;
    QTest::newRow("new file, private folder") << 0755 << 0 << 0644;
    QTest::newRow("new file, sticky folder for all") << 01777 << 0 << 0644;
    QTest::newRow("first user's file in a group folder") << 02775 << 0644 << 0664;
    QTest::newRow("replaced file keeps its mode") << 0755 << 0600 << 0600;
    QTest::newRow("replaced file keeps group write") << 0755 << 0660 << 0660;
}

void TestIniFile::sharedFolderAccess()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(int, expected);
    const UsualUmask mask;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Config"));
    QVERIFY(QDir().mkdir(folder));
    // The mode is set after mkdir, because the mask would have removed group write from it.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    const QString path = folder + QStringLiteral("/Glademark.ini");
    // With 0 no file is written, so the save meets an empty folder and the rules for a new file
    // apply.
    if (fileMode) {
        writeFile(path, "[InspectionGridSection]\nWidths=1\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
    }
    TProgramOptions().SaveToIni(path);
    QCOMPARE(QString::number(modeOf(path), 8), QString::number(expected, 8));
    QCOMPARE(TIniFile(path).ReadInteger(QStringLiteral("ProgramOptions"), QStringLiteral("ForestryID"), 0), 61);
}

void TestIniFile::replaceKeepsGroup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Glademark.ini"));
    writeFile(path, "[ProgramOptions]\nRegionID=1\n");
    // Another group than the one a new file of this process takes.
    const gid_t other = ::getegid() == 65534 ? 100 : 65534;
    // The uid of -1 leaves the owner as it is. An ordinary user may give a file just to a group
    // they belong to, so the test is skipped where this is refused.
    if (::chown(QFile::encodeName(path).constData(), uid_t(-1), other) != 0)
        QSKIP("this user may not give the file another group");
    TProgramOptions().SaveToIni(path);
    QCOMPARE(groupOf(path), other);
    // RegionID has gone from 1 to 4, which proves that the save took place; an untouched file
    // would pass the group check as well.
    QCOMPARE(TIniFile(path).ReadInteger(QStringLiteral("ProgramOptions"), QStringLiteral("RegionID"), 0), 4);
}

// With 0 the first byte fails; with 10 a write begins and then breaks off. The old file has 48
// bytes, so writing over it in place would leave it cut short.
void TestIniFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("room"); // bytes a file may take while saving fails
    QTest::newRow("disk full") << 0;
    QTest::newRow("room for a few bytes") << 10;
}

// The first row ends with a reported failure, yet the second expects its own first failure to be
// reported. A failure remembered for one path therefore must not silence another.
void TestIniFile::failedWriteKeepsOldFile()
{
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Glademark.ini"));
    const QByteArray before = "; kept\r\n[InspectionGridSection]\r\nWidths=80,120\r\n";
    writeFile(path, before);
    TProgramOptions options;
    options.SetRegionID(5);

    // The first failure is said, with the file's name; the old bytes stay and no temporary file is left.
    const QString first = saveError(options, path, rlim_t(room));
    QVERIFY2(first.startsWith(QStringLiteral("Не удалось записать файл ") + path), qPrintable(first));
    QCOMPARE(readFile(path), before);
    // Hidden files are listed too, since a leftover temporary file may have a name that starts
    // with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Glademark.ini")});

    // Saving again in the same session (the exit after a dialog) fails quietly.
    QCOMPARE(saveError(options, path, rlim_t(room)), QStringLiteral("-"));
    QCOMPARE(readFile(path), before);

    // Once a save works, the next failure is news again.
    QCOMPARE(saveError(options, path, RLIM_INFINITY), QStringLiteral("-"));
    // The old content stays at the front, as the new section is added behind it.
    QVERIFY(readFile(path).startsWith(before));
    QCOMPARE(TIniFile(path).ReadInteger(QStringLiteral("ProgramOptions"), QStringLiteral("RegionID"), 0), 5);
    const QByteArray saved = readFile(path);
    // 6 differs from the 5 just saved, so the comparison with the saved bytes would show a write
    // that had gone through after all.
    options.SetRegionID(6);
    QVERIFY(saveError(options, path, rlim_t(room)).startsWith(QStringLiteral("Не удалось записать файл ")));
    QCOMPARE(readFile(path), saved);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
