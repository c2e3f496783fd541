#pragma once
// The program's icon, drawn in code: a rounded blue tile with a white
// play mark and a repeat arc.

#include <QIcon>

class QPainter;

namespace app {

QIcon programIcon();
QPixmap programIconPixmap(int size);
// Draws the icon into the square (0, 0, size, size) of `p`'s current
// coordinates; the painter's state is left as it was. Also used to write the
// icon files of the installed program.
void paintProgramIcon(QPainter& p, qreal size);

}  // namespace app
