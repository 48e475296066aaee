#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// An XLSX file as a real reader sees it: openpyxl (tests/support/xlsxdump.py)
// gives each sheet's name, frozen cell, column widths and rows of cells
// {type: number|date|text|formula|empty, value, bold}. On failure the
// object holds "error".
inline QJsonObject ReadXlsx(const QString &file)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    // The system interpreter: python3-openpyxl is installed for it, not for one a user may put first on PATH.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(GLADEMARK_TEST_SUPPORT_DIR "/xlsxdump.py"), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {{QStringLiteral("error"), QString::fromUtf8(p.readAllStandardError()) + p.errorString()}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The rows of a sheet by name (or the first), each cell as its JSON object.
inline QJsonArray XlsxRows(const QJsonObject &book, const QString &sheet = {})
{
    for (const QJsonValue &s : book.value(QStringLiteral("sheets")).toArray())
        if (sheet.isEmpty() || s.toObject().value(QStringLiteral("name")).toString() == sheet)
            return s.toObject().value(QStringLiteral("rows")).toArray();
    return {};
}
