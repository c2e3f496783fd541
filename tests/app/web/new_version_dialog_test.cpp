// The new-version dialog: its text for each notice and the result of each way out.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/web/new_version_dialog.h"

namespace {

using app::NewVersionDialog;

TEST(NewVersionDialog, ShowsTheNoticeTextAndAnswers1ForDownload2Otherwise) {
  struct Case {
    int notice;
    const char* way;  // "download", "cancel", "esc"
    const char16_t* text;
    int result;
  };
  // The two notice numbers each show their own text; download returns 1, while cancel and Escape
  // both return 2.
  const Case cases[] = {
      {32870, "download", u"已发布新版本", 1}, {32870, "cancel", u"已发布新版本", 2},
      {32869, "download", u"此版本已经被废弃", 1}, {32869, "esc", u"此版本已经被废弃", 2},
      {32869, "cancel", u"此版本已经被废弃", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.notice << " " << c.way);
    NewVersionDialog dialog(c.notice);
    EXPECT_EQ(dialog.windowTitle(), "Tivrano英语复读机 - 新版发布");
    EXPECT_EQ(dialog.textBox()->toPlainText(), QString::fromUtf16(c.text));
    EXPECT_TRUE(dialog.textBox()->isReadOnly());
    EXPECT_TRUE(dialog.downloadButton()->isDefault());
    EXPECT_EQ(dialog.size(), QSize(377, 170));  // 251 x 113 dialog units
    const std::string way = c.way;
    // Queued with a zero timer so that it runs inside exec's event loop; it must be queued before
    // exec, which does not return until the dialog closes.
    QTimer::singleShot(0, &dialog, [&] {
      if (way == "download") dialog.downloadButton()->click();
      else if (way == "cancel") dialog.cancelButton()->click();
      else QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), c.result);
  }
}

}  // namespace
