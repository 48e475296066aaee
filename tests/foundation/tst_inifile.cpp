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
