#ifdef SWISH_HAS_WINDOW
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/gl/Font.h"
#include "platform/gl/Renderer.h"

namespace swish {
namespace {

struct Ink {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
};
Ink inkOf(const std::vector<GlyphQuad>& qs) {
    Ink k;
    for (const auto& q : qs) {
        k.left = std::min(k.left, q.x0);
        k.right = std::max(k.right, q.x1);
        k.bottom = std::min(k.bottom, q.y0);
        k.top = std::max(k.top, q.y1);
    }
    return k;
}

class FontLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        font_ = new Font;
        std::string error;
        ASSERT_TRUE(font_->load(kUiFontPath, 64, error)) << error;
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    std::vector<GlyphQuad> layout(std::string_view s, Rect box, float px, TextAlign a) const {
        std::vector<GlyphQuad> out;
        font_->layout(s, box, px, a, out);
        return out;
    }
    // Lines as the distinct glyph baselines, top first (glyph bottoms of 'x' sit on them).
    static std::vector<float> lineBottoms(const std::vector<GlyphQuad>& qs) {
        std::vector<float> ys;
        for (const auto& q : qs)
            if (std::none_of(ys.begin(), ys.end(), [&](float y) { return std::fabs(y - q.y0) < 1; }))
                ys.push_back(q.y0);
        std::sort(ys.rbegin(), ys.rend());
        return ys;
    }
    static Font* font_;
};
Font* FontLayout::font_ = nullptr;

TEST_F(FontLayout, AlignsInsideTheBoxAndCentresVertically) {
    const Rect box{100, 50, 400, 80};
    const float px = 40;
    for (auto [align, name] : {std::pair{TextAlign::Left, "left"}, {TextAlign::Center, "center"},
                               {TextAlign::Right, "right"}}) {
        auto qs = layout("Swish", box, px, align);
        ASSERT_EQ(qs.size(), 5u) << name;
        Ink k = inkOf(qs);
        float want = align == TextAlign::Left ? box.x : align == TextAlign::Right ? box.x + box.width : box.center().x;
        float got = align == TextAlign::Left ? k.left : align == TextAlign::Right ? k.right : (k.left + k.right) / 2;
        EXPECT_NEAR(got, want, px * 0.15f) << name;
        // The line (ascent to descent) is centred on the box, so capitals sit a little above it.
        float baseline = box.center().y + (font_->ascent(px) - font_->descent(px)) / 2 - font_->ascent(px);
        EXPECT_NEAR(k.bottom, baseline, px * 0.05f) << name;
        EXPECT_GT(k.top, box.center().y) << name;
        EXPECT_LT(k.top, box.y + box.height) << name;
    }
}

TEST_F(FontLayout, BreaksAtNewlinesAndWrapsAtSpacesToTheBoxWidth) {
    const float px = 30;
    // Wide box: only the newline breaks.
    auto two = layout("xx xx\nxx", {0, 0, 1000, 200}, px, TextAlign::Left);
    EXPECT_EQ(two.size(), 6u);  // spaces and newlines draw nothing
    ASSERT_EQ(lineBottoms(two).size(), 2u);
    EXPECT_NEAR(lineBottoms(two)[0] - lineBottoms(two)[1], font_->lineHeight(px), 0.01f);

    // A box as wide as "xxx xxx" but not "xxx xxx xxx": the third word wraps, each line stays
    // inside the box, and a centred line is centred without its trailing space.
    float w = 7 * font_->advance('x', px);
    const Rect box{10, 0, w + 1, 200};
    auto wrapped = layout("xxx xxx xxx", box, px, TextAlign::Center);
    auto rows = lineBottoms(wrapped);
    ASSERT_EQ(rows.size(), 2u);
    for (float row : rows) {
        Ink k;
        std::vector<GlyphQuad> line;
        std::copy_if(wrapped.begin(), wrapped.end(), std::back_inserter(line),
                     [&](const GlyphQuad& q) { return std::fabs(q.y0 - row) < 1; });
        k = inkOf(line);
        EXPECT_GE(k.left, box.x - 1);
        EXPECT_LE(k.right, box.x + box.width + 1);
        EXPECT_NEAR((k.left + k.right) / 2, box.center().x, px * 0.1f);
    }
}

TEST_F(FontLayout, ScalesWithPixelSizeAndFallsBackOutsideLatin1) {
    Ink small = inkOf(layout("Score", {0, 0, 0, 0}, 20, TextAlign::Left));
    Ink big = inkOf(layout("Score", {0, 0, 0, 0}, 40, TextAlign::Left));
    EXPECT_NEAR(big.right - big.left, 2 * (small.right - small.left), 1.0f);

    // U+20AC is not in the atlas: it draws as '?'. 'é' (U+00E9) is, and differs from '?'.
    auto euro = layout("\xE2\x82\xAC", {0, 0, 0, 0}, 40, TextAlign::Left);
    auto question = layout("?", {0, 0, 0, 0}, 40, TextAlign::Left);
    auto eacute = layout("\xC3\xA9", {0, 0, 0, 0}, 40, TextAlign::Left);
    ASSERT_EQ(euro.size(), 1u);
    ASSERT_EQ(eacute.size(), 1u);
    EXPECT_EQ(euro[0].s0, question[0].s0);
    EXPECT_EQ(euro[0].t0, question[0].t0);
    EXPECT_NE(eacute[0].s0 + eacute[0].t0 * 7, question[0].s0 + question[0].t0 * 7);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    const std::map<std::string, std::u32string> cases = {
        {"Ab", U"Ab"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xE2\x82", U"\uFFFD\uFFFD"},   // cut short
        {"\x80x", U"\uFFFDx"},           // stray continuation byte
        {"\xC3x", U"\uFFFDx"},           // lead byte without its continuation
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(decodeUtf8(in), want) << in;
}

// DejaVu stands in for a missing face: baked when one is missing, not otherwise (an atlas
// nobody samples would be made and uploaded on every start).
TEST(RendererPrepare, BakesTheFallbackFaceOnlyForAMissingOne) {
    auto loads = [](const char* path) {
        std::string error;
        return Font().load(path, 16, error);
    };
    const bool facesPresent = loads(kDisplayFontPath) && loads(kTextFontPath);
    const Renderer::Prepared p = Renderer::prepare();
    EXPECT_EQ(p.missing.empty(), facesPresent) << p.missing;
    EXPECT_EQ(p.fonts[0].loaded() && p.fonts[1].loaded(), facesPresent);
    EXPECT_EQ(p.fonts[2].loaded(), !facesPresent && loads(kUiFontPath));
}

}  // namespace
}  // namespace swish
#endif
