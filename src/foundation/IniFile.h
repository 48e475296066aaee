#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// An INI file edited in place, the way the platform's INI routines do it:
// a write changes only its own line (or adds it at the end of its section),
// so other sections, keys, comments, blank lines and their order stay as
// they were. Section and key names match without regard to case.
// Reads come from the text loaded at construction; writes are kept in memory
// until UpdateFile, which replaces the file whole or not at all (the old one
// stays when the new cannot be written) and raises AppError then, once a
// session for a file: a later failure stays quiet until a write works again.
// A file made in a group-shared folder is group-writable; a replaced file
// keeps its permissions and group.
//
// The file is kept as bytes, line by line, so a line the program does not
// write goes back byte for byte whatever its encoding (a file saved in
// Windows-1251, stray NUL bytes, a lone CR). Lines end at LF or CR LF and
// each keeps its own ending; a UTF-8 byte order mark stays. Names and values
// are read as UTF-8: a section or key name whose bytes are not valid UTF-8
// matches no name (the program's names are ASCII), so a write never replaces
// such a line; a value that is not UTF-8 reads with replacement characters.
// A written line is UTF-8 (the program reads back what it wrote, in any
// file); a replaced line keeps its ending, an added one ends in CR LF unless
// the file uses LF alone.
class TIniFile
{
public:
    explicit TIniFile(QString fileName);

    const QString &FileName() const { return FFileName; }

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &def = {}) const;
    // A missing key or one that holds no integer gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    QStringList ReadSection(const QString &section) const; // key names in file order
    QVector<QPair<QString, QString>> ReadSectionValues(const QString &section) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void EraseSection(const QString &section);

    bool Modified() const { return FModified; }
    void UpdateFile();

private:
    int findSection(const QString &section) const; // index of the header line, or -1
    int sectionEnd(int header) const;              // index past the last line of the section
    int findKey(int header, const QString &key) const;
    void insertLine(int at, const QByteArray &text);
    static bool isSectionHeader(const QByteArray &line, QByteArray *name = nullptr);
    static bool splitKeyValue(const QByteArray &line, QByteArray *key, QByteArray *value);
    static bool sameName(const QByteArray &raw, const QString &name);
    void writeFile() const;

    struct Line
    {
        QByteArray text; // without its line ending
        QByteArray eol;  // "\r\n", "\n", or empty on a last line that has none
    };

    QString FFileName;
    QVector<Line> FLines;
    QByteArray FBom;
    QByteArray FEol = QByteArrayLiteral("\r\n"); // for lines the program adds
    bool FModified = false;
};
