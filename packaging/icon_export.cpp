// Writes the program's icon, as the program draws it, into a hicolor icon
// theme tree: OUT/hicolor/NxN/apps/NAME.png for each pixel size and
// OUT/hicolor/scalable/apps/NAME.svg.
// Usage: icon_export OUT NAME
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "app/shell/program_icon.h"

// Needs exactly two arguments; it exits with 2 on a wrong count and with 1 when a folder or file
// cannot be written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_export OUT NAME\n");
    return 2;
  }
  // Set before the QGuiApplication below is built, because the platform is chosen when it is
  // built; this lets the export run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const QString name = QString::fromLocal8Bit(argv[2]);

  for (int size : {48, 128, 256}) {
    const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Areas the icon does not paint stay transparent in the PNG.
    image.fill(Qt::transparent);
    {
      // The painter lives only inside this block, so it has finished drawing before the image is
      // saved.
      QPainter p(&image);
      app::paintProgramIcon(p, size);
    }
    if (!out.mkpath(folder) || !image.save(out.filePath(folder + "/" + name + ".png"))) {
      std::fprintf(stderr, "icon_export: cannot write %s\n", qPrintable(out.filePath(folder)));
      return 1;
    }
  }

  const QString folder = QStringLiteral("hicolor/scalable/apps");
  // Fails with 1 and prints no message.
  if (!out.mkpath(folder)) return 1;
  QSvgGenerator svg;
  svg.setFileName(out.filePath(folder + "/" + name + ".svg"));
  svg.setSize(QSize(256, 256));
  svg.setViewBox(QRect(0, 0, 256, 256));
  svg.setTitle(name);
  {
    // The SVG file is completed when this painter ends at the close of the block, before main
    // returns.
    QPainter p(&svg);
    app::paintProgramIcon(p, 256);
  }
  return 0;
}
