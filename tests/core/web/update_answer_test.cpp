/*
 * Checks how the answer to the update request is read and how the request targets are built.
 * decideUpdateNotice looks for a case-sensitive marker at byte 0, up to the first NUL.
 * updateAnswerSettled says whether the bytes received so far already fix the notice, so that
 * reading can stop. The remaining tests cover the query strings, parsing the OS release text into
 * major and minor numbers, and falling back to port 80.
 */
#include "core/web/update_answer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/web/web_request.h"

namespace core {
namespace {

using namespace std::string_literals;

TEST(UpdateAnswer, OnlyAnExactMarkerAtTheStartOfTheFirst63BytesCounts) {
  struct Case {
    std::string body;
    UpdateNotice notice;
  };
  // A marker anywhere but byte 0 never counts, which also rules out an HTML error page that
  // contains it. Bytes after a whole marker are ignored, even ten million of them or garbage after
  // a NUL.
  const Case cases[] = {
      {"_tell", UpdateNotice::NewVersion},
      {"_tell: 2.1.0 is out\r\n", UpdateNotice::NewVersion},
      {"_must", UpdateNotice::Obsolete},
      {"_must_tell", UpdateNotice::Obsolete},
      {"_tell_must", UpdateNotice::NewVersion},  // "_tell" is tested first
      {"", UpdateNotice::None},
      {" _tell", UpdateNotice::None},
      {"\r\n_must", UpdateNotice::None},
      {"_TELL", UpdateNotice::None},
      {"_Must", UpdateNotice::None},
      {"_tel", UpdateNotice::None},
      {"_mus", UpdateNotice::None},
      {"tell", UpdateNotice::None},
      {"\xEF\xBB\xBF_tell", UpdateNotice::None},  // a byte-order mark is a byte like any other
      {"_te\0ll"s, UpdateNotice::None},            // the answer ends at a NUL
      {"\0_tell"s, UpdateNotice::None},
      {"_must\0garbage"s, UpdateNotice::Obsolete},
      {"<html><head><title>404 Not Found</title></head><body>_tell</body></html>",
       UpdateNotice::None},
      {std::string(62, 'x') + "_tell", UpdateNotice::None},
      {"_tell" + std::string(10'000'000, 'x'), UpdateNotice::NewVersion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    EXPECT_EQ(decideUpdateNotice(c.body), c.notice);
  }
}

TEST(UpdateAnswer, ReadingStopsOnceTheBytesSoFarFixTheNotice) {
  struct Case {
    std::string received;
    bool settled;
  };
  // An answer stays unsettled only while it could still grow into a marker: "", "_", "_te", "_mu".
  // "_tx" differs at byte 2 and is settled. 62 underscores can no longer form a marker.
  const Case cases[] = {
      {"", false},
      {"_", false},
      {"_te", false},
      {"_mu", false},
      {"_tell", true},
      {"_must", true},
      {"_tx", true},
      {"x", true},
      {" ", true},
      {"_\0"s, true},
      {"_TELL", true},
      {std::string(62, '_'), true},  // not a marker's beginning anyway
      {std::string(63, 'x'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.received);
    EXPECT_EQ(updateAnswerSettled(c.received), c.settled);
  }
}

TEST(WebRequest, TargetsCarryTheProgramVersionAndTheOsVersion) {
  EXPECT_EQ(updateCheckTarget().path, "/repeater/ver.php");
  // The update check carries only the program version, with no OS number.
  EXPECT_EQ(updateCheckTarget().query, "ver=2.0.5");
  struct Case {
    int major, minor;
    const char* query;
  };
  // The minor number is printed as a plain integer, so 6.12 is not shortened to 6.1.
  const Case cases[] = {{5, 1, "ver=2.0.5&os=5.1"}, {6, 1, "ver=2.0.5&os=6.1"}, {6, 12, "ver=2.0.5&os=6.12"},
                        {0, 0, "ver=2.0.5&os=0.0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(usageReportTarget(c.major, c.minor).path, "/repeater/usageLog.php");
    EXPECT_EQ(usageReportTarget(c.major, c.minor).query, c.query);
  }
}

TEST(WebRequest, OsVersionIsTheLeadingMajorAndMinorNumber) {
  struct Case {
    const char* release;
    int major, minor;
  };
  // The leading digits give the major number and the digits after the first '.' give the minor. A
  // missing number is 0, and a number too large reads as 0 in its own field alone: "99999999999.3"
  // gives 0 and 3. A leading '-' gives 0 and 0.
  const Case cases[] = {
      {"6.1.0-18-amd64", 6, 1},
      {"5.10.0-28-cloud-amd64", 5, 10},
      {"6.12.6+deb13-amd64", 6, 12},
      {"10.0.19045", 10, 0},
      {"4", 4, 0},
      {"4.", 4, 0},
      {"4.x", 4, 0},
      {"6-rc1", 6, 0},
      {"", 0, 0},
      {"linux", 0, 0},
      {"-6.1", 0, 0},
      {"99999999999.3", 0, 3},
      {"6.99999999999", 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release);
    const OsVersion v = parseOsVersion(c.release);
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
  }
}

TEST(WebRequest, PortIs80UnlessTheDeploymentNamesAnother) {
  // 0, negative values and values above 65535 fall back to 80; every value from 1 to 65535 is
  // kept.
  EXPECT_EQ(serverPortOrDefault(0), 80);
  EXPECT_EQ(serverPortOrDefault(-1), 80);
  EXPECT_EQ(serverPortOrDefault(65536), 80);
  EXPECT_EQ(serverPortOrDefault(8080), 8080);
  EXPECT_EQ(serverPortOrDefault(1), 1);
  EXPECT_EQ(serverPortOrDefault(65535), 65535);
}

}  // namespace
}  // namespace core
