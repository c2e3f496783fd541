#pragma once
// The control panel's two small dialogs: plays per sentence ("每句读几遍")
// and the subtitle offset ("微调字幕偏移"). Both read what was typed when
// "确定" is pressed; exec() returns 1 then and 2 for "取消".

#include <QDialog>
#include <cstdint>

class QLineEdit;

namespace app {

class NumberDialog : public QDialog {
  Q_OBJECT
 public:
  QLineEdit* edit() const { return edit_; }

 public slots:
  void accept() override { done(1); }
  void reject() override { done(2); }

 protected:
  NumberDialog(const QString& caption, int heightDu, QWidget* parent);
  void addLabel(const QString& text, double x, double y, double w, double h);
  void placeButtons(double y);

  QLineEdit* edit_;
};

class RepeatCountDialog : public NumberDialog {
  Q_OBJECT
 public:
  RepeatCountDialog(int totalCount, QWidget* parent = nullptr);
  // 0..9, read from the text as typed (letters read as 0).
  int totalCount() const;
};

class OffsetDialog : public NumberDialog {
  Q_OBJECT
 public:
  OffsetDialog(std::int32_t offsetMs, QWidget* parent = nullptr);
  // -2000..2000, read from the text as typed (letters read as 0).
  std::int32_t offsetMs() const;
};

}  // namespace app
