// The AppState operations of the program's frame: exit, session end, dropped
// files, channel, font size, window on top and the LRC view.
#include <QFileInfo>

#include "app/app_state.h"
#include "app/follow/follow_session.h"
#include "core/settings/offset_store.h"

namespace app {

void AppState::shutdown() {
  if (views.listPane) views.listPane->getColsWidth();
  core::saveSettings(settings);
}

bool AppState::exitProgram() {
  // (The main window closes the follow-read window before it calls this.)
  if (loaded == 1 && !closeFile()) return false;
  shutdown();
  return true;
}

void AppState::onEndSession() {
  if (follow) follow->close();
  if (loaded == 1 && digestKnown) core::writeOffset(fileDigest, offsetMs);
  shutdown();
}

void AppState::onDropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const QString path = paths.first();
  const QFileInfo info(path);
  // The name's last dot starts the extension; a folder is never opened, even
  // one whose name ends in ".mp3".
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const bool mp3 = dot >= 0 && name.mid(dot).compare(QStringLiteral(".mp3"), Qt::CaseInsensitive) == 0;
  if (mp3 && !info.isDir()) {
    openFile(path);
  } else {
    ui.playErrorSound();
  }
}

void AppState::selectChannel(int newChannel) {
  settings.channel = newChannel;
  if (loaded == 1 && player) player->setChannel(newChannel);
}

void AppState::selectFontSize(int fs) {
  settings.fs = fs;
  if (views.sentencePanel) views.sentencePanel->refresh();
}

void AppState::toggleTopMost() {
  if (views.mainWindow) views.mainWindow->setTopMost(topMost == 0);
  topMost = topMost == 0 ? 1 : 0;
}

void AppState::viewLrcFile() {
  if (loaded != 1) return;
  ui.openInTextEditor(lrcPath);
}

}  // namespace app
