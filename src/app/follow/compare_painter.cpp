#include "app/follow/compare_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

namespace {

constexpr int kLabelWidth = 34;  // room for "原声" / "录音" left of the bands
constexpr int kMargin = 4;
constexpr float kLevelRangeDb = 45.0f;  // the envelope shows this much under its peak
constexpr float kQuietPeakDb = -35.0f;  // the top of the band is never below this level

// The time scale and the pitch scale shared by both bands.
struct Scale {
  double msPerPx = 1;
  double lowHz = 80, highHz = 400;  // the band's bottom and top on a log scale
};

std::int32_t drawnLengthMs(const ComparedVoice* v) {
  return v ? std::max(0, v->shape.durationMs - v->fromMs) : 0;
}

// Spans the voiced pitch of both sounds (5 % to 95 %), widened a little and
// to at least one octave, so both lines are read on the same scale.
void fitPitch(const ComparePicture& picture, Scale& scale) {
  std::vector<float> voiced;
  for (const ComparedVoice* v : {picture.reference.get(), picture.recording.get()}) {
    if (!v) continue;
    for (float hz : v->shape.pitchHz) {
      if (hz > 0) voiced.push_back(hz);
    }
  }
  if (voiced.empty()) return;
  std::sort(voiced.begin(), voiced.end());
  double low = voiced[voiced.size() / 20] / 1.15;
  double high = voiced[voiced.size() - 1 - voiced.size() / 20] * 1.15;
  if (high < 2 * low) {
    const double mid = std::sqrt(low * high);
    low = mid / std::sqrt(2.0);
    high = mid * std::sqrt(2.0);
  }
  scale.lowHz = low;
  scale.highHz = high;
}

void drawBand(QPainter& painter, const QRect& band, const ComparedVoice& voice, const QColor& fill,
              const Scale& scale) {
  const core::VoiceShape& s = voice.shape;
  if (s.frames() == 0 || band.width() <= 0) return;
  // Scaled to its own loudest frame, so a quieter microphone shows the same
  // shape; but a sound that never gets loud (room noise alone) stays low.
  const float peak = std::max(*std::max_element(s.levelDb.begin(), s.levelDb.end()), kQuietPeakDb);
  const double bottom = band.bottom() + 1;
  const int columns = band.width();

  // Frames [first, last) under column x.
  auto framesOf = [&](int x, std::size_t& first, std::size_t& last) {
    const double fromMs = voice.fromMs + x * scale.msPerPx;
    first = std::size_t(std::max(0.0, fromMs / core::VoiceShape::kFrameMs));
    last = std::size_t(std::max(0.0, (fromMs + scale.msPerPx) / core::VoiceShape::kFrameMs));
    last = std::min(std::max(last, first + 1), s.frames());
  };

  QPolygonF envelope;
  envelope << QPointF(band.left(), bottom);
  for (int x = 0; x < columns; ++x) {
    std::size_t first, last;
    framesOf(x, first, last);
    if (first >= s.frames()) break;
    float level = core::VoiceShape::kSilentDb;
    for (std::size_t i = first; i < last; ++i) level = std::max(level, s.levelDb[i]);
    const double share = std::clamp((level - (peak - kLevelRangeDb)) / kLevelRangeDb, 0.0f, 1.0f);
    envelope << QPointF(band.left() + x, bottom - share * band.height())
             << QPointF(band.left() + x + 1, bottom - share * band.height());
  }
  envelope << QPointF(envelope.back().x(), bottom);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPolygon(envelope);

  // The pitch line, broken where the sound is unvoiced.
  painter.setPen(QPen(kPitchLine, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  const double logSpan = std::log(scale.highHz / scale.lowHz);
  QPainterPath line;
  bool drawing = false;
  for (int x = 0; x < columns; ++x) {
    std::size_t first, last;
    framesOf(x, first, last);
    if (first >= s.frames()) break;
    double sum = 0;
    int n = 0;
    for (std::size_t i = first; i < last; ++i) {
      if (s.pitchHz[i] > 0) {
        sum += s.pitchHz[i];
        ++n;
      }
    }
    if (n == 0) {
      drawing = false;
      continue;
    }
    const double share = std::clamp(std::log(sum / n / scale.lowHz) / logSpan, 0.0, 1.0);
    const QPointF p(band.left() + x + 0.5, bottom - 2 - share * (band.height() - 4));
    if (drawing) {
      line.lineTo(p);
    } else {
      line.moveTo(p);
      line.lineTo(p + QPointF(0.5, 0));
    }
    drawing = true;
  }
  painter.drawPath(line);
}

}  // namespace

QRect compareBandRect(const QRect& area, int band) {
  const int gap = 4;
  const int height = std::max(0, (area.height() - 2 * kMargin - gap) / 2);
  const int top = area.top() + kMargin + (band == ComparePicture::kRecording ? height + gap : 0);
  return QRect(area.left() + kLabelWidth, top, std::max(0, area.width() - kLabelWidth - kMargin), height);
}

void drawComparison(QPainter& painter, const QRect& area, const ComparePicture& picture) {
  if (picture.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  Scale scale;
  const std::int32_t longestMs =
      std::max(drawnLengthMs(picture.reference.get()), drawnLengthMs(picture.recording.get()));
  const int width = compareBandRect(area, 0).width();
  scale.msPerPx = width > 0 ? std::max(1.0, double(longestMs) / width) : 1.0;
  fitPitch(picture, scale);

  QFont label = painter.font();
  label.setPixelSize(12);
  label.setWeight(QFont::Normal);
  painter.setFont(label);
  const struct {
    const ComparedVoice* voice;
    const char* text;
    QColor fill;
  } bands[2] = {{picture.reference.get(), "原声", kReferenceFill},
                {picture.recording.get(), "录音", kRecordingFill}};
  for (int b = 0; b < 2; ++b) {
    const QRect band = compareBandRect(area, b);
    painter.setPen(QColor(235, 235, 235));
    painter.drawLine(band.bottomLeft(), band.bottomRight());
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(QRect(area.left(), band.top(), kLabelWidth - 4, band.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(bands[b].text));
    if (bands[b].voice) drawBand(painter, band, *bands[b].voice, bands[b].fill, scale);
    if (picture.cursorBand == b && bands[b].voice) {
      const double x = band.left() + (picture.cursorMs - bands[b].voice->fromMs) / scale.msPerPx;
      if (x >= band.left() && x <= band.right() + 1) {
        painter.setPen(QPen(kCursorLine, 2));
        painter.drawLine(QPointF(x, band.top()), QPointF(x, band.bottom() + 1));
      }
    }
  }
  painter.restore();
}

}  // namespace app
