// The update check and the usage report against a server of the test's own on
// 127.0.0.1: the exact requests, the reaction to each kind of answer (seen
// through the dialog interface), start-up and exit never waiting for the
// network, and no network object at all without a server in the deployment.
#include <sys/utsname.h>

#include <QElapsedTimer>
#include <algorithm>
#include <QNetworkProxy>
#include <cstdio>

#include "app/shell/command_ids.h"
#include "app/shell/deployment.h"
#include "app/shell/main_window.h"
#include "app/shell/startup.h"
#include "app/web/web_access.h"
#include "local_http_server.h"
#include "../shell/shell_fixture.h"

namespace {

using namespace app;
namespace fs = std::filesystem;
using web_test::Answer;
using web_test::httpAnswer;
using web_test::LocalHttpServer;
using web_test::Way;

// The exact line of the update request for version 2.0.5; the cases tell the update request apart
// from the usage report by comparing with it.
const QByteArray kUpdateLine = "GET /repeater/ver.php?ver=2.0.5 HTTP/1.1";

// Records the notices shown and answers each with `choice`.
class NoticeUi : public shell_test::FakeUi {
 public:
  // Records each notice number and answers as though `choice` was pressed: 1 for download, 2 for
  // cancel.
  int runNewVersionDialog(int notice) override {
    notices.push_back(notice);
    return choice;
  }
  std::vector<int> notices;
  int choice = 2;
};

class UpdateCheckTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    saved_ = deployment();
    // Whatever the machine's proxy settings, the tests talk to loopback directly.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  }
  void TearDown() override {
    deployment() = saved_;
    ShellTest::TearDown();
  }

  // Starts the program against 127.0.0.1:port.
  std::unique_ptr<MainWindow> start(AppState& state, quint16 port) {
    // pageDownload only has to match what the UI records; the tests compare it with the addresses
    // handed to openUrl.
    deployment().serverHost = QStringLiteral("127.0.0.1");
    deployment().serverPort = port;
    deployment().pageDownload = QStringLiteral("http://127.0.0.1:9/download");
    return initProgram(state, {[] { return 1; }, [] { return 1; }});
  }

  // Found by object name; null when the program made no request object.
  static WebAccess* requests(MainWindow* window) { return window->findChild<WebAccess*>("vendorServer"); }

  // Runs the event loop until both requests have ended and their results have
  // been handled.
  static bool settle(MainWindow* window, int timeoutMs = 20000) {
    WebAccess* web = requests(window);
    // A missing request object counts as settled, so runs without one do not sit through the
    // 20-second wait.
    const bool ended = LocalHttpServer::waitFor([&] { return !web || web->pendingCount() == 0; }, timeoutMs);
    // The extra 50 ms lets work queued when a request ended (a dialog, an exit) run before the
    // checks.
    QTest::qWait(50);
    return ended;
  }

  NoticeUi noticeUi_;

 private:
  Deployment saved_;
};

// The running kernel's "major.minor", read here independently of the program.
QByteArray kernelMajorMinor() {
  utsname u{};
  uname(&u);
  int major = 0, minor = 0;
  // A release such as "6.8.0-45-generic" yields 6 and 8 and so "6.8"; if it does not parse, both
  // stay 0 and the result is "0.0".
  std::sscanf(u.release, "%d.%d", &major, &minor);
  return QByteArray::number(major) + "." + QByteArray::number(minor);
}

