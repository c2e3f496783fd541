#pragma once
// The fixed parts of the program's two requests to its vendor's server (the
// update check and the usage report): method, headers, port and the request
// targets. The host comes from the deployment.

#include <string>
#include <string_view>

namespace core {

inline constexpr std::string_view kProgramVersion = "2.0.5";  // as in the product title
inline constexpr std::string_view kRequestMethod = "GET";
inline constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)";
inline constexpr int kDefaultServerPort = 80;

struct HeaderField {
  std::string_view name;
  std::string_view value;
};

// Headers sent with every request, in this order, besides those the HTTP
// layer adds itself (Host, Connection). Every request goes to the server,
// never to a cache; the body is sent as it is (no compression), so that the
// first bytes read are the first bytes of the answer.
inline constexpr HeaderField kRequestHeaders[] = {
    {"User-Agent", kUserAgent},
    {"Accept", "*/*"},
    {"UA-CPU", "x86"},
    {"Cache-Control", "no-cache"},
    {"Pragma", "no-cache"},
    {"Accept-Encoding", "identity"},
};

// Path (beginning with "/") and query (without "?") of one request.
struct RequestTarget {
  std::string path;
  std::string query;
};

RequestTarget updateCheckTarget();                             // /repeater/ver.php?ver=2.0.5
RequestTarget usageReportTarget(int osMajor, int osMinor);     // /repeater/usageLog.php?ver=2.0.5&os=M.m

// The deployment's port when it names one (1..65535), else 80.
int serverPortOrDefault(int configuredPort);

// Major and minor number of an operating-system release text such as
// "6.1.0-18-amd64" or "10.0.19045": the leading decimal numbers before and
// after the first dot. A part that is missing or does not fit reads as 0.
struct OsVersion {
  int major = 0;
  int minor = 0;
};
OsVersion parseOsVersion(std::string_view release);

}  // namespace core
