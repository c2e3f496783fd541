#pragma once
// The command that makes the subtitle file of a lesson that has none: the
// sentences are found from the pauses in the sound, the LRC is written beside
// the MP3 (never over an existing file) and the lesson is opened.

#include <QString>

#include "core/pauses/sentence_finder.h"

namespace app {

class AppState;

// `mp3` empty: asks with the MP3 chooser. Tells the user through message
// boxes why no file was written (an LRC exists, no sound, no pauses, the
// file does not decode, writing failed); a cancel ends quietly.
void makeLrcFromPauses(AppState& state, const QString& mp3 = {},
                       core::PauseFineness fineness = core::PauseFineness::Normal);

}  // namespace app
