#pragma once
// Reads JSON text for data files: keeps the key order of objects (component order on an
// object follows the file), refuses duplicate keys, and reports syntax errors by line and
// column. JSON pointers name places inside a document in messages.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace swish {

using ordered_json = nlohmann::ordered_json;

// On failure `error` reads "FILE:LINE:COLUMN: problem" (syntax) or "FILE: /json/pointer: problem".
bool parseJsonText(std::string_view text, const std::string& file, ordered_json& out, std::string& error);

// One JSON pointer segment ("/" + the key, with '~' and '/' escaped).
std::string jsonPointerKey(std::string_view key);
inline std::string jsonPointerIndex(size_t i) { return "/" + std::to_string(i); }

// "FILE: /path: problem", or "FILE: problem" when the path is the whole document.
std::string dataError(const std::string& file, const std::string& path, const std::string& problem);

}  // namespace swish
