/*
 * Builds each pane as a child of the given parent with a fixed object name. It stores the control
 * panel, sentence panel and list pane in state.views; the hint strip is not stored. createHtmlHost
 * hands off to createAnnouncementPage with the UI services.
 */
#include "app/shell/window_factory.h"

#include <QWidget>

#include "app/app_state.h"
#include "app/view/control_panel.h"
#include "app/view/hint_strip.h"
#include "app/view/list_pane.h"
#include "app/view/sentence_panel.h"
#include "app/web/announcement_page.h"

namespace app {

QWidget* createControlPanel(AppState& state, QWidget* parent) {
  auto* panel = new ControlPanel(state, parent);
  // The object names give each pane a fixed name that findChild lookups and style sheets can
  // match.
  panel->setObjectName(QStringLiteral("controlPanel"));
  state.views.controlPanel = panel;
  return panel;
}

QWidget* createHintPanel(AppState&, QWidget* parent) {
  auto* strip = new HintStrip(parent);
  strip->setObjectName(QStringLiteral("hintPanel"));
  return strip;
}

QWidget* createSentencePanel(AppState& state, QWidget* parent) {
  auto* panel = new SentencePanel(state, parent);
  panel->setObjectName(QStringLiteral("sentencePanel"));
  state.views.sentencePanel = panel;
  return panel;
}

QWidget* createListPane(AppState& state, QWidget* parent) {
  // Takes the keyboard focus at start (through its list).
  auto* pane = new ListPane(state, parent);
  pane->setObjectName(QStringLiteral("listPane"));
  state.views.listPane = pane;
  return pane;
}

QWidget* createHtmlHost(AppState& state, QWidget* controlPanel) {
  return createAnnouncementPage(state.ui, controlPanel);
}


}  // namespace app
