// The announcement page at the right end of the control panel, fetched from a
// server of the test's own on 127.0.0.1: shown only when it arrives whole,
// placed and sized with the panel, links to the default browser, nothing of
// the page loaded or run, no context menu.
#include <QApplication>
#include <algorithm>
#include <QMenu>
#include <QNetworkProxy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/shell/command_ids.h"
#include "app/shell/content_pane.h"
#include "app/shell/deployment.h"
#include "app/shell/main_window.h"
#include "app/shell/startup.h"
#include "app/view/control_panel.h"
#include "app/web/announcement_page.h"
#include "local_http_server.h"
#include "../shell/shell_fixture.h"

namespace {

using namespace app;
using web_test::Answer;
using web_test::httpAnswer;
using web_test::LocalHttpServer;
using web_test::Way;

// The page's own text, 新课程上线, is what the tests look for to tell whether it was shown. Its style
// sheet, images, script and second link give the tests things that must not be requested or run,
// and its file: link must not reach the browser.
const QByteArray kPage =
    "<html><head><meta charset=\"utf-8\"><title>公告</title>"
    "<link rel=\"stylesheet\" href=\"/style.css\"><script>document.write('script ran')</script></head>"
    "<body><p>新课程上线</p><img src=\"/banner.png\"><img src=\"file:///dev/zero\">"
    "<a href=\"/news/1.html\">查看详情</a> <a href=\"file:///etc/passwd\">local</a></body></html>";

QString url(const LocalHttpServer& server, const char* path) {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(path));
}

// Each test changes the process-wide deployment record; SetUp keeps a copy and TearDown puts it
// back, so a page address or a cleared server host set here never reaches the next test.
class AnnouncementPageTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    saved_ = deployment();
    // A proxy set on the machine could otherwise intercept or refuse the loopback requests.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    deployment().serverHost.clear();  // only the page is this test's subject
  }
  void TearDown() override {
    deployment() = saved_;
    ShellTest::TearDown();
  }

  // The page address goes into the deployment before initProgram reads it; both start-up checks
  // return 1, so start-up goes on to make the window.
  std::unique_ptr<MainWindow> start(AppState& state, const QString& pageUrl) {
    deployment().pageAnnouncement = pageUrl;
    return initProgram(state, {[] { return 1; }, [] { return 1; }});
  }
  // Null when the program made no page, which NoPageWithoutAWebAddress relies on.
  static AnnouncementPage* page(MainWindow* window) { return window->findChild<AnnouncementPage*>(); }
  // Connects before waiting so that a loadEnded emitted during the wait is caught; `shown` is
  // written only when the signal comes, and false is returned if it has not come within waitFor's
  // 20 seconds.
  static bool loaded(AnnouncementPage* p, bool& shown) {
    bool ended = false;
    QObject::connect(p, &AnnouncementPage::loadEnded, p, [&](bool s) {
      ended = true;
      shown = s;
    });
    return LocalHttpServer::waitFor([&] { return ended; });
  }

  // Starts the program with kPage served at /notice.html and waits until it
  // is shown; null when it is not.
  AnnouncementPage* startShowingPage() {
    server_.answer = [](const QByteArray&) { return httpAnswer(kPage, "200 OK", "text/html"); };
    window_ = start(state_, url(server_, "/notice.html"));
    AnnouncementPage* p = window_ ? page(window_.get()) : nullptr;
    bool shown = false;
    // Short-circuit order: loaded runs only for a real page, and `shown` is read only after loaded
    // returned true.
    return p && loaded(p, shown) && shown ? p : nullptr;
  }
  LocalHttpServer server_;
  // Declared before window_, so as members it is destroyed after the window that was started on
  // it; server_, declared first, outlives both.
  AppState state_{ui_};
  std::unique_ptr<MainWindow> window_;

 private:
  Deployment saved_;
};

