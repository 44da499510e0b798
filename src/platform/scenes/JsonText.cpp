/*
 * Parses JSON text into a document that keeps the order of its keys. parseJsonText feeds the text
 * to Builder, whose callbacks receive the values, keys and brackets as they are read; returning
 * false from one stops the parse. Each value goes into the innermost open container, and stack_
 * and segments_ grow and shrink together so that a duplicate key can be reported with its full
 * path. The two string helpers at the top build the pointers and messages for errors.
 */
#include "platform/scenes/JsonText.h"

#include <vector>

namespace swish {

std::string jsonPointerKey(std::string_view key) {
    std::string out = "/";
    for (char c : key) {
        // One pass over the input, so the '~' of an escape is not escaped again: "a/b~c" becomes
        // "/a~1b~0c".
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
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        // A key enters the object only with its value, so finding it here means an earlier member.
        // In {"a": [{"b": 1, "b": 2}]} the segments are "", "/a" and "/0", giving "/a/0/b".
        if (stack_.back()->contains(k)) {
            std::string path;
            for (auto& s : segments_) path += s;
            error_ = dataError(file_, path + jsonPointerKey(k), "duplicate key '" + k + "'");
            return false;
        }
        key_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // `position` counts the characters read, the offending one included.
        const size_t at = position > 0 ? std::min(position - 1, text_.size()) : 0;
        // For a '{', a newline, two spaces and an x, position 5 gives at = 4 and lineStart = 2,
        // reported as 2:3. Columns count bytes.
        int line = 1;
        size_t lineStart = 0;
        for (size_t i = 0; i < at; ++i)
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        std::string what = ex.what();
        // Cuts the library's own prefix up to its column, since the place is already given; a
        // message without one is kept whole.
        if (auto p = what.find("column "); p != std::string::npos)
            if (auto q = what.find(": ", p); q != std::string::npos) what = what.substr(q + 2);
        error_ = file_ + ":" + std::to_string(line) + ":" + std::to_string(at - lineStart + 1) + ": " + what;
        return false;
    }

private:
    // Places a value where the parser is and returns it.
    ordered_json* place(ordered_json v, std::string& segment) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        ordered_json& top = *stack_.back();
        if (top.is_array()) {
            // The size before the push is the new element's index.
            segment = jsonPointerIndex(top.size());
            top.push_back(std::move(v));
            return &top.back();
        }
        segment = jsonPointerKey(key_);
        ordered_json& slot = top[key_];
        slot = std::move(v);
        return &slot;
    }
    bool put(ordered_json v) {
        std::string unused;
        place(std::move(v), unused);
        return true;
    }
    bool open(ordered_json v) {
        std::string segment;
        ordered_json* p = place(std::move(v), segment);
        stack_.push_back(p);  // only the top container grows, so pointers below stay valid
        segments_.push_back(std::move(segment));
        return true;
    }
    bool close() {
        stack_.pop_back();
        segments_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::string& file_;
    ordered_json& root_;
    std::string& error_;
    std::vector<ordered_json*> stack_;
    std::vector<std::string> segments_;
    std::string key_;
};

}  // namespace

bool parseJsonText(std::string_view text, const std::string& file, ordered_json& out, std::string& error) {
    out = nullptr;
    Builder b(text, file, out, error);
    if (ordered_json::sax_parse(text, &b)) return true;
    // Covers a callback that stops without a message, as binary does. error is not cleared on
    // entry, so it must arrive empty; after a failure out may hold a partial document.
    if (error.empty()) error = file + ": unreadable JSON";
    return false;
}

}  // namespace swish