TEST_F(UpdateCheckTest, BothRequestsCarryTheFixedLineAndHeaders) {
  LocalHttpServer server;
  AppState state(noticeUi_);
  auto window = start(state, server.port());
  ASSERT_TRUE(window);
  ASSERT_TRUE(LocalHttpServer::waitFor([&] { return server.heads.size() == 2; }));
  settle(window.get());

  QList<QByteArray> lines = server.requestLines();
  // Arrival order is not fixed; once sorted, the usageLog line comes before the ver.php line, as
  // listed below.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (QList<QByteArray>{
                       "GET /repeater/usageLog.php?ver=2.0.5&os=" + kernelMajorMinor() + " HTTP/1.1",
                       kUpdateLine}));
  for (const QByteArray& head : server.heads) {
    SCOPED_TRACE(head.toStdString());
    // Splitting on '\n' leaves a '\r' at the end of each line, which trimmed() removes; header
    // names are compared without regard to case.
    const QList<QByteArray> fields = head.split('\n');
    auto value = [&](const QByteArray& name) -> QByteArray {
      for (const QByteArray& f : fields) {
        const qsizetype colon = f.indexOf(':');
        if (colon > 0 && f.left(colon).trimmed().toLower() == name.toLower()) return f.mid(colon + 1).trimmed();
      }
      return "(absent)";
    };
    EXPECT_EQ(value("User-Agent"), "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)");
    EXPECT_EQ(value("UA-CPU"), "x86");
    EXPECT_EQ(value("Accept"), "*/*");
    EXPECT_EQ(value("Cache-Control"), "no-cache");
    EXPECT_EQ(value("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(value("Referer"), "(absent)");
    EXPECT_EQ(value("Authorization"), "(absent)");
    EXPECT_EQ(value("Cookie"), "(absent)");
    EXPECT_EQ(value("Content-Length"), "(absent)") << "no body";
  }
}

TEST_F(UpdateCheckTest, EachAnswerLeadsToItsNoticeOrToNothing) {
  const QByteArray errorPage =
      "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1>_tell</body></html>";
  struct Case {
    const char* name;
    Answer answer;
    int choice;             // the button the user presses
    int notice;             // 0: no dialog
    bool downloadOpened;
    bool programEnds;
  };
  // "_tell" gives notice 32870 and "_must" gives 32869, and only at the very start of the body in
  // lower case. A "_must" answer ends the program whatever the user presses, even under status
  // 500, and a 10 MB body that starts with "_tell" still gives its notice.
  const Case cases[] = {
      {"tell, download", httpAnswer("_tell 2.1.0 is out"), 1, 32870, true, false},
      {"tell, cancel", httpAnswer("_tell"), 2, 32870, false, false},
      {"must exactly, download", httpAnswer("_must"), 1, 32869, true, true},
      {"must, cancel", httpAnswer("_must\r\nplease update"), 2, 32869, false, true},
      {"must with a server error status", httpAnswer("_must", "500 Internal Server Error"), 2, 32869, false, true},
      {"tell in a 10 MB body", httpAnswer("_tell" + QByteArray(10 * 1024 * 1024, 'x')), 2, 32870, false, false},
      {"garbage", httpAnswer("\x01\xff garbage \x80"), 1, 0, false, false},
      {"blank before the marker", httpAnswer(" _tell"), 1, 0, false, false},
      {"capitals", httpAnswer("_MUST"), 1, 0, false, false},
      {"HTML error page", httpAnswer(errorPage, "404 Not Found", "text/html"), 1, 0, false, false},
      {"empty", httpAnswer(""), 1, 0, false, false},
      {"10 MB body", httpAnswer(QByteArray(10 * 1024 * 1024, 'x')), 1, 0, false, false},
      {"marker after 63 bytes", httpAnswer(QByteArray(63, ' ') + "_tell"), 1, 0, false, false},
      {"connection closed without an answer", Answer{Way::Close, {}, {}}, 1, 0, false, false},
      {"not HTTP", Answer{Way::AtOnce, "_tell", {}}, 1, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed so that an options file found afterwards can only have been saved by this case's
    // exit.
    fs::remove_all(optionsFile().parent_path());
    noticeUi_.notices.clear();
    noticeUi_.urls.clear();
    noticeUi_.choice = c.choice;
    LocalHttpServer server;
    // Only the update request gets the case's answer; the usage report always gets "ok".
    server.answer = [&](const QByteArray& line) { return line == kUpdateLine ? c.answer : httpAnswer("ok"); };
    AppState state(noticeUi_);
    // Starts at 0 so that a notice taken for the font command with the same number would show up
    // as a changed size.
    state.settings.fs = 0;
    auto window = start(state, server.port());
    ASSERT_TRUE(window);
    ASSERT_TRUE(settle(window.get()));

    EXPECT_EQ(noticeUi_.notices, c.notice ? std::vector<int>{c.notice} : std::vector<int>{});
    EXPECT_EQ(noticeUi_.urls,
              c.downloadOpened ? QStringList{"http://127.0.0.1:9/download"} : QStringList{});
    EXPECT_EQ(window->isVisible(), !c.programEnds);
    EXPECT_EQ(fs::exists(optionsFile()), c.programEnds) << "settings saved as on exit";
    EXPECT_EQ(state.settings.fs, 0) << "a notice is not the font-size command of the same number";
  }
}

TEST_F(UpdateCheckTest, FontSizeCommandsOfTheSameNumbersShowNoNotice) {
  LocalHttpServer server;
  // A server that never answers keeps both requests pending, so no real notice can turn up during
  // the test.
  server.answer = [](const QByteArray&) { return Answer{Way::Never, {}, {}}; };
  AppState state(noticeUi_);
  auto window = start(state, server.port());
  ASSERT_TRUE(window);
  window->command(cmd::kFontMedium);  // 32869
  EXPECT_EQ(state.settings.fs, 1);
  window->command(cmd::kFontLarge);  // 32870
  EXPECT_EQ(state.settings.fs, 2);
  QTest::qWait(50);
  EXPECT_TRUE(noticeUi_.notices.empty());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(UpdateCheckTest, SlowAnswerIsHandledWhenItsMarkerHasArrivedAndTheWindowWorksMeanwhile) {
  LocalHttpServer server;
  Answer slow = httpAnswer("_tell and more text that takes a long time");
  // The head goes out at once and the body one byte a second: "_tell" is complete after about 5
  // seconds, the whole 42-byte body only after about 42, longer than the 20-second wait below.
  slow.way = Way::BodyByteBySecond;
  server.answer = [&](const QByteArray& line) { return line == kUpdateLine ? slow : httpAnswer(""); };
  AppState state(noticeUi_);
  auto window = start(state, server.port());
  ASSERT_TRUE(window);
  ASSERT_TRUE(LocalHttpServer::waitFor([&] { return server.heads.size() == 2; }));
  // While the answer trickles in, the window takes commands.
  window->command(cmd::kFontLarge);
  EXPECT_EQ(state.settings.fs, 2);
  EXPECT_TRUE(noticeUi_.notices.empty());
  // "_tell" is five bytes: the notice comes then, not after the whole body.
  ASSERT_TRUE(LocalHttpServer::waitFor([&] { return !noticeUi_.notices.empty(); }, 20000));
  EXPECT_EQ(noticeUi_.notices, std::vector<int>{32870});
  // The usage report closes at once; the slow request counts only if the program stops reading and
  // closes its connection early.
  EXPECT_TRUE(LocalHttpServer::waitFor([&] { return server.disconnections == 2; }))
      << "the reading stopped and the connection was closed";
}

TEST_F(UpdateCheckTest, SilentServerDelaysNeitherStartNorExit) {
  LocalHttpServer server;
  server.answer = [](const QByteArray&) { return Answer{Way::Never, {}, {}}; };
  AppState state(noticeUi_);
  auto window = start(state, server.port());
  ASSERT_TRUE(window) << "start-up returned before any answer";
  ASSERT_TRUE(LocalHttpServer::waitFor([&] { return server.heads.size() == 2; }));
  window->command(cmd::kFontMedium);
  EXPECT_EQ(state.settings.fs, 1) << "the window works while both requests wait";
  EXPECT_EQ(requests(window.get())->pendingCount(), 2);

  // Exit: the requests' own deadline is a minute; leaving must not wait for it.
  QElapsedTimer clock;
  clock.start();
  window->command(cmd::kExit);
  window.reset();
  // Well under the requests' one-minute deadline, so exit did not wait for them.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(fs::exists(optionsFile()));
  EXPECT_TRUE(LocalHttpServer::waitFor([&] { return server.disconnections == 2; }))
      << "the pending requests were abandoned";
  EXPECT_TRUE(noticeUi_.notices.empty());
}

TEST_F(UpdateCheckTest, RefusedConnectionShowsNothing) {
  AppState state(noticeUi_);
  // Nothing listens on this port, so both requests fail at once.
  auto window = start(state, web_test::refusedPort());
  ASSERT_TRUE(window);
  ASSERT_TRUE(settle(window.get()));
  EXPECT_TRUE(noticeUi_.notices.empty());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(UpdateCheckTest, WithoutServerOrPageNoNetworkObjectIsMade) {
  deployment().serverHost.clear();
  deployment().pageAnnouncement.clear();
  // The count runs over the whole process, so it is compared with its own earlier value rather
  // than with zero.
  const int before = WebAccess::managersCreated();
  AppState state(noticeUi_);
  auto window = initProgram(state, {[] { return 1; }, [] { return 1; }});
  ASSERT_TRUE(window);
  QTest::qWait(100);
  EXPECT_EQ(window->findChildren<WebAccess*>().size(), 0);
  window->command(cmd::kExit);
  window.reset();
  EXPECT_EQ(WebAccess::managersCreated(), before);
}

TEST_F(UpdateCheckTest, NoRequestsWhenAStartUpCheckFails) {
  LocalHttpServer server;
  deployment().serverHost = QStringLiteral("127.0.0.1");
  deployment().serverPort = server.port();
  AppState state(noticeUi_);
  // The first start-up check returns 0, so initProgram makes no window; the 200 ms wait gives any
  // late connection time to show up.
  auto window = initProgram(state, {[] { return 0; }, [] { return 1; }});
  EXPECT_FALSE(window);
  QTest::qWait(200);
  EXPECT_EQ(server.connections, 0);
}

}  // namespace
