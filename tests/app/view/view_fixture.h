#pragma once
// An AppState with an open table and a Player that has no pipeline (it plays
// nothing), with the real list, sentence panel and control panel wired in as
// its views, on the offscreen platform.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <initializer_list>

#include "app/app_state.h"
#include "app/view/control_panel.h"
#include "app/view/list_model.h"
#include "app/view/list_pane.h"
#include "app/view/sentence_panel.h"

namespace app::testing {

class RecordingUi : public UiServices {
 public:
  Answer showMessage(const QString& caption, const QString& text, MessageIcon, bool yesNo) override {
    messages.push_back(caption + u'|' + text);
    return yesNo ? answer : Answer::Ok;
  }
  QString chooseMp3File() override { return {}; }
  void runRepairDialog(const QString&, const QStringList&) override {}
  void playErrorSound() override { ++errorSounds; }
  void openUrl(const QString&) override {}
  void openInTextEditor(const QString&) override {}
  void startTicker(int, std::function<void()>) override {}
  void stopTicker() override {}
  void postToUiThread(std::function<void()> task) override { task(); }

  QStringList messages;
  Answer answer = Answer::No;
  int errorSounds = 0;
};

class ViewFixture {
 public:
  ViewFixture() : state(ui) {
    list = new ListPane(state, &window);
    sentence = new SentencePanel(state, &window);
    panel = new ControlPanel(state, &window);
    panel->setGeometry(0, 0, 900, ControlPanel::kHeight);
    sentence->setGeometry(0, 111, 900, SentencePanel::kHeight);
    list->setGeometry(0, 271, 900, 400);
    window.resize(900, 700);
    state.views.listPane = list;
    state.views.sentencePanel = sentence;
    state.views.controlPanel = panel;
  }

  // Opens a table of lines with these start times and texts "line 0", ...
  void open(std::initializer_list<std::int32_t> startsMs, int currentLine = 0) {
    auto table = std::make_unique<core::SubtitleTable>();
    int i = 0;
    for (std::int32_t ms : startsMs) {
      table->lines.push_back({ms, u"line " + std::u16string(1, static_cast<char16_t>(u'0' + i))});
      ++i;
    }
    openTable(std::move(table), currentLine);
  }

  void openTable(std::unique_ptr<core::SubtitleTable> table, int currentLine = 0) {
    state.table = std::move(table);
    state.player = std::make_unique<media::Player>();
    state.loaded = 1;
    state.currentLine = currentLine;
    list->fill();
    list->posRefersh();
  }

  QString cell(int row, int column) const {
    return list->model()->data(list->model()->index(row, column), Qt::DisplayRole).toString();
  }
  QStringList column(int c) const {
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r) out << cell(r, c);
    return out;
  }
  bool green(int row) const {
    const QVariant v = list->model()->data(list->model()->index(row, 0), Qt::BackgroundRole);
    return v.value<QColor>() == QColor(200, 255, 150);
  }
  void selectRow(int row) { list->tableView()->selectRow(row); }

  RecordingUi ui;
  AppState state;
  QWidget window;
  ListPane* list;
  SentencePanel* sentence;
  ControlPanel* panel;
};

// Runs `act` on the modal dialog that the next statement opens, once it shows.
inline void onNextDialog(std::function<void(QDialog&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog) act(*dialog);
  });
}

}  // namespace app::testing
