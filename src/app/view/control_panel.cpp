/*
 * Builds the control panel with its sentence mode, volume and mute, plays per sentence with file
 * loop, and subtitle offset, each laid out in dialog units and set from the settings. Changes go
 * straight to AppState setters through signal connections. The two 修改… buttons open modal number
 * dialogs whose results also go to AppState. resizeEvent keeps the etched separators and the
 * optional page host in place, and presses on the bare panel or on its labels drag the window.
 */
#include "app/view/control_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include "app/app_state.h"
#include "app/string_table.h"
#include "app/view/dialog_units.h"
#include "app/view/number_dialogs.h"
#include "core/view/volume_scale.h"

namespace app {
namespace {

QFrame* etchedLine(QWidget* parent, QFrame::Shape shape) {
  auto* line = new QFrame(parent);
  line->setFrameShape(shape);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// x of the four vertical separators, in pixels.
constexpr int kColumnLineX[4] = {210, 345, 480, 605};

}  // namespace

ControlPanel::ControlPanel(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), topLine_(etchedLine(this, QFrame::HLine)),
      bottomLine_(etchedLine(this, QFrame::HLine)) {
  setFont(dialogFont());
  setAutoFillBackground(true);
  for (QFrame*& line : columnLines_) line = etchedLine(this, QFrame::VLine);
  const core::Settings& s = state_.settings;

  addLabel(QStringLiteral("断句模式："), 5, 8, 70, 8);
  mode_ = new QComboBox(this);
  // Fixed at 22 pixels high and raised 2 pixels from the dialog-unit row.
  mode_->setGeometry(duToPx(5), duToPx(20) - 2, duToPx(125), 22);
  // The item order makes index 0 one line per sentence and indexes 1 and 2 the two-line modes; the
  // index is passed as lrcMode.
  for (int id : {1005, 1003, 1004}) mode_->addItem(stringText(id));
  // A stored mode outside 0..2 shows as index 0.
  mode_->setCurrentIndex(s.lrcMode >= 0 && s.lrcMode <= 2 ? s.lrcMode : 0);
  addLabel(QStringLiteral("一句话可能包含中英文两行字幕"), 6, 38, 125, 8);

  addLabel(QStringLiteral("音量："), 150, 8, 30, 8);
  volume_ = new QSlider(Qt::Horizontal, this);
  volume_->setGeometry(duRect(150, 20, 70, 12));
  volume_->setRange(core::kVolumeSliderMin, core::kVolumeSliderMax);
  volume_->setTickPosition(QSlider::NoTicks);
  // The stored volume (-10000..0, as clamped by setVolume) is mapped to a slider position by
  // volumeToSlider.
  volume_->setValue(core::volumeToSlider(s.volume));
  mute_ = new QCheckBox(QStringLiteral("静音"), this);
  mute_->setGeometry(duRect(155, 38, 45, 10));
  mute_->setChecked(s.bMute != 0);

  addLabel(QStringLiteral("每句读几遍："), 240, 8, 65, 8);
  totalCount_ = addLabel(QString::number(static_cast<unsigned>(s.totalCount)), 240, 22, 20, 8);
  totalCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  totalCountButton_ = new QPushButton(QStringLiteral("修改…"), this);
  totalCountButton_->setGeometry(duRect(265, 20, 35, 12));
  fileLoop_ = new QCheckBox(QStringLiteral("文件循环播放"), this);
  fileLoop_->setGeometry(duRect(240, 38, 70, 10));
  fileLoop_->setChecked(s.bFileLoopPlay != 0);

  addLabel(QStringLiteral("调整字幕偏移："), 330, 8, 65, 8);
  offset_ = addLabel(QStringLiteral("0"), 335, 22, 65, 8);
  offsetButton_ = new QPushButton(QStringLiteral("修改…"), this);
  offsetButton_->setGeometry(duRect(335, 35, 35, 12));
  // Starts disabled; AppState turns it on and off through setOffsetButtonEnabled.
  offsetButton_->setEnabled(false);

  // Connected after the set-up so that showing the settings changes nothing.
  connect(mode_, &QComboBox::currentIndexChanged, this,
          [this](int index) { state_.setSentenceMode(index); });
  // valueChanged fires on every step while dragging, so each step sets the volume.
  connect(volume_, &QSlider::valueChanged, this,
          [this](int p) { state_.setVolume(core::sliderToVolume(p)); });
  // clicked rather than toggled, so only user clicks reach AppState, not setChecked.
  connect(mute_, &QCheckBox::clicked, this, [this](bool on) { state_.setMute(on); });
  connect(fileLoop_, &QCheckBox::clicked, this, [this](bool on) { state_.setFileLoop(on); });
  connect(totalCountButton_, &QPushButton::clicked, this, &ControlPanel::changeTotalCount);
  connect(offsetButton_, &QPushButton::clicked, this, &ControlPanel::changeOffset);

  setMinimumHeight(kHeight);
}

QLabel* ControlPanel::addLabel(const QString& text, double x, double y, double w, double h) {
  auto* label = new QLabel(text, this);
  label->setGeometry(duRect(x, y, w, h));
  // Clicks on a label reach the panel, which drags the window.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

void ControlPanel::setOffsetLabel(const QString& text) { offset_->setText(text); }

void ControlPanel::setOffsetButtonEnabled(bool enabled) { offsetButton_->setEnabled(enabled); }

void ControlPanel::setPageHost(QWidget* page) {
  page_ = page;
  if (page_) page_->setGeometry(pageRect());
}

// The page host begins past the last separator at 605 and keeps 3 pixels right and 5 pixels above
// and below; a 800×60 panel gives QRect(610, 5, 187, 50).
QRect ControlPanel::pageRect() const { return QRect(610, 5, width() - 613, height() - 10); }

void ControlPanel::changeTotalCount() {
  RepeatCountDialog dialog(state_.settings.totalCount, window());
  // Result 1 means the dialog was accepted; any other result changes nothing.
  if (dialog.exec() != 1) return;
  state_.setTotalCount(dialog.totalCount());
  // Reads the value back from the settings, so a count clamped to kMaxTotalCount shows as clamped.
  totalCount_->setText(QString::number(static_cast<unsigned>(state_.settings.totalCount)));
}

void ControlPanel::changeOffset() {
  // Without a loaded file the offset dialog does not open.
  if (!state_.loaded) return;
  OffsetDialog dialog(state_.offsetMs, window());
  if (dialog.exec() != 1) return;
  state_.setOffset(dialog.offsetMs());
}

void ControlPanel::resizeEvent(QResizeEvent*) {
  const int w = width();
  const int h = height();
  topLine_->setGeometry(0, 0, w + 1, 2);
  bottomLine_->setGeometry(0, h - 2, w + 1, 2);
  // Separators use fixed pixel positions, not dialog units, and span the full height.
  for (int i = 0; i < 4; ++i) columnLines_[i]->setGeometry(kColumnLineX[i], 0, 2, h);
  if (page_) page_->setGeometry(pageRect());
}

void ControlPanel::mousePressEvent(QMouseEvent* event) { drag_.press(this, event); }

void ControlPanel::mouseMoveEvent(QMouseEvent* event) { drag_.move(event); }

void ControlPanel::mouseReleaseEvent(QMouseEvent*) { drag_.release(); }

}  // namespace app
