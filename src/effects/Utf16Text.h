#pragma once
// A label's text seen as UTF-16 code units, the unit texts are counted and cut in, held as
// UTF-8 for the label.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace swish {

class Utf16Text {
public:
    Utf16Text() = default;
    explicit Utf16Text(std::string utf8);
    size_t length() const { return unitEnd_.size(); }
    const std::string& whole() const { return utf8_; }
    // The first n code units. A cut inside a surrogate pair leaves the pair out.
    std::string prefix(size_t n) const;

private:
    std::string utf8_;
    std::vector<size_t> unitEnd_;  // UTF-8 byte offset just after each code unit's character
};

}  // namespace swish
