#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding like a crash: say what broke and abort, so
// libFuzzer keeps the input as a crash file.
[[noreturn]] inline void FuzzFail(const char *file, int line, const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n%s\n", file, line, what, detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(cond, detail)                                                                                      \
    do {                                                                                                              \
        if (!(cond))                                                                                                  \
            FuzzFail(__FILE__, __LINE__, #cond, (detail));                                                            \
    } while (false)

// Text for a message: printable, bytes past ASCII as \xNN.
inline QString Shown(const QByteArray &bytes)
{
    QString s;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f)
            s += QLatin1Char(c);
        else
            s += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return s;
}
