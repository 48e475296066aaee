#include "foundation/BasicTypes.h"
#include "foundation/Errors.h"
#include "foundation/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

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
    return QByteArray(s, qsizetype(N - 1));
}

// Windows-1251 bytes of ASCII and Russian letters, as a Russian Windows editor saves them.
QByteArray cp1251(QStringView text)
{
    QByteArray out;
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
};

void TestIniFile::loadOptions_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("missing file") << QByteArray() << QList<int>{4, 11, 4, 61, 519};
    QTest::newRow("only PLHOID") << QByteArray("[ProgramOptions]\r\nPLHOID=7\r\n") << QList<int>{4, 11, 7, 61, 519};
    QTest::newRow("not a number") << QByteArray("[ProgramOptions]\nRegionID=abc\nDistrictID=12\n")
                                  << QList<int>{4, 12, 4, 61, 519};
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
    const QString path = dir.filePath(QStringLiteral("sub/Glademark.ini"));
    TProgramOptions().SaveToIni(path);
    QCOMPARE(readFile(path), QByteArray("[ProgramOptions]\r\nRegionID=4\r\nDistrictID=11\r\nPLHOID=4\r\n"
                                        "ForestryID=61\r\nSubForestryID=519\r\n"));
}

void TestIniFile::writeEditsInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeFile(path, "[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("3"));
    ini.WriteInteger(QStringLiteral("B"), QStringLiteral("Y"), 4);
    ini.WriteString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("5"));
    ini.UpdateFile();
    QCOMPARE(readFile(path), QByteArray("[A]\nx=1\nz=3\n\n[B]\nY=4\n\n[C]\nw=5\n"));

    TIniFile again(path);
    QCOMPARE(again.ReadSection(QStringLiteral("A")), (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
    again.EraseSection(QStringLiteral("B"));
    again.UpdateFile();
    QCOMPARE(readFile(path), QByteArray("[A]\nx=1\nz=3\n\n[C]\nw=5\n"));
}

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
    QTest::newRow("windows-1251, LF, no section yet, no last line break")
        << cp1251(u"[Сервис]\nПуть=Данные")
        << cp1251(u"[Сервис]\nПуть=Данные\n\n[ProgramOptions]\nRegionID=5\nDistrictID=6\nPLHOID=7\n"
                  u"ForestryID=8\nSubForestryID=9\n");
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

    const QByteArray service = QByteArrayLiteral("[") + QStringLiteral("Сервис").toUtf8() + "]\n"
                               + QStringLiteral("Путь").toUtf8() + "=C:\\" + QStringLiteral("Данные").toUtf8()
                               + "\n";
    QTest::newRow("ASCII key among windows-1251 lines")
        << cp1251(u"[Сервис]\r\nПуть=x\r\n[ProgramOptions]\r\n; комментарий\r\nplhoid = 7 \r\n")
        << QStringLiteral("programoptions") << QStringLiteral("PLHOID") << QStringLiteral("7");
    QTest::newRow("UTF-8 Russian names, other case")
        << service << QStringLiteral("СЕРВИС") << QStringLiteral("путь") << QStringLiteral("C:\\Данные");
    QTest::newRow("windows-1251 names are not UTF-8 names")
        << cp1251(u"[Сервис]\r\nПуть=x\r\n") << QStringLiteral("Сервис") << QStringLiteral("Путь")
        << QStringLiteral("-");
    QTest::newRow("NUL inside a name") << raw("[A]\nk\x00=1\nk=2\n") << QStringLiteral("A") << QStringLiteral("k")
                                       << QStringLiteral("2");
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
    QCOMPARE(ini.ValueExists(section, key), expected != QStringLiteral("-"));
}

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
    QVERIFY_THROWS_EXCEPTION(AppError, options.SaveToIni(path));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
