#include "effects/Utf16Text.h"

namespace swish {

Utf16Text::Utf16Text(std::string utf8) : utf8_(std::move(utf8)) {
    size_t i = 0;
    while (i < utf8_.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8_[i]);
        // Malformed bytes count as one unit each, so every byte is covered.
        size_t bytes = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + bytes > utf8_.size()) bytes = 1;
        i += bytes;
        if (bytes == 4) {
            unitEnd_.push_back(SIZE_MAX);  // the high surrogate alone shows nothing
            unitEnd_.push_back(i);
        } else {
            unitEnd_.push_back(i);
        }
    }
}

std::string Utf16Text::prefix(size_t n) const {
    if (n == 0) return {};
    if (n >= unitEnd_.size()) return utf8_;
    size_t end = unitEnd_[n - 1];
    if (end == SIZE_MAX) end = n >= 2 ? unitEnd_[n - 2] : 0;
    return utf8_.substr(0, end);
}

}  // namespace swish
