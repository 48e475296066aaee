// glademark-icons FOLDER SIZE... : writes the program's icon as
// FOLDER/<size>x<size>/apps/glademark.png for each size (build-time tool).
#include "ui/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        err << "usage: glademark-icons FOLDER SIZE...\n";
        return 2;
    }
    const QIcon icon = ProgramIcon();
    for (const QString &text : args.mid(1)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0) {
            err << "not a size: " << text << '\n';
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.first()).arg(size);
        QImage image = icon.pixmap(QSize(size, size)).toImage();
        // 22 pixels is not drawn as such; freedesktop wants the exact size in each folder.
        if (image.size() != QSize(size, size))
            image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/glademark.png"), "PNG")) {
            err << "cannot write " << folder << "/glademark.png\n";
            return 1;
        }
    }
    return 0;
}
