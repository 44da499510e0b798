// The headers from outside the project that nearly every file includes, precompiled once per
// library when SWISH_PCH is on. Marked a system header, as each of them is where a file includes
// it directly: their own warnings are theirs.
#pragma GCC system_header
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
