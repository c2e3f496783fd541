#pragma once
// Geometry and fonts shared by the panes and dialogs: layouts are given in
// dialog units, 1.5 pixels each, rounded to the nearest pixel.

#include <QFont>
#include <QRect>

namespace app {

constexpr int duToPx(double units) { return static_cast<int>(units * 1.5 + 0.5); }

inline QRect duRect(double x, double y, double w, double h) {
  return QRect(duToPx(x), duToPx(y), duToPx(w), duToPx(h));
}

// The frame of every dialog of the program: a title and a close box, no
// minimise, maximise or context-help buttons, not resizable by its frame.
inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The panes' and dialogs' own font: "宋体" at 9 points (12 pixels).
QFont dialogFont();

}  // namespace app
