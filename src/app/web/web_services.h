#pragma once
// What the program does with its vendor's server at start and with the
// update check's notice.

#include "core/web/update_answer.h"

class QWidget;

namespace app {

class AppState;

// Starts the update check and the usage report when the deployment names a
// server; otherwise does nothing at all (no network object is made). The
// requests belong to `mainWindow`: closing the program abandons them.
void startWebServices(AppState& state, QWidget* mainWindow);

// The main window's reaction to a notice: the new-version dialog; "下载最新版"
// opens the download page. After the dialog for a withdrawn version the
// program ends as on exit (the main window closes, which saves the settings).
void showUpdateNotice(AppState& state, QWidget* mainWindow, core::UpdateNotice notice);

}  // namespace app
