/*
 * Checks the practice helpers: stepping the speed in tenths, turning tenths into a rate, sizing
 * the pause after each play, and cycling the pause choices with a key.
 */
#include "core/playback/practice.h"

#include <gtest/gtest.h>

namespace {

using core::PauseChoice;
using core::PauseMode;

TEST(PracticeSpeed, StepsAndClampsInTenths) {
  struct Case {
    int tenths, delta, stepped;
  };
  // Speeds stay in 5..15 tenths. A step past either end stops there. A value already outside the
  // range is first brought in and then stepped, so 2+1 gives 6 and 40-1 gives 14.
  const Case cases[] = {
      {10, -1, 9}, {10, +1, 11}, {5, -1, 5},  {15, +1, 15},
      {6, -1, 5},  {14, +1, 15}, {2, +1, 6},  {40, -1, 14},  // out of range first held, then stepped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::stepSpeedTenths(c.tenths, c.delta), c.stepped) << c.tenths << " " << c.delta;
  }
  EXPECT_DOUBLE_EQ(core::speedRate(7), 0.7);
  EXPECT_DOUBLE_EQ(core::speedRate(10), 1.0);
  // speedRate clamps the same way, so 99 tenths gives 1.5.
  EXPECT_DOUBLE_EQ(core::speedRate(99), 1.5);
}

TEST(PracticePause, LengthFollowsModeSentenceAndSpeed) {
  struct Case {
    const char* name;
    PauseChoice choice;
    std::int32_t startMs, endMs;
    int speedTenths;
    std::int32_t pauseMs;
  };
  // Fixed holds the seconds field to 1..10. SentenceLength divides the length by the speed rate,
  // multiplies by the factor in tenths and rounds, so 1000 ms at 0.7 times 1.5 gives 2143. A
  // factor of 12 counts as x1, and an empty or reversed sentence gives no pause.
  const Case cases[] = {
      {"none", {PauseMode::None, 3, 10}, 1000, 3000, 10, 0},
      {"fixed", {PauseMode::Fixed, 3, 10}, 1000, 3000, 10, 3000},
      {"fixed ignores speed and length", {PauseMode::Fixed, 10, 20}, 0, 100, 5, 10000},
      {"fixed held to 1..10 s", {PauseMode::Fixed, 0, 10}, 0, 100, 10, 1000},
      {"fixed held to 1..10 s above", {PauseMode::Fixed, 60, 10}, 0, 100, 10, 10000},
      {"length x1", {PauseMode::SentenceLength, 3, 10}, 1000, 3370, 10, 2370},
      {"length x1.5", {PauseMode::SentenceLength, 3, 15}, 1000, 3000, 10, 3000},
      {"length x2", {PauseMode::SentenceLength, 3, 20}, 1000, 3000, 10, 4000},
      // The sentence as heard: slower is longer, faster shorter.
      {"length at 0.7", {PauseMode::SentenceLength, 3, 10}, 1000, 3100, 7, 3000},
      {"length x1.5 at 0.7", {PauseMode::SentenceLength, 3, 15}, 0, 1000, 7, 2143},
      {"length at 1.5", {PauseMode::SentenceLength, 3, 10}, 0, 3000, 15, 2000},
      {"unknown factor is x1", {PauseMode::SentenceLength, 3, 12}, 0, 1000, 10, 1000},
      {"empty sentence", {PauseMode::Fixed, 3, 10}, 2000, 2000, 10, 0},
      {"reversed sentence", {PauseMode::SentenceLength, 3, 10}, 2000, 1000, 10, 0},
      {"huge sentence held in range", {PauseMode::SentenceLength, 3, 20}, 0, 2000000000, 5, 2000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::pauseAfterPlayMs(c.choice, c.startMs, c.endMs, c.speedTenths), c.pauseMs) << c.name;
  }
}

TEST(PracticePause, KeyStepsThroughTheChoicesAndBack) {
  // The key goes from None to SentenceLength at x1, x1.5 and x2, then to Fixed and back to None.
  // The factor returns to x1 only on entering SentenceLength from None, and the seconds stay 4.
  PauseChoice p{PauseMode::None, 4, 10};
  const PauseChoice expected[] = {
      {PauseMode::SentenceLength, 4, 10}, {PauseMode::SentenceLength, 4, 15},
      {PauseMode::SentenceLength, 4, 20}, {PauseMode::Fixed, 4, 20},
      {PauseMode::None, 4, 20},           {PauseMode::SentenceLength, 4, 10},
  };
  for (const PauseChoice& e : expected) {
    p = core::nextPauseChoice(p);
    EXPECT_EQ(p, e);
  }
}

}  // namespace
