#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A PDF's text as a real reader extracts it: pdftotext (poppler-utils), run
// under the C locale so that its own words, if any, are English. Layout keeps
// each page's columns where they stand on paper, trailing blanks cut off;
// Raw gives the lines in the order they are drawn, which is the document's.
// Pages are separated by a form feed. On failure the text says why.
enum class PdfTextMode { Layout, Raw };

inline QString PdfText(const QString &pdf, PdfTextMode mode = PdfTextMode::Layout)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pdftotext"),
            {mode == PdfTextMode::Layout ? QStringLiteral("-layout") : QStringLiteral("-raw"), QStringLiteral("-enc"),
             QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: %1").arg(QString::fromUtf8(p.readAllStandardError()));
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (mode == PdfTextMode::Layout)
        for (QString &line : lines)
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
    return lines.join(QLatin1Char('\n'));
}
