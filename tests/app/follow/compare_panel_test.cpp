// The state panel with the reference and the recording drawn in it, grabbed
// on the offscreen platform: each band holds its own filled shape and a
// pitch line, the longer sound fills the width and the shorter one ends
// where its length says, the cursor stands where the sound is heard, and the
// state text stays in the corner. Pixels are counted, no image is compared.

#include <QImage>
#include <cmath>

#include <gtest/gtest.h>

#include "app/follow/compare_painter.h"
#include "app/view/follow_state_panel.h"

namespace {

using namespace app;

constexpr int kRate = 16000;

// A voice made of tones: silence for `leadMs`, then syllables of 200 ms
// at `hz` with 100 ms pauses, for `speechMs`.
std::shared_ptr<const ComparedVoice> voice(int leadMs, int speechMs, double hz) {
  std::vector<float> x(std::size_t((leadMs + speechMs) * kRate / 1000), 0.0f);
  for (std::size_t i = std::size_t(leadMs * kRate / 1000); i < x.size(); ++i) {
    const double t = double(i) / kRate - leadMs / 1000.0;
    if (std::fmod(t, 0.3) < 0.2) x[i] = float(0.4 * std::sin(2 * M_PI * hz * t));
  }
  auto v = std::make_shared<ComparedVoice>();
  v->shape = core::analyzeVoice(x.data(), x.size(), kRate);
  v->fromMs = std::max(0, v->shape.speechStartMs);
  return v;
}

bool near(QRgb a, const QColor& b) {
  return std::abs(qRed(a) - b.red()) < 6 && std::abs(qGreen(a) - b.green()) < 6 &&
         std::abs(qBlue(a) - b.blue()) < 6;
}

int count(const QImage& image, const QRect& r, const QColor& c) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) n += near(image.pixel(x, y), c) ? 1 : 0;
  }
  return n;
}

// The rightmost column of `r` that holds colour `c`; -1 when none.
int lastColumnWith(const QImage& image, const QRect& r, const QColor& c) {
  for (int x = r.right(); x >= r.left(); --x) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      if (near(image.pixel(x, y), c)) return x;
    }
  }
  return -1;
}

class ComparePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_.resize(514, 104);  // the follow-read window's state panel
  }
  int state_ = 1;
  FollowStatePanel panel_{[this] { return state_; }};
};

TEST_F(ComparePanelTest, BothShapesAndPitchLinesAreDrawnInTheirBands) {
  ComparePicture picture;
  picture.reference = voice(120, 1500, 140);  // a short lead in the lesson
  picture.recording = voice(900, 2400, 260);  // slower, higher, after a pause
  panel_.showComparison(picture);
  const QImage image = panel_.render();
  const QRect top = compareBandRect(panel_.rect(), ComparePicture::kReference);
  const QRect bottom = compareBandRect(panel_.rect(), ComparePicture::kRecording);
  ASSERT_LT(top.bottom(), bottom.top());

  EXPECT_GT(count(image, top, kReferenceFill), top.width() * top.height() / 8);
  EXPECT_EQ(count(image, top, kRecordingFill), 0);
  EXPECT_GT(count(image, bottom, kRecordingFill), bottom.width() * bottom.height() / 8);
  EXPECT_EQ(count(image, bottom, kReferenceFill), 0);
  EXPECT_GT(count(image, top, kPitchLine), top.width() / 4) << "the reference's pitch line";
  EXPECT_GT(count(image, bottom, kPitchLine), bottom.width() / 4) << "the recording's pitch line";

  // One time scale, each from its speech start: the recording (2.4 s)
  // fills the width, the reference (1.5 s) ends at 1.5 / 2.4 of it. The
  // last syllable ends 100 ms before the sound does.
  const int recordingEnd = lastColumnWith(image, bottom, kRecordingFill) - bottom.left();
  const int referenceEnd = lastColumnWith(image, top, kReferenceFill) - top.left();
  EXPECT_NEAR(recordingEnd, bottom.width() * 2300.0 / 2400, 6);
  EXPECT_NEAR(referenceEnd, bottom.width() * 1400.0 / 2400, 6);

  // The higher voice's pitch line stands higher in its band.
  auto meanLineY = [&](const QRect& r) {
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        if (near(image.pixel(x, y), kPitchLine)) sum += y - r.top(), ++n;
      }
    }
    return n ? sum / n / r.height() : 1.0;
  };
  EXPECT_LT(meanLineY(bottom) + 0.2, meanLineY(top));

  // The state text stays readable: dark pixels in the top right corner.
  const QRect corner(panel_.width() - 140, 0, 140, 24);
  int dark = 0;
  for (int y = corner.top(); y <= corner.bottom(); ++y) {
    for (int x = corner.left(); x <= corner.right(); ++x) dark += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
  }
  EXPECT_GT(dark, 40) << "\"正在播放原声…\" in the corner";
}

