#pragma once
// The command numbers of the main window's menu, keys and toolbar, and of the
// follow-read window's keys.

namespace app::cmd {

inline constexpr int kAbout = 104;
inline constexpr int kExit = 105;
inline constexpr int kOpen = 32771;
inline constexpr int kPlayPause = 32772;
inline constexpr int kStop = 32773;
inline constexpr int kPreviousSentence = 32775;
inline constexpr int kNextSentence = 32776;
inline constexpr int kFirstSentence = 32779;
inline constexpr int kListeningMaterial = 32781;
inline constexpr int kCloseFile = 32782;
inline constexpr int kFaq = 32784;
inline constexpr int kProductHome = 32786;
inline constexpr int kViewLrc = 32810;
inline constexpr int kTopMost = 32811;
inline constexpr int kPageUp = 32827;
inline constexpr int kFollowRead = 32834;
inline constexpr int kBlog = 32838;
inline constexpr int kChannelStereo = 32839;
inline constexpr int kChannelLeft = 32840;
inline constexpr int kChannelRight = 32841;
inline constexpr int kSample = 32846;
inline constexpr int kTools = 32847;
inline constexpr int kRepeatSentence = 32849;
inline constexpr int kPageDown = 32851;
inline constexpr int kSplit = 32861;
inline constexpr int kLastSentence = 32863;
inline constexpr int kFontSmall = 32868;
inline constexpr int kFontMedium = 32869;
inline constexpr int kFontLarge = 32870;
// Makes the LRC of a lesson from the pauses in its sound (tools menu, F7).
inline constexpr int kLrcFromPauses = 32880;

// Practice controls (operation menu; F5, F6, F8). The speed items carry
// kSpeedBase + tenths (5..15), the fixed pauses kPauseSecondsBase + seconds
// (1..10), the sentence-length pauses kPauseFactorBase + the factor's index.
inline constexpr int kSpeedSlower = 32881;
inline constexpr int kSpeedFaster = 32882;
inline constexpr int kPauseNext = 32883;
inline constexpr int kSpeedBase = 32885;    // 32890 .. 32900
inline constexpr int kPauseNone = 32910;
inline constexpr int kPauseSecondsBase = 32910;  // 32911 .. 32920
inline constexpr int kPauseFactorBase = 32921;   // 32921 .. 32923

// Keys of the follow-read window.
inline constexpr int kFollowPrevious = 32853;
inline constexpr int kFollowNext = 32854;
inline constexpr int kFollowLeave = 32858;
inline constexpr int kFollowPlayReference = 32864;
inline constexpr int kFollowPlayRecording = 32865;
inline constexpr int kFollowRecord = 32866;

}  // namespace app::cmd
