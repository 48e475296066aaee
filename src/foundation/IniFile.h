#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// An INI file edited in place, the way the platform's INI routines do it:
// a write changes only its own line (or adds it at the end of its section),
// so other sections, keys, comments, blank lines and their order stay as
// they were. Section and key names match without regard to case.
// Reads come from the text loaded at construction; writes are kept in memory
// until UpdateFile, which raises AppError when the file cannot be written.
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
    static bool isSectionHeader(const QString &line, QString *name = nullptr);
    static bool splitKeyValue(const QString &line, QString *key, QString *value);

    QString FFileName;
    QStringList FLines;
    QString FEol = QStringLiteral("\r\n");
    bool FModified = false;
};
