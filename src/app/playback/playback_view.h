#pragma once
// Shared helpers of the sentence player and of opening and closing a file:
// the status texts and the views they go to. Every view may be absent.

#include <QString>

#include <cstdint>

#include "app/app_state.h"

namespace app::playback {

inline constexpr int kTextNotLoaded = 120;  // "还未载入mp3文件"
inline constexpr int kTextLoaded = 121;     // "已载入mp3文件"
inline constexpr int kTextPlaying = 122;    // "播放中…"
inline constexpr int kTextPaused = 123;     // "暂停播放"
inline constexpr int kTextStopped = 124;    // "已停止播放"
inline constexpr int kTextLoadFailed = 128;
inline constexpr int kTextLrcReadFailed = 129;
inline constexpr int kTextLrcBad = 130;
inline constexpr int kTextLrcMissing = 131;
inline constexpr int kTextRunFailed = 135;
inline constexpr int kTextPlaybackError = 136;
inline constexpr int kTextSaveQuestion = 145;
inline constexpr int kTextSaveFailed = 146;

// The status bar part after the file's path: the speed and the pause.
inline constexpr int kPracticeStatusPart = 4;

void setStatusPart(AppState& s, int part, const QString& text);
// The practice settings as shown in the status bar, e.g. "速度 0.7×  停顿 句长×1.5".
QString practiceText(const core::Settings& s);
core::PauseChoice pauseChoiceOf(const core::Settings& s);
// Silence after a play of the sentence [startMs, endMs) (an end past the
// stream: its end) with the current settings; 0 without pause.
std::int32_t pauseAfterPlayMs(AppState& s, std::int32_t startMs, std::int32_t endMs);
// Status bar part 2: "%s / %s", position and length of the open file as
// hh:mm:ss. The text is made and set only when a shown second changes, since
// the playback tick calls it a hundred times a second.
void showClock(AppState& s);
// The same for a position already asked of the player.
void showClock(AppState& s, std::int32_t positionMs);
// An error message box with the product title as caption.
void showError(AppState& s, const QString& text);
// The runtime library's text for an errno value.
QString errnoText(int error);

}  // namespace app::playback
