/*
 * Builds the split settings dialog and turns its fields into a checked core::SplitParams. The
 * constructor lays out the number rows, the folder row, the two mode radios and the buttons, and
 * sets runSplit_ to a default that builds a SplitRunner over the open table and shows it in the
 * modal SplitProgressDialog. onSplit reads the fields and clamps the numbers through
 * checkSplitNumbers. It then checks the folder, writes the clamped numbers back and passes the
 * parameters to runSplit_. That call returns only once the split has ended, and the dialog then
 * closes with result 0.
 */
#include "app/split/split_settings_dialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>
#include <filesystem>

#include "app/app_state.h"
#include "app/shell/program_dir.h"
#include "app/shell/window_factory.h"
#include "app/split/split_progress_dialog.h"
#include "app/split/split_runner.h"
#include "app/string_table.h"
#include "app/view/dialog_units.h"
#include "core/shell/companion_programs.h"
#include "core/split/split_files.h"

namespace app {

QString splitProgram() {
  // The program folder goes through QFile::encodeName so a non-ASCII path reaches std::filesystem
  // in the local 8-bit encoding, and a found path comes back through decodeName the same way; an
  // empty result means not found.
  const std::filesystem::path found = core::findCompanionProgram(
      core::kSplitProgramName, std::filesystem::path(QFile::encodeName(programDir()).toStdString()));
  return found.empty() ? QString::fromLatin1(core::kSplitProgramName)
                       : QFile::decodeName(QByteArray::fromStdString(found.string()));
}

namespace {

void runWithProgressDialog(AppState& state, const core::SplitParams& params, QWidget* owner) {
  // Dereferences state.table without a check; both callers have already refused to run without a
  // table.
  auto runner = std::make_unique<SplitRunner>(*state.table, state.mode(), params, state.mp3Path,
                                              splitProgram());
  // The runner is moved into the progress dialog; exec blocks until the split ends, and runner and
  // dialog are destroyed when this function returns.
  SplitProgressDialog progress(state.ui, std::move(runner), owner);
  progress.exec();
}

void addLabel(QWidget* parent, const QString& text, double x, double y, double w, double h) {
  (new QLabel(text, parent))->setGeometry(duRect(x, y, w, h));
}

}  // namespace

SplitSettingsDialog::SplitSettingsDialog(AppState& state, QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      state_(state) {
  setObjectName(QStringLiteral("splitSettingsDialog"));
  setModal(true);
  setFont(dialogFont());
  setWindowTitle(QStringLiteral("按句切割"));
  setFixedSize(duToPx(210), duToPx(192));
  // Set here as the default so that setRunSplit can replace it at any time before the split button
  // is pressed.
  runSplit_ = [this](const core::SplitParams& params, QWidget* owner) {
    runWithProgressDialog(state_, params, owner);
  };

  // The end row starts at the last sentence of the current mode; 0 only when no table is open.
  const int sentences = state.table ? state.table->sentenceCount(state.mode()) : 0;
  // Rows sit at y 12, 30, 48 and 84 dialog units; the defaults run from sentence 1 to the last
  // sentence, one sentence per piece, numbering from 0.
  start_ = addNumberRow(QStringLiteral("开始句："), 12, QStringLiteral("startEdit"), 1);
  end_ = addNumberRow(QStringLiteral("结束句："), 30, QStringLiteral("endEdit"), sentences);
  perPiece_ = addNumberRow(QStringLiteral("每几句一切割："), 48, QStringLiteral("perPieceEdit"), 1);
  addLabel(this, QStringLiteral("命名方法："), 15, 67, 60, 10);
  addLabel(this, QStringLiteral("原文件名_四位序号"), 75, 66, 120, 13);
  startNumber_ =
      addNumberRow(QStringLiteral("命名起始序号："), 84, QStringLiteral("startNumberEdit"), 0);

  addLabel(this, QStringLiteral("存放于："), 15, 103, 60, 10);
  folder_ = new QLineEdit(this);
  folder_->setObjectName(QStringLiteral("folderEdit"));
  folder_->setGeometry(duRect(75, 102, 100, 12));
  auto* browse = new QPushButton(QStringLiteral("…"), this);
  browse->setObjectName(QStringLiteral("browseButton"));
  browse->setGeometry(duRect(178, 102, 17, 12));
  // Not auto-default, so Enter in a field triggers the default split button rather than the browse
  // button.
  browse->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, this, &SplitSettingsDialog::onBrowse);
  addLabel(this, QStringLiteral("（应尽量不要含特殊字符）"), 75, 116, 120, 10);

  frameMode_ = new QRadioButton(QStringLiteral("逐帧计算"), this);
  frameMode_->setObjectName(QStringLiteral("frameRadio"));
  frameMode_->setGeometry(duRect(15, 134, 60, 10));
  // Both radios share this parent and so exclude each other; only frameMode_ is read, and an
  // unchecked frame mode means bit-rate estimation.
  frameMode_->setChecked(true);
  auto* bitRate = new QRadioButton(QStringLiteral("位率估计"), this);
  bitRate->setObjectName(QStringLiteral("bitRateRadio"));
  bitRate->setGeometry(duRect(15, 148, 60, 10));
  addLabel(this, QStringLiteral("逐帧计算欠佳时，\n再尝试位率估计。"), 85, 135, 110, 20);

  auto* split = new QPushButton(QStringLiteral("切割"), this);
  split->setObjectName(QStringLiteral("splitButton"));
  split->setGeometry(duRect(45, 170, 50, 15));
  split->setDefault(true);
  connect(split, &QPushButton::clicked, this, &SplitSettingsDialog::onSplit);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setGeometry(duRect(115, 170, 50, 15));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &SplitSettingsDialog::reject);
  start_->setFocus();
}

