#pragma once
// The folder of the program's own file, where the sample lesson, the error
// sound and (first choice) the companion programs lie.

#include <QString>

namespace app {

// The program's folder, or the folder set by setProgramDir.
QString programDir();
// Tests put their own folder in place of the program's; empty restores it.
void setProgramDir(const QString& dir);

}  // namespace app
