#pragma once
// The bytes of an LRC file as SubtitleTable::save writes them, exposed for
// the tests and the fuzzer.

#include <cstdint>
#include <string>

#include "core/subtitle/subtitle_table.h"

namespace core {

// Time text of one record in a written file: formatLrcTime below one hour,
// "h:mm:ss.xx" from one hour on (hours unbounded, at least one digit). The
// reader takes minutes only below 60, so a time of an hour or more written
// as total minutes would come back invalid.
std::u16string formatLrcFileTime(std::int32_t ms);

// The whole file that save() writes for `table`: byte-order mark FF FE, the
// header, then one "[time]text\r\n" record per line with the time as it
// stood in the file (both offsets added back), all in UTF-16LE. A file that
// would be longer than the reader reads (kMaxLrcBytes) is written as UTF-8
// with signature EF BB BF instead when that is shorter and keeps every
// character, so that it reads back whole.
std::string lrcFileBytes(const SubtitleTable& table);

}  // namespace core
