// The real program, started on the offscreen platform, ends on SIGTERM,
// SIGHUP and SIGINT the way the end of the desktop session does: settings
// saved, exit code 0, also while a modal message box waits for an answer.
#include <QProcess>
#include <QThread>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

#include "app/shell/termination_signals.h"
#include "core/settings/settings_store.h"
#include "shell_fixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The handlers are in place once the process catches every signal of the
// set (SigCgt in /proc).
bool catchesTerminationSignals(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    for (const int s : app::TerminationSignals::kSignals) {
      if ((caught & (1ULL << (s - 1))) == 0) return false;
    }
    return true;
  }
  return false;
}

class TerminationTest : public shell_test::ShellTest {};

TEST_F(TerminationTest, SignalSavesTheSettingsAndEndsTheProgram) {
  const struct {
    int signal;
    bool modal;  // a fatal start-up message waits for an answer
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGTERM, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.modal ? " modal" : ""));
    // An options file holding one key: the program's save writes them all
    // and keeps the one it read.
    fs::remove_all(optionsFile().parent_path());
    fs::create_directories(optionsFile().parent_path());
    std::ofstream(optionsFile(), std::ios::binary) << "[options]\r\nlrcMode=2\r\n";

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Without the companion programs start-up stops at its fatal message box.
    if (c.modal) env.insert(QStringLiteral("PATH"), QString::fromStdString((root_ / "empty").string()));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TIVRANO_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    const qint64 pid = program.processId();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!catchesTerminationSignals(pid) && std::chrono::steady_clock::now() < deadline) {
      QThread::msleep(20);
    }
    ASSERT_TRUE(catchesTerminationSignals(pid));
    // Let it reach its event loop (or its message box) before the signal.
    QThread::msleep(500);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), c.signal), 0);
    ASSERT_TRUE(program.waitForFinished(60000)) << "still running after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "killed by the signal";
    EXPECT_EQ(program.exitCode(), 0);

    const std::string bytes = readAll(optionsFile());
    ASSERT_TRUE(bytes.starts_with("\xFF\xFE")) << "options.ini not written by the program";
    EXPECT_NE(bytes.find(std::string("t\0o\0t\0a\0l\0C\0o\0u\0n\0t\0", 20)), std::string::npos);
    EXPECT_EQ(core::loadSettings().lrcMode, 2);
  }
}

}  // namespace
