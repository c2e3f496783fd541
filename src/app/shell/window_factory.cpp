#include "app/shell/window_factory.h"

#include <QPalette>
#include <QWidget>

#include "app/app_state.h"

namespace app {

namespace {

QWidget* standIn(QWidget* parent, const char* name, QPalette::ColorRole role,
                 Qt::FocusPolicy focus = Qt::NoFocus) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setBackgroundRole(role);
  w->setAutoFillBackground(true);
  w->setFocusPolicy(focus);
  return w;
}

}  // namespace

QWidget* createControlPanel(AppState&, QWidget* parent) {
  return standIn(parent, "controlPanel", QPalette::Window);
}

QWidget* createHintPanel(AppState&, QWidget* parent) {
  return standIn(parent, "hintPanel", QPalette::AlternateBase);
}

QWidget* createSentencePanel(AppState&, QWidget* parent) {
  return standIn(parent, "sentencePanel", QPalette::Base);
}

QWidget* createListPane(AppState&, QWidget* parent) {
  // Takes the keyboard focus at start, as the real list does.
  return standIn(parent, "listPane", QPalette::Base, Qt::StrongFocus);
}

QWidget* createHtmlHost(AppState&, QWidget*) { return nullptr; }

FollowWindowHandle createFollowWindow(AppState&, QWidget*) { return {}; }

void runSplitDialog(AppState&, QWidget*) {}

}  // namespace app
