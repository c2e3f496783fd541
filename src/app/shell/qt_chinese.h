#pragma once
// Qt's own texts (standard buttons, the file chooser, the context menus of
// text fields) in Chinese like the rest of the program, whatever the system
// locale: Qt's translation "qtbase_zh_CN.qm" from Qt's translations folder,
// else from "translations" beside the program.

namespace app {

// Installs the translation on the application; returns whether it was found.
// Call once, after the QApplication exists and before any window is made.
bool installQtChinese();

}  // namespace app
