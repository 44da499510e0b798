/*
 * Prints the easing presets as CSV, either sampled values or keys, or draws them as one PNG sheet.
 * The command parses its own arguments, then takes exactly one of the three paths. For the sheet,
 * a software canvas holds the RGB pixels: each preset gets a grid cell with guides and a frame,
 * its curve is drawn as many short segments, and a label goes on top if the font loads. The result
 * is 0 on success, 1 when the PNG cannot be written and 2 for bad arguments.
 */
#include "app/CurvesCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/curves/Curves.h"
#include "platform/math/Mathf.h"

// This file's own private copies of the stb implementations (static linkage), so the command
// works in builds without the window, which compiles its own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace swish {

namespace {

constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A white RGB image, three bytes a pixel in rows from the top without padding, plus a coverage map
// used while drawing curves. Drawing outside the image is clipped pixel by pixel, so callers may
// pass coordinates beyond its edges.
struct Canvas {
    int w, h;
    std::vector<unsigned char> px;  // RGB
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height * 3), 255) {}
    // Blends `c` over the pixel with coverage a (0..1); y grows downwards.
    void plot(int x, int y, const unsigned char c[3], float a = 1) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        unsigned char* p = &px[static_cast<size_t>((y * w + x) * 3)];
        // Moves each channel the share `a` of the way to the new colour: 255 towards 20 at 0.5
        // gives 137.5, rounded to 138. With `a` in 0..1 the result stays within a byte.
        for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(std::lround(p[i] + (c[i] - p[i]) * a));
    }
    void rect(int x0, int y0, int x1, int y1, const unsigned char c[3]) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) plot(x, y, c);
    }
    // An anti-aliased line of about two pixels, drawn as overlapping discs along its length.
    void line(float x0, float y0, float x1, float y1, const unsigned char c[3]) {
        const float len = std::hypot(x1 - x0, y1 - y0);
        // Discs sit about half a pixel apart. At least one step is kept, so a segment of zero
        // length still draws and the division by n is valid.
        const int n = std::max(1, static_cast<int>(len * 2));
        for (int i = 0; i <= n; ++i) {
            const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n);
            const float y = y0 + (y1 - y0) * static_cast<float>(i) / static_cast<float>(n);
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int px_ = static_cast<int>(std::floor(x)) + dx, py = static_cast<int>(std::floor(y)) + dy;
                    const float d = std::hypot(static_cast<float>(px_) + 0.5f - x, static_cast<float>(py) + 0.5f - y);
                    // Measured from the pixel's centre: full coverage up to 0.6 pixels from the
                    // disc's centre, fading to none at 1.6. The loops reach two pixels each way
                    // because the nearest centre at that offset can be only 1.5 away.
                    const float a = std::clamp(1.6f - d, 0.0f, 1.0f);
                    if (a > 0) plotMax(px_, py, c, a);
                }
        }
    }
    // Keeps the strongest coverage a pixel got from one line (no darkening where discs overlap).
    void plotMax(int x, int y, const unsigned char c[3], float a) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        const size_t i = static_cast<size_t>(y * w + x);
        if (cover.size() != static_cast<size_t>(w * h)) cover.assign(static_cast<size_t>(w * h), 0);
        if (a <= cover[i]) return;
        // Blends only what is missing to reach coverage `a`. Going from 0.5 to 0.8 needs 0.3 / 0.5
        // = 0.6 of the remaining background, which gives the same colour as one blend at 0.8. The
        // small term avoids dividing by zero at full coverage.
        const float extra = (a - cover[i]) / (1 - cover[i] + 1e-6f);
        cover[i] = a;
        plot(x, y, c, std::min(1.0f, extra));
    }
    // Call before each new curve. Segments drawn between two calls count as one stroke, so their
    // joints do not darken; before the first plotMax the map is empty and this does nothing.
    void clearCover() { std::fill(cover.begin(), cover.end(), 0.0f); }
    std::vector<float> cover;
};

// Draws text with stb_truetype. Call draw only after load has returned true, since it relies on
// the font info set up there.
class Labeller {
public:
    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty, so it fails here before stb looks at the
        // data.
        return !ttf_.empty() && stbtt_InitFont(&info_, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0));
    }
    // Draws `text` with its baseline at y, starting at x, `pixels` high.
    void draw(Canvas& c, const std::string& text, int x, int y, float pixels, const unsigned char col[3]) {
        const float scale = stbtt_ScaleForPixelHeight(&info_, pixels);
        float pen = static_cast<float>(x);
        for (char ch : text) {
            int adv, lsb, x0, y0, x1, y1;
            stbtt_GetCodepointHMetrics(&info_, ch, &adv, &lsb);
            stbtt_GetCodepointBitmapBox(&info_, ch, scale, scale, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A glyph without pixels, such as a space, skips the bitmap but still moves the pen
            // below.
            if (gw > 0 && gh > 0) {
                std::vector<unsigned char> g(static_cast<size_t>(gw * gh));
                stbtt_MakeCodepointBitmap(&info_, g.data(), gw, gh, gw, scale, scale, ch);
                for (int j = 0; j < gh; ++j)
                    for (int i = 0; i < gw; ++i)
                        c.plot(static_cast<int>(pen) + x0 + i, y + y0 + j, col, g[static_cast<size_t>(j * gw + i)] / 255.0f);
            }
            pen += static_cast<float>(adv) * scale;
        }
    }

private:
    // info_ points into these bytes, so they must stay unchanged for as long as the font is used.
    std::vector<unsigned char> ttf_;
    stbtt_fontinfo info_{};
};

