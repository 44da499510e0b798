#pragma once
// A TrueType font baked once into a single-channel atlas, and the layout of a label's text
// into glyph quads in screen pixels (origin bottom-left, y up).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace swish {

// The faces the UI draws with: "display" for titles and big numbers, the text face for the
// rest, DejaVu when either is missing.
inline constexpr const char* kDisplayFontPath = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf";
inline constexpr const char* kTextFontPath = "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf";
inline constexpr const char* kUiFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct GlyphQuad {
    float x0, y0, x1, y1;  // screen: bottom-left and top-right corners
    float s0, t0, s1, t1;  // atlas: (s0, t0) is the glyph's top-left, (s1, t1) its bottom-right
};

class Font {
public:
    static constexpr int kFirstChar = 32, kLastChar = 255;  // Latin-1; others show as '?'

    bool load(const std::string& ttfPath, float bakePixels, std::string& error);
    bool loaded() const { return !glyphs_.empty(); }

    // Lays out `utf8` inside `box`: lines broken at '\n' and wrapped at spaces to the box's
    // width, aligned horizontally by `align` and centred vertically as a block.
    void layout(std::string_view utf8, const Rect& box, float pixelSize, TextAlign align,
                std::vector<GlyphQuad>& out) const;
    float lineHeight(float pixelSize) const { return lineHeight_ * pixelSize / bakePixels_; }
    float ascent(float pixelSize) const { return ascent_ * pixelSize / bakePixels_; }
    float descent(float pixelSize) const { return descent_ * pixelSize / bakePixels_; }  // negative
    // Digits all advance as the widest one (tabular figures).
    float advance(uint32_t codepoint, float pixelSize) const;

    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    // Texture coordinate of a fully covered texel.

private:
    struct Glyph {
        uint16_t x0, y0, x1, y1;  // atlas box
        float xoff, yoff, xoff2, yoff2, xadvance;
    };
    const Glyph& glyph(uint32_t codepoint) const;
    static bool isDigit(uint32_t codepoint);

    std::vector<Glyph> glyphs_;
    std::vector<uint8_t> atlas_;
    int atlasW_ = 0, atlasH_ = 0;
    float bakePixels_ = 1, ascent_ = 0, descent_ = 0, lineHeight_ = 0, digitAdvance_ = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view s);

}  // namespace swish
