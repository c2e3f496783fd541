#pragma once
// SIGTERM, SIGHUP and SIGINT end the program the way the end of the desktop
// session does. The handler itself only writes the signal's number into a
// socket pair (write() is safe in a signal handler; nothing else the program
// does is); the user-interface thread reads it from its event loop, also from
// a modal dialog's, and runs the given end there.

#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace app {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

  // Installs the handlers; `onSignal` runs on the thread that made this
  // object with the number of each signal received. One instance at a time.
  explicit TerminationSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
  // Restores the default handlers.
  ~TerminationSignals() override;

 private:
  void readPending();

  std::function<void(int)> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace app
