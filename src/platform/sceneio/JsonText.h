#pragma once
// Reads JSON text for data files: keeps the key order of objects (component order on an
// object follows the file), refuses duplicate keys, and reports syntax errors by line and
// column. JSON pointers name places inside a document in messages.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace swish {

using ordered_json = nlohmann::ordered_json;

// Arrays and objects nest at most this deep. The parser is iterative, but copying, comparing
// and reading values recurse: a bound keeps every later step off the end of the stack.
constexpr size_t kMaxJsonDepth = 256;

// On failure `error` reads "FILE:LINE:COLUMN: problem" (syntax, numbers out of range, nesting
// deeper than kMaxJsonDepth, a NUL byte), "FILE: file is UTF-16: save it as UTF-8" or "FILE: /json/pointer: problem" (a duplicate key).
bool parseJsonText(std::string_view text, const std::string& file, ordered_json& out, std::string& error);

// What keeps text from being read as a UTF-8 data file, as "FILE:LINE:COLUMN: NUL byte ..."
// or "FILE: file is UTF-16: save it as UTF-8"; empty when there is nothing. A UTF-8 byte order
// mark is not a problem: readers skip it.
std::string textProblem(std::string_view text, const std::string& file);
bool looksLikeUtf16(std::string_view text);

// One JSON value given on its own (a --set value): the same bounds, keys in any order. False
// with the problem (no file or place: the caller names the value).
bool parseJsonValue(std::string_view text, nlohmann::json& out, std::string& error);

// One JSON pointer segment ("/" + the key, with '~' and '/' escaped).
std::string jsonPointerKey(std::string_view key);
inline std::string jsonPointerIndex(size_t i) { return "/" + std::to_string(i); }

// "FILE: /path: problem", or "FILE: problem" when the path is the whole document.
std::string dataError(const std::string& file, const std::string& path, const std::string& problem);

}  // namespace swish