TEST_F(ComparePanelTest, TheCursorStandsOverTheSoundBeingHeard) {
  ComparePicture picture;
  picture.reference = voice(0, 1000, 140);
  picture.recording = voice(500, 2000, 200);
  const QRect top = compareBandRect(panel_.rect(), ComparePicture::kReference);
  const QRect bottom = compareBandRect(panel_.rect(), ComparePicture::kRecording);
  struct Case {
    int band;
    int cursorMs;  // from the band's first sample
    double share;  // of the width, on the recording's 2 s scale
  } cases[] = {{ComparePicture::kReference, 500, 0.25},
               {ComparePicture::kRecording, 1500, 0.5},  // 1 s after its speech start
               {ComparePicture::kNone, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    picture.cursorBand = c.band;
    picture.cursorMs = c.cursorMs;
    panel_.showComparison(picture);
    const QImage image = panel_.render();
    for (int b : {0, 1}) {
      const QRect band = b == 0 ? top : bottom;
      // Columns whose every pixel is the cursor's colour.
      std::vector<int> columns;
      for (int x = band.left(); x <= band.right(); ++x) {
        bool full = true;
        for (int y = band.top() + 1; y < band.bottom(); ++y) full = full && qGray(image.pixel(x, y)) < 40;
        if (full) columns.push_back(x - band.left());
      }
      if (b != c.band) {
        EXPECT_TRUE(columns.empty()) << "no cursor in band " << b;
        continue;
      }
      ASSERT_FALSE(columns.empty());
      EXPECT_NEAR(columns.front(), c.share * band.width(), 3);
    }
  }
}

TEST_F(ComparePanelTest, ARecordingOfRoomNoiseAloneStaysLow) {
  std::vector<float> x(2 * kRate);
  unsigned seed = 5;
  for (float& v : x) {  // about -60 dB of white noise
    seed = seed * 1103515245u + 12345u;
    v = 0.0017f * (float(seed >> 16 & 0x7fff) / 16384.0f - 1.0f);
  }
  auto noise = std::make_shared<ComparedVoice>();
  noise->shape = core::analyzeVoice(x.data(), x.size(), kRate);
  ComparePicture picture;
  picture.reference = voice(0, 2000, 140);
  picture.recording = noise;
  panel_.showComparison(picture);
  const QImage image = panel_.render();
  const QRect bottom = compareBandRect(panel_.rect(), ComparePicture::kRecording);
  EXPECT_LT(count(image, bottom, kRecordingFill), bottom.width() * bottom.height() / 2)
      << "noise drawn as if it were loud speech";
}

TEST_F(ComparePanelTest, WithoutAComparisonTheStateTextIsDrawnAlone) {
  panel_.showComparison(ComparePicture{});
  const QImage image = panel_.render();
  for (const QColor& c : {kReferenceFill, kRecordingFill, kPitchLine}) {
    EXPECT_EQ(count(image, panel_.rect(), c), 0);
  }
}

}  // namespace
