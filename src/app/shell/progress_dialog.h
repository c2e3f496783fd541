#pragma once
// A modal progress dialog over work that runs on a thread of its own.

#include <QString>

#include "app/ui_services.h"

class QWidget;

namespace app {

// Shows a dialog with `label`, a progress bar and the button "取消" over
// `parent`, runs `work` on a new thread and returns when it has returned.
// The button (or Esc, or closing the dialog) sets the cancel flag and waits
// for the work to end; the event loop runs all the while.
void runProgressDialog(QWidget* parent, const QString& label, const UiServices::ProgressWork& work);

}  // namespace app