// Each plot spans 0..1 across and -0.5..1.5 up, so overshooting curves stay inside.
int writePng(const std::string& path, std::ostream& err) {
    const auto presets = Curves::all();
    constexpr int kCols = 6, kCellW = 260, kCellH = 230, kPad = 14, kTop = 34;
    // Rounds up so that a partly filled last row gets its space: 13 presets give (13 + 5) / 6 = 3
    // rows.
    const int rows = static_cast<int>((presets.size() + kCols - 1) / kCols);
    Canvas c(kCols * kCellW, rows * kCellH);
    Labeller label;
    const bool haveFont = label.load(kLabelFont);
    if (!haveFont) err << "swish: no label font at " << kLabelFont << "; the plots are drawn unlabelled\n";
    const unsigned char frame[3] = {200, 200, 205}, guide[3] = {232, 232, 236}, ink[3] = {20, 20, 30},
                        curve[3] = {225, 95, 20};
    for (size_t i = 0; i < presets.size(); ++i) {
        const int cx = static_cast<int>(i % kCols) * kCellW, cy = static_cast<int>(i / kCols) * kCellH;
        const int x0 = cx + kPad, x1 = cx + kCellW - kPad, y0 = cy + kTop, y1 = cy + kCellH - kPad;
        auto sx = [&](float t) { return static_cast<float>(x0) + t * static_cast<float>(x1 - x0); };
        // Maps -0.5 to the bottom edge and 1.5 to the top, flipped because y grows downwards. In
        // the first cell y1 is 216 and y0 is 34, so 0 lands at 170.5 and 1 at 79.5.
        auto sy = [&](float v) { return static_cast<float>(y1) - (v + 0.5f) / 2.0f * static_cast<float>(y1 - y0); };
        // 0 and 1 as guides, then the frame.
        c.rect(x0, static_cast<int>(sy(0)), x1, static_cast<int>(sy(0)), guide);
        c.rect(x0, static_cast<int>(sy(1)), x1, static_cast<int>(sy(1)), guide);
        c.rect(x0, y0, x1, y0, frame);
        c.rect(x0, y1, x1, y1, frame);
        c.rect(x0, y0, x0, y1, frame);
        c.rect(x1, y0, x1, y1, frame);
        const AnimationCurve k = presets[i].read();
        // Cleared once per preset, not per segment, so all 400 segments blend as a single stroke.
        c.clearCover();
        constexpr int kSteps = 400;
        float px = sx(0), py = sy(k.evaluate(0));
        for (int s = 1; s <= kSteps; ++s) {
            const float t = static_cast<float>(s) / kSteps;
            const float nx = sx(t), ny = sy(k.evaluate(t));
            c.line(px, py, nx, ny, curve);
            px = nx;
            py = ny;
        }
        if (haveFont) label.draw(c, presets[i].name, x0, cy + kTop - 10, 20, ink);
    }
    // The last argument is the row length in bytes; stb returns 0 when writing fails.
    if (!stbi_write_png(path.c_str(), c.w, c.h, 3, c.px.data(), c.w * 3)) {
        err << "swish: curves --png: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int runCurvesCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"The easing preset catalogue: samples as CSV (preset,t,value at t = 0, 0.01, ..., 1), "
                 "its keys, or a PNG grid of plots.",
                 "swish curves"};
    bool keys = false;
    std::string png;
    auto* keysOpt = app.add_flag("--keys", keys, "print the keys: preset,index,time,value,in,out");
    // Giving --png together with --keys is a parse error, so the order of the branches below never
    // has to choose between them.
    app.add_option("--png", png, "draw the catalogue as a labelled grid of plots")->type_name("FILE")->excludes(keysOpt);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        err << "swish curves: " << e.what() << "\n(run swish curves --help for the options)\n";
        return 2;
    }
    if (!png.empty()) return writePng(png, err);
    using mathf::toString;
    // One row per key, with the index starting again at 0 for each preset.
    if (keys) {
        out << "preset,index,time,value,in,out\n";
        for (const auto& p : Curves::all()) {
            const AnimationCurve c = p.read();
            for (size_t i = 0; i < c.size(); ++i) {
                const Keyframe& k = c.keys()[i];
                out << p.name << ',' << i << ',' << toString(k.time) << ',' << toString(k.value) << ','
                    << toString(k.inTangent) << ',' << toString(k.outTangent) << '\n';
            }
        }
        return 0;
    }
    out << "preset,t,value\n";
    for (const auto& p : Curves::all()) {
        const AnimationCurve c = p.read();
        // Gives 101 rows per preset, both ends included. Each t is computed from the counter
        // rather than summed, so no error builds up and the last one is exactly 1.
        for (int i = 0; i <= 100; ++i) {
            const float t = static_cast<float>(i) / 100;
            out << p.name << ',' << toString(t) << ',' << toString(c.evaluate(t)) << '\n';
        }
    }
    return 0;
}

}  // namespace swish
