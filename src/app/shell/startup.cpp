#include "app/shell/startup.h"

#include <QGuiApplication>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "app/app_state.h"
#include "app/shell/content_pane.h"
#include "app/shell/instance_lock.h"
#include "app/shell/main_window.h"
#include "app/shell/program_dir.h"
#include "app/shell/qt_ui_services.h"
#include "app/shell/window_factory.h"
#include "app/string_table.h"
#include "app/web/web_services.h"
#include "core/shell/companion_programs.h"
#include "media/player.h"

namespace app {

namespace {

// The audio check asks the sound server for its outputs; a server that does
// not answer would hold it (and the unpainted window) for half a minute. It
// runs beside the event loop, and an answer that has not come in this time
// counts as no usable output.
constexpr auto kAudioCheckLimit = std::chrono::seconds(8);

int boundedAudioCheck(UiServices& ui, const std::function<int()>& check) {
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> result = answer->get_future();
  // Detached: when the server never answers, the check is left behind.
  std::thread([answer, check] { answer->set_value(check()); }).detach();
  int audio = 0;
  ui.runBusy([&] {
    if (result.wait_for(kAudioCheckLimit) == std::future_status::ready) audio = result.get();
  });
  return audio;
}

}  // namespace

StartupChecks systemStartupChecks() {
  StartupChecks checks;
  checks.requiredFiles = [] {
    const QByteArray path = qgetenv("PATH");
    return core::checkRequiredFiles(std::filesystem::path(programDir().toStdString()),
                                    std::string_view(path.constData(), path.size()));
  };
  checks.audioComponents = [] { return media::checkAudioComponents(); };
  return checks;
}

std::unique_ptr<MainWindow> initProgram(AppState& state, const StartupChecks& checks) {
  holdInstanceLock();

  state.settings = core::loadSettings();
  state.settings.channel = 0;
  state.topMost = 0;

  auto window = std::make_unique<MainWindow>(state);
  if (auto* qtUi = dynamic_cast<QtUiServices*>(&state.ui)) qtUi->setDialogParent(window.get());
  // The settings are saved when the desktop session ends (the window stays:
  // the session may go on), and whenever the event loop ends, however it was
  // ended, by the same path that asks nothing.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, window.get(),
                   [&state](QSessionManager&) { state.onEndSession(); });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.get(),
                   [&state] { state.onEndSession(); });

  createHtmlHost(state, window->contentPane()->controlPanel());

  state.showPractice();
  window->resize(760, 640);
  window->show();
  window->contentPane()->listPane()->setFocus();

  const int files = checks.requiredFiles ? checks.requiredFiles() : 1;
  const int audio =
      files == 1 && checks.audioComponents ? boundedAudioCheck(state.ui, checks.audioComponents) : 1;
  if (files == 1 && audio == 1) {
    startWebServices(state, window.get());
    return window;
  }
  const int textId = files != 1 ? 139 : audio == -1 ? 140 : 141;
  state.ui.showMessage(stringText(kIdProductTitle), stringText(textId), MessageIcon::Error, false);
  state.shutdown();
  return nullptr;
}

}  // namespace app
