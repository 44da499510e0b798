/*
 * Turns a font file into a glyph atlas with metrics, and UTF-8 text into positioned quads that
 * sample it. load has to succeed first: it fills the atlas, the metrics at the baked size and one
 * Glyph per code point, and until then layout adds nothing and advance gives 0. layout decodes the
 * text, breaks it into lines by widths from advance, then places each glyph by scaling the baked
 * figures with pixelSize over bakePixels_.
 */
#include "platform/gl/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace swish {

// The lead byte tells how many bytes follow and gives the top bits; each following byte adds six
// more. For C3 A9, C3 gives extra 1 and cp 3, then A9 adds 0x29, so cp becomes 3 * 64 + 41 = 233.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        char32_t cp = c;
        if (c >= 0x80) {
            if ((c >> 5) == 0x6) extra = 1, cp = c & 0x1F;
            else if ((c >> 4) == 0xE) extra = 2, cp = c & 0x0F;
            else if ((c >> 3) == 0x1E) extra = 3, cp = c & 0x07;
            else extra = 99;
        }
        bool ok = i + extra < s.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Only one byte is passed over, so a character right after a broken lead is still
            // read: C3 41 gives U+FFFD, then 'A'.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

bool Font::load(const std::string& ttfPath, float bakePixels, std::string& error) {
    std::ifstream in(ttfPath, std::ios::binary);
    if (!in) {
        error = "cannot open font " + ttfPath;
        return false;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "not a TrueType font: " + ttfPath;
        return false;
    }
    const int count = kLastChar - kFirstChar + 1;
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
    // Grow the atlas until the range fits.
    for (int size = 512; size <= 4096; size *= 2) {
        std::vector<uint8_t> pixels(static_cast<size_t>(size) * size_t(size), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), size, size, size, 1, nullptr)) break;
        int ok = stbtt_PackFontRange(&pc, ttf.data(), 0, bakePixels, kFirstChar, count, packed.data());
        stbtt_PackEnd(&pc);
        if (!ok) continue;
        atlas_ = std::move(pixels);
        atlasW_ = size;
        atlasH_ = size;
        break;
    }
    if (atlas_.empty()) {
        error = "font atlas does not fit: " + ttfPath;
        return false;
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    float scale = stbtt_ScaleForPixelHeight(&info, bakePixels);
    bakePixels_ = bakePixels;
    ascent_ = float(asc) * scale;
    descent_ = float(desc) * scale;
    // desc is negative below the baseline, so subtracting it adds height. With asc 800, desc -200,
    // gap 0 and 50 baked pixels, scale is 0.05 and the line height 50.
    lineHeight_ = float(asc - desc + gap) * scale;
    glyphs_.clear();
    // Kept in code point order from kFirstChar, since glyph() indexes by cp - 32: 'A' (65) is
    // entry 33.
    for (const auto& p : packed)
        glyphs_.push_back({p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance});
    digitAdvance_ = 0;
    // Reads glyphs_ through glyph(), so it has to follow the loop that fills them.
    for (char32_t d = U'0'; d <= U'9'; ++d) digitAdvance_ = std::max(digitAdvance_, glyph(d).xadvance);
    return true;
}

const Font::Glyph& Font::glyph(uint32_t cp) const {
    if (cp < uint32_t(kFirstChar) || cp > uint32_t(kLastChar)) cp = '?';
    return glyphs_[cp - uint32_t(kFirstChar)];
}

bool Font::isDigit(uint32_t cp) { return cp >= U'0' && cp <= U'9'; }

float Font::advance(uint32_t cp, float pixelSize) const {
    if (!loaded()) return 0;
    return (isDigit(cp) ? digitAdvance_ : glyph(cp).xadvance) * pixelSize / bakePixels_;
}

void Font::layout(std::string_view utf8, const Rect& box, float pixelSize, TextAlign align,
                  std::vector<GlyphQuad>& out) const {
    if (!loaded() || pixelSize <= 0) return;
    std::u32string text = decodeUtf8(utf8);
    for (char32_t& c : text)
        if (c == '\t') c = ' ';

    // Break into lines: at '\n', and before a word that would pass the box's right edge.
    std::vector<std::u32string> lines;
    auto width = [&](const std::u32string& s) {
        float w = 0;
        for (char32_t c : s) w += advance(c, pixelSize);
        return w;
    };
    size_t start = 0;
    // With <=, empty text or text ending in '\n' still yields a last empty line, so lines holds at
    // least one entry below.
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        std::u32string para = text.substr(start, end - start);
        std::u32string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t wordEnd = para.find(U' ', i);
            if (wordEnd == std::u32string::npos) wordEnd = para.size();
            std::u32string word = para.substr(i, wordEnd - i);
            // A word wider than the box stays whole on a line of its own. At 10 pixels a character
            // and a box of 100, "hello " plus "world" makes 110, so "world" starts a new line.
            if (!line.empty() && box.width > 0 && width(line + word) > box.width) {
                while (!line.empty() && line.back() == U' ') line.pop_back();
                lines.push_back(line);
                line.clear();
            }
            line += word;
            if (wordEnd < para.size()) line += U' ';
            i = wordEnd + 1;
        }
        while (!line.empty() && line.back() == U' ' && align != TextAlign::Left) line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }

    const float asc = ascent(pixelSize), lh = lineHeight(pixelSize);
    const float blockH = asc - descent(pixelSize) + lh * float(lines.size() - 1);
    // The first baseline lies one ascent below the block's top. For a box 100 high at y 0, ascent
    // 40, descent -10, line height 50 and two lines, blockH is 100 and the baselines are 60 and
    // 10.
    float baseline = box.y + box.height * 0.5f + blockH * 0.5f - asc;
    const float k = pixelSize / bakePixels_;
    const float iw = 1.0f / float(atlasW_), ih = 1.0f / float(atlasH_);
    for (const auto& line : lines) {
        float w = width(line);
        float x = align == TextAlign::Left     ? box.x
                  : align == TextAlign::Center ? box.x + (box.width - w) * 0.5f
                                               : box.x + box.width - w;
        for (char32_t c : line) {
            const Glyph& g = glyph(c);
            // Digits sit centred in cells of one width, so counting numbers do not jitter.
            const float cell = isDigit(c) ? digitAdvance_ : g.xadvance, gx = x + (cell - g.xadvance) * 0.5f * k;
            // A glyph without area adds no quad, though x still moves on by its cell. The baked
            // offsets run downwards from the baseline while the screen's y runs up, so yoff2 gives
            // the quad's bottom.
            if (g.x1 > g.x0 && g.y1 > g.y0)
                out.push_back({gx + g.xoff * k, baseline - g.yoff2 * k, gx + g.xoff2 * k, baseline - g.yoff * k,
                               float(g.x0) * iw, float(g.y0) * ih, float(g.x1) * iw, float(g.y1) * ih});
            x += cell * k;
        }
        baseline -= lh;
    }
}

}  // namespace swish
