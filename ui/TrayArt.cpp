#include "ui/TrayArt.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>

QIcon trayArt() {
    QIcon icon;
    const QDir pictures(QStringLiteral(":/tray"));
    for (const QString& name : pictures.entryList(QDir::Files)) {
        // Read as the PNG they are: a reader left to find the format asks
        // every image plug-in installed, and loads each, before it tries its own.
        QImageReader reader(pictures.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}
