#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/view/adjust_time_dialog.h"
#include "app/view/edit_text_dialog.h"
#include "view_fixture.h"

namespace app::testing {
namespace {

TEST(EditTextDialog, OnlyARealChangeMarksTheTableModified) {
  ViewFixture f;
  f.open({0, 1000, 2000}, 1);
  {
    EditTextDialog same(f.state, 1);
    EXPECT_EQ(same.textEdit()->toPlainText(), "line 1");
    same.accept();
    EXPECT_EQ(same.result(), kLineUnchanged);
    EXPECT_FALSE(f.state.table->modified);
  }
  EditTextDialog changed(f.state, 1);
  changed.textEdit()->setPlainText("Line 1");  // one letter differs in case
  changed.accept();
  EXPECT_EQ(changed.result(), kLineChanged);
  EXPECT_TRUE(f.state.table->modified);
  EXPECT_EQ(f.state.table->lineAt(1).text, u"Line 1");
  EXPECT_EQ(f.sentence->shownText(), "Line 1");
}

TEST(EditTextDialog, StoredTextHasNoLineBreaksAndAtMost511Units) {
  EXPECT_EQ(lineTextFromEdit("a\nb\r\nc"), u"a b  c");
  EXPECT_EQ(lineTextFromEdit(QString(600, u'x')).size(), core::kMaxLineTextUnits);
}

// The list's menu pauses playback before the dialog opens; the edited row
// shows its new text, and closing the file would now ask to save.
TEST(EditTextDialog, FromTheListMenu) {
  ViewFixture f;
  f.open({0, 1000, 2000});
  f.state.playState = 2;
  f.selectRow(2);
  int stateWhileOpen = -1;
  onNextDialog([&](QDialog& d) {
    stateWhileOpen = f.state.playState;
    dynamic_cast<EditTextDialog&>(d).textEdit()->setPlainText("changed");
    d.accept();
  });
  f.list->editSelectedText();
  EXPECT_EQ(stateWhileOpen, 1);
  EXPECT_EQ(f.state.playState, 1);
  EXPECT_EQ(f.cell(2, ListModel::kText), "changed");
  EXPECT_TRUE(f.state.table->modified);
}

// An accepted edit is what makes closing the file ask whether to save.
TEST(EditTextDialog, AnEditMakesClosingAskToSave) {
  QTemporaryDir home;  // closing stores the offset in the data folder
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  qputenv("HOME", home.path().toUtf8());
  for (bool edit : {false, true}) {
    ViewFixture f;
    f.open({0, 1000});
    f.state.lrcPath = home.filePath("a.lrc");
    if (edit) {
      EditTextDialog dialog(f.state, 0);
      dialog.textEdit()->setPlainText("changed");
      dialog.accept();
    }
    f.ui.answer = Answer::No;
    EXPECT_TRUE(f.state.closeFile());
    ASSERT_EQ(f.ui.messages.size(), edit ? 1 : 0);
    if (edit) {
      EXPECT_TRUE(f.ui.messages[0].contains(QStringLiteral("是否保存对字幕所做的修改？")));
    }
  }
}

TEST(AdjustTimeDialog, RefusedTimesKeepTheDialogOpenWithTheTextSelected) {
  ViewFixture f;
  f.open({1000, 2000, 3000});
  AdjustTimeDialog dialog(f.state, 1);
  dialog.show();
  EXPECT_EQ(dialog.timeEdit()->text(), "00:02.00");
  for (const char* typed : {"00:03.00", "0:02.50", "00:2.50", "abc"}) {
    dialog.timeEdit()->setText(typed);
    dialog.timeEdit()->deselect();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << typed;
    EXPECT_EQ(dialog.timeEdit()->selectedText(), typed);
  }
  EXPECT_EQ(f.ui.errorSounds, 4);
  EXPECT_FALSE(f.state.table->modified);

  dialog.timeEdit()->setText("00:02.01");
  dialog.accept();
  EXPECT_EQ(dialog.result(), kLineChanged);
  EXPECT_EQ(f.state.table->lineAt(1).startMs, 2010);
  EXPECT_TRUE(f.state.table->modified);
}

// 确定 on the time the dialog opened with changes nothing: on the shifted
// scale of a user offset, and past the first hour, where the time shows as
// total minutes.
TEST(AdjustTimeDialog, TheSameTimeChangesNothing) {
  ViewFixture f;
  f.open({1000, 2000, 3000});
  f.state.setOffset(500);  // the dialog works on the shifted scale
  ViewFixture late;
  late.open({3500000, 4500000, 7300000});
  for (ViewFixture* g : {&f, &late}) {
    AdjustTimeDialog dialog(g->state, 1);
    EXPECT_EQ(dialog.timeEdit()->text(), g == &f ? "00:01.50" : "75:00.00");
    dialog.accept();
    EXPECT_EQ(dialog.result(), kLineUnchanged);
    EXPECT_FALSE(g->state.table->modified);
    EXPECT_EQ(g->ui.errorSounds, 0);
  }
}

TEST(AdjustTimeDialog, FromTheListMenuUpdatesTheTimeCell) {
  ViewFixture f;
  f.open({1000, 2000, 3000});
  f.selectRow(0);
  onNextDialog([&](QDialog& d) {
    dynamic_cast<AdjustTimeDialog&>(d).timeEdit()->setText("00:00.00");
    d.accept();
  });
  f.list->adjustSelectedTime();
  EXPECT_EQ(f.cell(0, ListModel::kTime), "00:00.00");
  EXPECT_EQ(f.state.table->lineAt(0).startMs, 0);
}

}  // namespace
}  // namespace app::testing
