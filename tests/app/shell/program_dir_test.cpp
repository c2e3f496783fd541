// Where the sample lesson and the error sound are looked for: beside a program
// in a build folder, under share/ for an installed one.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/shell/program_dir.h"

namespace {

TEST(BesideFilesDir, ShareFolderOfAnInstalledProgramElseTheProgramsFolder) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QDir r(root.path());
  struct Case {
    const char* program;      // the program's folder
    const char* makeFolder;   // made before asking; null: none
    const char* expected;
  };
  const Case cases[] = {
      {"usr/bin", "usr/share/tivrano-repeater", "usr/share/tivrano-repeater"},
      {"opt/x/bin", "opt/x/share/tivrano-repeater", "opt/x/share/tivrano-repeater"},
      {"build/src/app", nullptr, "build/src/app"},
      {"other/bin", "other/share/some-other-program", "other/bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    ASSERT_TRUE(r.mkpath(c.program));
    if (c.makeFolder) {
      ASSERT_TRUE(r.mkpath(c.makeFolder));
    }
    EXPECT_EQ(app::besideFilesDir(r.filePath(c.program)), r.filePath(c.expected));
  }
  // A file of that name is not a folder.
  ASSERT_TRUE(r.mkpath("f/bin") && r.mkpath("f/share"));
  QFile(r.filePath("f/share/tivrano-repeater")).open(QIODevice::WriteOnly);
  EXPECT_EQ(app::besideFilesDir(r.filePath("f/bin")), r.filePath("f/bin"));
}

}  // namespace
