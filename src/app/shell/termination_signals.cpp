/*
 * Turns termination signals into event-loop calls. The constructor makes a non-blocking socket
 * pair, watches its read end with a notifier and installs a handler that writes one byte per
 * signal to the other end. readPending drains those bytes and passes each one to the callback. The
 * descriptors live in file-level state, so only one instance can work at a time.
 */
#include "app/shell/termination_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace app {
namespace {

// [0] read by the event loop, [1] written by the handler; -1 when closed.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signalNumber) {
  // A write can change errno, so the handler saves and restores it to leave the interrupted code's
  // errno as it was.
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // Non-blocking: when the pipe is full, enough is pending already.
  if (signalPipe[1] >= 0) (void)::write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
    return;  // the signals keep their default action
  }
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) ::sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (notifier_ == nullptr) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // The handlers go back to the default before the descriptors close, so a later signal cannot
  // write into a closed or reused descriptor.
  for (const int s : kSignals) ::sigaction(s, &action, nullptr);
  delete notifier_;
  notifier_ = nullptr;
  for (int& fd : signalPipe) {
    ::close(fd);
    fd = -1;
  }
}

void TerminationSignals::readPending() {
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(signalPipe[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t k = 0; k < n; ++k) onSignal_(bytes[k]);
  }
}

}  // namespace app