QLineEdit* SplitSettingsDialog::addNumberRow(const QString& label, double y,
                                             const QString& objectName, int value) {
  // The label is placed one dialog unit lower than its edit so that the texts of both line up.
  addLabel(this, label, 15, y + 1, 60, 10);
  auto* edit = new QLineEdit(QString::number(value), this);
  edit->setObjectName(objectName);
  edit->setGeometry(duRect(75, y, 45, 12));
  return edit;
}

void SplitSettingsDialog::onBrowse() {
  const QString chosen = state_.ui.chooseFolder(stringText(1059), folder_->text());
  // A cancelled chooser returns empty and leaves the typed folder as it was.
  if (!chosen.isEmpty()) folder_->setText(chosen);
}

void SplitSettingsDialog::onSplit() {
  if (!state_.loaded || !state_.table) return;
  const int sentences = state_.table->sentenceCount(state_.mode());
  if (sentences < 1) return;
  auto number = [](const QLineEdit* edit) {
    // Each field is read as an unsigned number and cast to int32; checkSplitNumbers then clamps
    // all four against the sentence count.
    return static_cast<std::int32_t>(core::readDialogUnsigned(edit->text().toStdU16String()));
  };
  core::SplitParams params = core::checkSplitNumbers(number(start_), number(end_),
                                                     number(perPiece_), number(startNumber_),
                                                     sentences);
  params.frameMode = frameMode_->isChecked();
  // An empty folder gets no message, only focus and the error sound, and the dialog stays open.
  if (folder_->text().isEmpty()) {
    folder_->setFocus();
    state_.ui.playErrorSound();
    return;
  }
  params.outputFolder = core::trimOutputFolder(folder_->text().toStdU16String());
  // A nonzero result is an errno value; its strerror text fills the %S slot of string 1057, and
  // the dialog stays open.
  if (const int error = core::probeOutputFolder(params.outputFolder); error != 0) {
    state_.ui.showMessage(stringText(kIdProductTitle),
                          formatText(stringText(1057),
                                     {QString::fromLocal8Bit(std::strerror(error))}),
                          MessageIcon::Error, false);
    return;
  }
  // Writes back the clamped numbers, so the fields show the values that actually run while the
  // progress dialog is open over this one.
  start_->setText(QString::number(params.startSentence));
  end_->setText(QString::number(params.endSentence));
  perPiece_->setText(QString::number(params.perPiece));
  startNumber_->setText(QString::number(params.startNumber));
  runSplit_(params, this);
  // Closes with 0 whatever the split's outcome; the progress dialog has already reported it.
  done(0);
}

void runSplitDialog(AppState& state, QWidget* parent) {
  if (!state.loaded || !state.table) return;
  SplitSettingsDialog dialog(state, parent);
  dialog.exec();
}

}  // namespace app