TEST_F(AnnouncementPageTest, OnlyAWholePageWithStatus200IsShown) {
  struct Case {
    const char* name;
    Answer answer;
    bool shown;
  };
  // Only a whole 200 answer is shown. The 404 and 500 bodies still hold the marker text, so a page
  // shown regardless of its status would fail the check on the page's text. The GB18030 case
  // relies on the charset named in the header, and "not HTTP" sends raw bytes with no status line.
  const Case cases[] = {
      {"page", httpAnswer(kPage, "200 OK", "text/html; charset=utf-8"), true},
      {"GB18030 page", httpAnswer(QByteArray("<p>\xD0\xC2\xBF\xCE\xB3\xCC\xC9\xCF\xCF\xDF</p>"), "200 OK",
                                  "text/html; charset=GB18030"), true},
      {"not found", httpAnswer("<html><body>新课程上线 404</body></html>", "404 Not Found", "text/html"), false},
      {"server error", httpAnswer("新课程上线", "500 Internal Server Error", "text/html"), false},
      {"10 MB page", httpAnswer("<p>新课程上线</p>" + QByteArray(10 * 1024 * 1024, 'x'), "200 OK", "text/html"),
       false},
      {"closed without an answer", Answer{Way::Close, {}, {}}, false},
      {"not HTTP", Answer{Way::AtOnce, "<p>新课程上线</p>", {}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server, state and window for each case, so nothing from the previous case's
    // connection or page carries over.
    LocalHttpServer server;
    server.answer = [&](const QByteArray&) { return c.answer; };
    AppState state(ui_);
    auto window = start(state, url(server, "/notice.html"));
    ASSERT_TRUE(window);
    AnnouncementPage* p = page(window.get());
    ASSERT_NE(p, nullptr);
    bool shown = false;
    ASSERT_TRUE(loaded(p, shown));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(p->toPlainText().contains("新课程上线"), c.shown) << p->toPlainText().toStdString();
    EXPECT_TRUE(window->isVisible()) << "the rest of the program goes on";
  }
}

TEST_F(AnnouncementPageTest, NothingThePageNamesIsFetchedOrRun) {
  LocalHttpServer server;
  // Every other request gets a small "x" answer, so a fetch of a style sheet or image would
  // succeed and be recorded instead of quietly failing.
  server.answer = [](const QByteArray& line) {
    return line.startsWith("GET /notice.html") ? httpAnswer(kPage, "200 OK", "text/html") : httpAnswer("x");
  };
  AppState state(ui_);
  auto window = start(state, url(server, "/notice.html"));
  bool shown = false;
  ASSERT_TRUE(loaded(page(window.get()), shown));
  ASSERT_TRUE(shown);
  // Gives any follow-up fetch 300 ms to reach the server before the request list is checked.
  QTest::qWait(300);
  EXPECT_EQ(server.requestLines(), QList<QByteArray>{"GET /notice.html HTTP/1.1"})
      << "no style sheet, image or second page";
  EXPECT_FALSE(page(window.get())->toPlainText().contains("script ran"));
}

TEST_F(AnnouncementPageTest, SitsAtTheRightEndOfTheControlPanelAndFollowsItsSize) {
  AnnouncementPage* p = startShowingPage();
  ASSERT_NE(p, nullptr);
  QWidget* panel = window_->contentPane()->controlPanel();
  EXPECT_EQ(p->parentWidget(), panel);
  for (int width : {760, 1200, 525, 900}) {
    SCOPED_TRACE(width);
    window_->resize(width, 640);
    // Narrower than the panel's fixed part, the page has no width at all.
    const auto placed = [&] { return std::max(0, p->width()) == std::max(0, panel->width() - 613); };
    // The resize reaches the children through queued layout events, so this waits up to two
    // seconds; the check follows on its own so that a timeout reports both widths.
    LocalHttpServer::waitFor(placed, 2000);
    EXPECT_TRUE(placed()) << "panel width " << panel->width() << ", page width " << p->width();
    EXPECT_EQ(p->pos(), QPoint(610, 5));
    EXPECT_EQ(p->height(), 75);
  }
}

// The point inside the page's viewport where `text` is shown.
QPoint pointOf(AnnouncementPage* p, const QString& text) {
  // find selects the first occurrence; moving one character into it puts the cursor inside the
  // text, so the centre of its rectangle lies on the text itself.
  QTextCursor c = p->document()->find(text);
  c.setPosition(c.selectionStart() + 1);
  return p->cursorRect(c).center();
}

TEST_F(AnnouncementPageTest, WebLinksOpenInTheDefaultBrowserOthersDoNothing) {
  AnnouncementPage* p = startShowingPage();
  ASSERT_NE(p, nullptr);
  // Wide enough that both links lie within the visible page; the short wait lets the new layout
  // settle.
  window_->resize(1400, 640);
  QTest::qWait(20);

  QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, pointOf(p, "查看详情"));
  // The relative href comes back resolved against the page's own address, on the test's server.
  EXPECT_EQ(ui_.urls, QStringList{url(server_, "/news/1.html")});
  EXPECT_EQ(p->toPlainText().contains("新课程上线"), true) << "the page itself stays";

  ui_.urls.clear();
  QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, pointOf(p, "local"));
  EXPECT_TRUE(ui_.urls.isEmpty());
}

TEST_F(AnnouncementPageTest, RightClickShowsNoContextMenu) {
  AnnouncementPage* p = startShowingPage();
  ASSERT_NE(p, nullptr);
  QWindow* handle = window_->windowHandle();
  ASSERT_NE(handle, nullptr);
  // Through the window, as the platform delivers it, so that Qt makes the
  // context-menu event a right click would make.
  const QPoint at = p->viewport()->mapTo(window_.get(), pointOf(p, "新课程上线"));
  QTest::mouseClick(handle, Qt::RightButton, {}, at);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(window_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).isEmpty());
}

TEST_F(AnnouncementPageTest, SilentServerLeavesTheAreaEmptyAndTheProgramWorking) {
  LocalHttpServer server;
  server.answer = [](const QByteArray&) { return Answer{Way::Never, {}, {}}; };
  AppState state(ui_);
  auto window = start(state, url(server, "/notice.html"));
  // Only the page's request is expected here, since SetUp cleared the server host and no update
  // requests are made.
  ASSERT_TRUE(LocalHttpServer::waitFor([&] { return server.heads.size() == 1; }));
  window->command(cmd::kFontLarge);
  EXPECT_EQ(state.settings.fs, 2);
  EXPECT_TRUE(page(window.get())->toPlainText().isEmpty());
  window->command(cmd::kExit);
  window.reset();
  // Destroying the window must close the page request that was still waiting.
  EXPECT_TRUE(LocalHttpServer::waitFor([&] { return server.disconnections == 1; }));
}

TEST_F(AnnouncementPageTest, NoPageWithoutAWebAddress) {
  // An empty address, a file: address, text that is no address, and a scheme with no host: none of
  // them gives a page.
  for (const char* address : {"", "file:///etc/hostname", "not an address", "http://"}) {
    SCOPED_TRACE(address);
    AppState state(ui_);
    auto window = start(state, QString::fromUtf8(address));
    ASSERT_TRUE(window);
    EXPECT_EQ(page(window.get()), nullptr);
  }
}

}  // namespace
