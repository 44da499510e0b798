// The data-file JSON reader against the JSON library's own parser: the same verdict and the
// same values, except where ours is stricter on purpose (docs/scene-format.md):
//   - a NUL byte anywhere (the library stops reading at it), and text that looks like UTF-16;
//   - two equal keys in one object (the library keeps one of them);
//   - nesting deeper than kMaxJsonDepth.
// Each exception is checked to hold for the input, so "stricter" cannot hide a wrong refusal.
// The same holds for one value given on its own (a --set value).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/sceneio/JsonText.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

void require(bool ok, const char* what, const std::string& detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "oracle: %s %s\n", what, detail.c_str());
    std::abort();
}

// What the library's parse leaves out of sight: the deepest nesting and whether an object
// held a key twice, read without building (and without recursion).
class Shape final : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t& k) override {
        if (!keys.back().insert(k).second) duplicate = true;
        return true;
    }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
    size_t deepest = 0;
    bool duplicate = false;

private:
    bool open() {
        keys.emplace_back();
        deepest = std::max(deepest, keys.size());
        return true;
    }
    bool close() {
        keys.pop_back();
        return true;
    }
    std::vector<std::set<std::string>> keys;
};

bool hasNul(std::string_view t) { return t.find('\0') != std::string_view::npos; }

// Our refusal of text the library accepts must be one of the stricter rules, and true.
void stricterOnPurpose(std::string_view text, const std::string& error, const Shape& shape) {
    if (error.find("NUL byte") != std::string::npos) return require(hasNul(text), "NUL refusal without a NUL", error);
    if (error.find("UTF-16") != std::string::npos) return require(swish::looksLikeUtf16(text), "UTF-16", error);
    if (error.find("duplicate key") != std::string::npos) return require(shape.duplicate, "no duplicate", error);
    if (error.find("nested deeper") != std::string::npos)
        return require(shape.deepest > swish::kMaxJsonDepth, "not that deep", error);
    require(false, "refused what the library reads", error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Shape shape;
    const bool libraryReads = json::sax_parse(text, &shape);

    // A file.
    ordered_json ours;
    std::string error;
    if (swish::parseJsonText(text, "fuzz.json", ours, error)) {
        require(libraryReads, "read what the library refuses");
        require(!hasNul(text) && !shape.duplicate && shape.deepest <= swish::kMaxJsonDepth, "accepted a stricter case");
        const ordered_json theirs = ordered_json::parse(text);
        require(ours == theirs, "different values", ours.dump().substr(0, 200));
    } else {
        require(error.rfind("fuzz.json", 0) == 0, "a message without the file", error);
        if (libraryReads) stricterOnPurpose(text, error, shape);
    }

    // A value on its own.
    json value;
    error.clear();
    if (swish::parseJsonValue(text, value, error)) {
        require(libraryReads && !shape.duplicate && shape.deepest <= swish::kMaxJsonDepth, "value: stricter case");
        require(value == json::parse(text), "value: different values");
    } else {
        require(!error.empty(), "value: a refusal without a message");
        if (libraryReads) stricterOnPurpose(text, error, shape);
    }
    return 0;
}
