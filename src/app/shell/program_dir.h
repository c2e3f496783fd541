#pragma once
// The folder of the program's own file, where the companion programs are
// looked for first, and the folder of the files the program expects beside
// itself (sample lesson, error sound).

#include <QString>

namespace app {

// The program's folder, or the folder set by setProgramDir.
QString programDir();
// Tests put their own folder in place of the program's; empty restores it.
void setProgramDir(const QString& dir);

// Where the sample lesson and the error sound lie for a program in
// `programFolder`: "../share/tivrano-repeater" from it when that folder exists
// (an installed program, e.g. /usr/bin -> /usr/share/tivrano-repeater), else
// the program's folder itself (a build folder).
QString besideFilesDir(const QString& programFolder);
// besideFilesDir(programDir()).
QString besideFilesDir();

}  // namespace app
