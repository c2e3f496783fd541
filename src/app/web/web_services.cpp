/*
 * Starts the update check and the usage report against the deployment's server, with the network
 * object parented to the main window. The check's callback hands its notice to showUpdateNotice,
 * which shows the new-version dialog and may open the download page or close the window.
 */
#include "app/web/web_services.h"

#include <QPointer>
#include <QWidget>

#include "app/app_state.h"
#include "app/shell/deployment.h"
#include "app/web/update_check.h"
#include "app/web/web_access.h"

namespace app {

void startWebServices(AppState& state, QWidget* mainWindow) {
  const Deployment& d = deployment();
  if (d.serverHost.isEmpty() || !mainWindow) return;
  auto* web = new WebAccess(mainWindow);
  web->setObjectName(QStringLiteral("vendorServer"));
  // The callback can run after the window has been destroyed; a QPointer reads as null by then, so
  // the notice is simply dropped.
  QPointer<QWidget> window = mainWindow;
  checkForUpdate(*web, d.serverHost, d.serverPort, [&state, window](core::UpdateNotice notice) {
    if (window) showUpdateNotice(state, window, notice);
  });
  reportUsage(*web, d.serverHost, d.serverPort, runningOsVersion());
}

void showUpdateNotice(AppState& state, QWidget* mainWindow, core::UpdateNotice notice) {
  if (notice == core::UpdateNotice::None) return;
  QPointer<QWidget> window = mainWindow;
  // Only a dialog result of 1 opens the download page.
  if (state.ui.runNewVersionDialog(static_cast<int>(notice)) == 1) state.ui.openUrl(deployment().pageDownload);
  // The window is checked again through its QPointer because it may be gone by the time the dialog
  // returns.
  if (notice == core::UpdateNotice::Obsolete && window) window->close();
}

}  // namespace app
