#pragma once
// The program's icon, drawn in code: a rounded blue tile with a white
// play mark and a repeat arc.

#include <QIcon>

namespace app {

QIcon programIcon();
QPixmap programIconPixmap(int size);

}  // namespace app
