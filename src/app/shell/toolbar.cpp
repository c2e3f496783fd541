#include "app/shell/toolbar.h"

#include <QAction>
#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QToolButton>
#include <QToolTip>

#include "app/app_state.h"
#include "app/shell/command_ids.h"
#include "app/shell/toolbar_images.h"
#include "app/string_table.h"
#include "core/shell/toolbar_states.h"

namespace app {

namespace {

struct ButtonDef {
  int command;
  int tooltipId;
  bool separatorBefore;
};

constexpr ButtonDef kButtons[7] = {
    {cmd::kOpen, 110, false},           {cmd::kPlayPause, 111, true},
    {cmd::kStop, 113, false},           {cmd::kPreviousSentence, 114, true},
    {cmd::kNextSentence, 115, false},   {cmd::kRepeatSentence, 116, false},
    {cmd::kFollowRead, 1050, true},
};

// The application's style, except that a button's tooltip appears 50 ms
// after the pointer comes to rest on it.
class QuickTooltipStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 50;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

Toolbar::Toolbar(AppState& state, QWidget* parent) : QToolBar(parent), state_(state) {
  setObjectName(QStringLiteral("toolbar"));
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (int i = 0; i < 7; ++i) {
    if (kButtons[i].separatorBefore) addSeparator();
    QAction* a = addAction(toolbarIcon(i, false), QString());
    a->setToolTip(stringText(kButtons[i].tooltipId));
    const int command = kButtons[i].command;
    connect(a, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
    buttons_[i] = a;
    if (QWidget* button = widgetForAction(a)) {
      button->setObjectName(QStringLiteral("toolbarButton%1").arg(i));
      button->setFocusPolicy(Qt::NoFocus);
      button->installEventFilter(this);
    }
  }
  // Made after the buttons, so that as a child of the toolbar it is deleted
  // after them.
  auto* buttonStyle = new QuickTooltipStyle;
  buttonStyle->setParent(this);
  for (QAction* a : buttons_) {
    if (QWidget* button = widgetForAction(a)) button->setStyle(buttonStyle);
  }
}

void Toolbar::paintEvent(QPaintEvent* event) {
  QToolBar::paintEvent(event);
  // The etched divider along the top edge that separates the toolbar from the list.
  QPainter p(this);
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(0, 0, width() - 1, 0);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, 1, width() - 1, 1);
}

void Toolbar::hideTooltip() { QToolTip::hideText(); }

void Toolbar::updateToolbarImage(bool playing) {
  showsPause_ = playing;
  buttons_[1]->setIcon(toolbarIcon(1, playing));
  update();
}

void Toolbar::updateToolbarStates() {
  const auto enabling = core::toolbarEnabling(state_.loaded, state_.playState);
  if (!enabling) return;
  for (int i = 0; i < 7; ++i) buttons_[i]->setEnabled((*enabling)[i]);
}

QString Toolbar::tooltipText(int index) const {
  if (index < 0 || index >= 7) return {};
  if (index == 1) return stringText(state_.playState == 2 ? 112 : 111);
  return stringText(kButtons[index].tooltipId);
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // Asked at the moment the tooltip shows, so that it always names what a
    // click on the play/pause button will do now.
    for (int i = 0; i < 7; ++i) {
      if (widgetForAction(buttons_[i]) == watched) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), tooltipText(i), static_cast<QWidget*>(watched));
        return true;
      }
    }
  }
  return QToolBar::eventFilter(watched, event);
}

}  // namespace app
