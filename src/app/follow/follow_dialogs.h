#pragma once
// The follow-read window's small modal dialogs.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace app {

// "选择录音设备": the names in a list with `selected` marked. Returns the
// chosen index, or -1 when cancelled. OK without a selection calls
// `rejectSound` and keeps the dialog open.
int runDeviceChooser(QWidget* parent, const QStringList& names, int selected,
                     const std::function<void()>& rejectSound);

// The device's properties under its name as caption, at (30, 30) from the
// parent window's corner.
void runDeviceProperties(QWidget* parent, const QString& caption, const QString& text);

}  // namespace app
