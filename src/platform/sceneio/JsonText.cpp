#include "platform/sceneio/JsonText.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace swish {

std::string jsonPointerKey(std::string_view key) {
    std::string out = "/";
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string dataError(const std::string& file, const std::string& path, const std::string& problem) {
    return path.empty() ? file + ": " + problem : file + ": " + path + ": " + problem;
}

namespace {

std::string tooDeepText() { return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

// The library's message without its "[json.exception...] parse error at line 1, column 3: ".
std::string bareMessage(std::string what) {
    if (auto p = what.find("column "); p != std::string::npos)
        if (auto q = what.find(": ", p); q != std::string::npos) return what.substr(q + 2);
    if (auto p = what.find("] "); p != std::string::npos) return what.substr(p + 2);
    return what;
}

// Builds an ordered document; the default parser silently keeps one of two equal keys.
class Builder final : public nlohmann::json_sax<ordered_json> {
public:
    Builder(std::string_view text, const std::string& file, ordered_json& root, std::string& error)
        : text_(text), file_(file), root_(root), error_(error) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t&) override { return false; }  // not produced by text input
    bool start_object(std::size_t) override { return open(ordered_json::object()); }
    bool start_array(std::size_t) override { return open(ordered_json::array()); }
    bool tooDeep() const { return tooDeep_; }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        if (!isNewKey(k)) {
            error_ = dataError(file_, openPath() + jsonPointerKey(k), "duplicate key '" + k + "'");
            return false;
        }
        key_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // `position` counts the characters read, the offending one included.
        const size_t at = position > 0 ? std::min(position - 1, text_.size()) : 0;
        int line = 1;
        size_t lineStart = 0;
        for (size_t i = 0; i < at; ++i)
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        error_ = file_ + ":" + std::to_string(line) + ":" + std::to_string(at - lineStart + 1) + ": " +
                 bareMessage(ex.what());
        return false;
    }

private:
    // Objects this small are searched for a duplicate; larger ones keep a set of their keys.
    static constexpr size_t kScanKeys = 16;

    bool isNewKey(const std::string& k) {
        const auto& members = stack_.back()->get_ref<const ordered_json::object_t&>();
        auto& seen = keys_.back();
        if (members.size() < kScanKeys) {
            for (auto& m : members)
                if (m.first == k) return false;
            return true;
        }
        if (seen.empty())
            for (auto& m : members) seen.insert(m.first);
        return seen.insert(k).second;
    }

    // The JSON pointer of the innermost open container. Only the last member of each open
    // container is still being read, so the path is read off the stack when it is needed.
    std::string openPath() const {
        std::string path;
        for (size_t i = 1; i < stack_.size(); ++i) {
            const ordered_json& outer = *stack_[i - 1];
            if (outer.is_array()) path += jsonPointerIndex(outer.size() - 1);
            else path += jsonPointerKey(outer.get_ref<const ordered_json::object_t&>().back().first);
        }
        return path;
    }

    // Places a value where the parser is and returns it.
    ordered_json* place(ordered_json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        ordered_json& top = *stack_.back();
        if (top.is_array()) {
            top.get_ref<ordered_json::array_t&>().push_back(std::move(v));
            return &top.back();
        }
        // The key is new (checked in key()): appended directly, as operator[] would search.
        auto& members = top.get_ref<ordered_json::object_t&>();
        members.emplace_back(std::move(key_), std::move(v));
        return &members.back().second;
    }
    template <class V>
    bool put(V&& v) {
        place(ordered_json(std::forward<V>(v)));
        return true;
    }
    bool open(ordered_json&& v) {
        if (stack_.size() >= kMaxJsonDepth) {
            tooDeep_ = true;
            return false;
        }
        stack_.push_back(place(std::move(v)));  // only the top container grows, so pointers below stay valid
        keys_.emplace_back();
        return true;
    }
    bool close() {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::string& file_;
    ordered_json& root_;
    std::string& error_;
    std::vector<ordered_json*> stack_;
    std::vector<std::unordered_set<std::string>> keys_;  // of each open object, once it is large
    std::string key_;
    bool tooDeep_ = false;
};

// Counts the nesting of arrays and objects without building anything, so that a value can be
// refused before it is built.
class DepthProbe final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // The file reader refuses two equal keys in one object; so does a value given on its own.
    bool key(string_t& k) override {
        if (keys_.back().insert(k).second) return true;
        error = "duplicate key '" + k + "'";
        return false;
    }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error = bareMessage(ex.what());
        return false;
    }
    std::string error;

private:
    bool open() {
        if (keys_.size() >= kMaxJsonDepth) return false;
        keys_.emplace_back();
        return true;
    }
    bool close() {
        keys_.pop_back();
        return true;
    }
    std::vector<std::unordered_set<std::string>> keys_;  // of each open container
};

// 1-based line and column of a byte offset.
std::pair<size_t, size_t> lineAndColumn(std::string_view text, size_t at) {
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return {line, at - lineStart + 1};
}



}  // namespace

bool looksLikeUtf16(std::string_view text) {
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return true;
    // Without a byte order mark: two ASCII characters, each with its zero byte on one side.
    if (text.size() < 4) return false;
    auto zero = [&](size_t i) { return text[i] == '\0'; };
    return (!zero(0) && zero(1) && !zero(2) && zero(3)) || (zero(0) && !zero(1) && zero(2) && !zero(3));
}

std::string textProblem(std::string_view text, const std::string& file) {
    if (looksLikeUtf16(text)) return file + ": file is UTF-16: save it as UTF-8";
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return {};
    auto [line, col] = lineAndColumn(text, nul);
    return file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": NUL byte (a text file holds none)";
}

bool parseJsonText(std::string_view text, const std::string& file, ordered_json& out, std::string& error) {
    out = nullptr;
    // The JSON library reads a NUL as the end of the text and would ignore whatever follows it.
    if (error = textProblem(text, file); !error.empty()) return false;
    Builder b(text, file, out, error);
    if (ordered_json::sax_parse(text, &b)) return true;
    if (b.tooDeep()) {
        // Located like a syntax error: where the nesting goes one level too deep.
        size_t line = 1, col = 0, depth = 0;
        bool inString = false, escaped = false;
        for (char c : text) {
            ++col;
            if (c == '\n') {
                ++line;
                col = 0;
            } else if (inString) {
                if (escaped) escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (++depth > kMaxJsonDepth) break;
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        error = file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + tooDeepText();
    }
    out = nullptr;
    if (error.empty()) error = file + ": unreadable JSON";
    return false;
}

bool parseJsonValue(std::string_view text, nlohmann::json& out, std::string& error) {
    if (text.find('\0') != std::string_view::npos) {
        error = "NUL byte at " + std::to_string(text.find('\0') + 1);
        return false;
    }
    DepthProbe probe;
    if (!nlohmann::json::sax_parse(text, &probe)) {
        error = probe.error.empty() ? tooDeepText() : probe.error;
        return false;
    }
    out = nlohmann::json::parse(text);  // well-formed and shallow: cannot throw
    return true;
}

}  // namespace swish
