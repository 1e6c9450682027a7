// Draws the program's icon from its vector art into one PNG file per size, at
// build time: IconRender SVG FOLDER SIZE... writes FOLDER/velmora-SIZE.png.
// The tray icon is made of these pictures, so that a program that stays in
// the tray never loads the SVG renderer.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: IconRender SVG FOLDER SIZE...\n");
        return 2;
    }
    QSvgRenderer art(QString::fromLocal8Bit(argv[1]));
    if (!art.isValid()) {
        std::fprintf(stderr, "IconRender: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        art.render(&painter);
        painter.end();
        const QString file =
            QStringLiteral("%1/velmora-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!picture.save(file, "PNG")) {
            std::fprintf(stderr, "IconRender: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
