#pragma once
// Draws the reference sentence and the learner's recording one above the
// other at one time scale: each as its loudness envelope (a filled shape)
// with its pitch line over it, both from their own speech start, and a
// cursor over the one being heard.

#include <QColor>
#include <QRect>
#include <cstdint>
#include <memory>

#include "core/voice_shape/voice_shape.h"

class QPainter;

namespace app {

// One analysed sound and where its drawing starts.
struct ComparedVoice {
  core::VoiceShape shape;
  std::int32_t fromMs = 0;  // the speech start (0 when none was found)
};

struct ComparePicture {
  enum Band { kNone = -1, kReference = 0, kRecording = 1 };
  std::shared_ptr<const ComparedVoice> reference;  // null: not drawn
  std::shared_ptr<const ComparedVoice> recording;  // null: not drawn
  int cursorBand = kNone;
  std::int32_t cursorMs = 0;  // ms from the first sample of that band's sound

  bool empty() const { return !reference && !recording; }
};

// The colours of the drawing (the widget test looks for them).
inline const QColor kReferenceFill{150, 185, 230};
inline const QColor kRecordingFill{245, 190, 130};
inline const QColor kPitchLine{170, 20, 40};
inline const QColor kCursorLine{0, 0, 0};

// The rectangle of band `band` (kReference on top) inside `area`.
QRect compareBandRect(const QRect& area, int band);

// Draws `picture` into `area` (nothing for an empty picture).
void drawComparison(QPainter& painter, const QRect& area, const ComparePicture& picture);

}  // namespace app
