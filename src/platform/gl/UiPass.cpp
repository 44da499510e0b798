#include "platform/gl/Renderer.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gl/ColorOps.h"
#include "platform/input/Input.h"
#include "platform/engine/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

// The flat layers over the resolved picture: the swipe trail and every canvas's widgets.
namespace swish {
namespace {

constexpr float kSwipeLife = 0.22f;  // real seconds a swipe point lives

}  // namespace

using namespace colorops;

// A fading trail under the finger while it swipes over the 3D view (not over a control).
void Renderer::drawSwipe(Engine& e, int width, int height) {
    const Input& in = e.input();
    const float now = float(e.time().realtimeAsDouble());
    if (in.pointerPressedThisFrame()) {
        swipe_ = {};
        swipeLive_ = e.ui().controlAt(in.pointerPosition()) == nullptr;
    }
    if (swipeLive_ && (in.pointerHeld() || in.pointerReleasedThisFrame())) {
        const Vec2 p = in.pointerPosition();
        swipe_.add({p.x, p.y, 0}, now, 2);
    }
    if (!in.pointerHeld()) swipeLive_ = false;
    swipe_.expire(now, kSwipeLife);
    if (swipe_.points.size() < 2) return;
    const float unit = float(std::min(width, height)) / 720.0f;
    std::vector<float> wide, thin;
    std::vector<Color> glow, core;
    for (float t0 : swipe_.times) {
        const float k = 1 - mathf::clamp01((now - t0) / kSwipeLife);
        wide.push_back(26 * unit * k);
        thin.push_back(8 * unit * k);
        glow.push_back({0.25f, 0.8f, 1, 0.35f * k});
        core.push_back({1, 1, 1, 0.85f * k});
    }
    ribbon(swipe_.points, wide, glow, {0, 0, 1}, true);
    ribbon(swipe_.points, thin, core, {0, 0, 1}, true);
    const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    flush(screen);
}

void Renderer::drawUi(Engine& e, int width, int height) {
    // Hierarchy order (parents before children, earlier siblings first), then by the sort
    // order of the nearest canvas: the same stacking the UI system hit-tests with.
    struct Item {
        int32_t sort;
        SceneObject* obj;
    };
    std::vector<Item> items;
    auto walk = [&](auto& self, SceneObject& o, int32_t sort, bool onCanvas) -> void {
        if (!o.activeSelf() || o.destroyed()) return;
        if (const Canvas* c = o.getComponent<Canvas>()) sort = c->sortOrder, onCanvas = true;
        if (onCanvas) items.push_back({sort, &o});
        for (SceneObject* child : o.children()) self(self, *child, sort, onCanvas);
    };
    for (const auto& o : e.scene().objects())
        if (!o->parent() && o->activeInHierarchy()) walk(walk, *o, 0, false);
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.sort < b.sort; });
    const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    std::memcpy(uiMatrix_, screen, sizeof screen);
    // A page keeps its flat layer's picture itself (drawFlatLayer); the window keeps its UI
    // in a layer of its own.
    const bool layered = !recording_ && ensureUiLayer(width, height);
    if (layered) recording_ = true, recorded_.clear();
    for (const Item& it : items) drawWidgets(*it.obj);
    flush(screen);
    if (layered) recording_ = false, drawUiLayer(width, height);
}

// Where a UI object's local rectangle space lands on the screen: rotation and scale of the
// object and of everything up to its canvas included, so turned widgets draw turned.
Renderer::Affine Renderer::screenFrame(const RectTransform& rt, const Canvas& canvas) {
    const SceneObject& o = rt.object();
    const SceneObject& co = canvas.object();
    const float k = canvas.scaleFactor();
    if (&o == &co) return {{0, 0}, {k, 0}, {0, k}};
    const Vec3 pos = o.position(), sc = o.lossyScale(), cpos = co.position(), csc = co.lossyScale();
    const Quat rot = o.rotation(), cinv = co.rotation().inverse();
    auto safeDiv = [](float v, float d) { return d != 0 ? v / d : 0.0f; };
    auto map = [&](float x, float y) {
        Vec3 d = cinv * (pos + rot * Vec3{sc.x * x, sc.y * y, 0} - cpos);
        return Vec2{safeDiv(d.x, csc.x) * k, safeDiv(d.y, csc.y) * k};
    };
    const Vec2 origin = map(0, 0);
    return {origin, map(1, 0) - origin, map(0, 1) - origin};
}

const Renderer::Face* Renderer::face(const std::string& name) const {
    const Face& wanted = name == "display" ? faces_[0] : faces_[1];
    if (wanted.font.loaded()) return &wanted;
    return faces_[2].font.loaded() ? &faces_[2] : nullptr;
}

void Renderer::drawWidgets(SceneObject& o) {
    RectTransform* rt = o.getComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return;
    const float alpha = CanvasGroup::effectiveAlpha(o);
    if (alpha <= 0) return;
    const Affine f = screenFrame(*rt, *canvas);
    const Rect r = rt->localRect();
    const float px = 1 / std::max(f.scale(), 1e-4f);  // one screen pixel in local units
    Slider* slider = o.getComponent<Slider>();
    if (Image* img = o.getComponent<Image>(); img && !slider) {
        Color c = withAlpha(img->color, alpha);
        if (Button* b = o.getComponent<Button>()) {
            if (!b->interactable) c.a *= 0.5f;
            else if (b->pressed) c = scaled(c, 0.78f);
            else if (b->hovered) c = mixColor(c, withAlpha(Color::white(), c.a), 0.18f);
        }
        const float radius = std::min(img->cornerRadius, 0.5f * std::min(r.width, r.height));
        if (img->shadow > 0 && c.a > 0) {
            const float s = img->shadow;
            const Rect sr{r.x - s * 0.2f, r.y - s * 0.55f, r.width + s * 0.4f, r.height + s * 0.4f};
            const Rect clip{sr.x - s, sr.y - s, sr.width + 2 * s, sr.height + 2 * s};
            shape(f, sr, clip, radius + s * 0.2f, s * 0.6f, {0, 0, 0, 0.5f * c.a});
        }
        const float amount = img->filled ? img->fillAmount() : 1.0f;
        const float soft = radius > 0 ? 0.7f * px : 0;
        auto part = [&](const Rect& clip) {
            if (soft > 0) shape(f, r, clip, radius, soft, c);
            else rect(f, clip, c);
        };
        if (amount >= 1) part(r);
        else if (amount > 0 && img->fillMethod == FillMethod::Horizontal) part({r.x, r.y, r.width * amount, r.height});
        else if (amount > 0 && img->fillMethod == FillMethod::Vertical) part({r.x, r.y, r.width, r.height * amount});
        else if (amount > 0) drawRadialFill(f, r, amount, c, radius);
    }
    if (slider) drawSlider(f, r, slider->normalizedValue(), alpha);
    if (Text* t = o.getComponent<Text>(); t && !t->text().empty()) drawText(f, r, *t, alpha);
}

void Renderer::drawText(const Affine& f, const Rect& r, const Text& t, float alpha) {
    const Face* fc = face(t.font);
    if (!fc) return;
    glyphs_.clear();
    fc->font.layout(t.text(), r, t.fontSize, t.alignment, glyphs_);
    if (glyphs_.empty()) return;
    useTexture(fc->texture);
    const Color c = withAlpha(t.color, alpha);
    if (t.outline > 0) {
        // The outline: the glyphs stamped in the outline colour around their place, in rings
        // so thick outlines stay closed, under a soft drop shadow. All the stamps of a
        // glyph are one quad (the outline program): one colour blended over itself many times
        // leaves what the stamps cover together, so it is worked out once and blended once.
        flush(uiMatrix_);
        const Color oc = withAlpha(t.outlineColor, alpha);
        const float o = t.outline;
        const GlyphQuad& g0 = glyphs_.front();
        const float su = (g0.s1 - g0.s0) / std::max(g0.x1 - g0.x0, 1e-6f);
        const float sv = (g0.t1 - g0.t0) / std::max(g0.y1 - g0.y0, 1e-6f);
        // A stamp moved by d on the screen reads the atlas d back (t runs downwards).
        auto stamp = [&](Vec2 d, float weight) { stamps_.insert(stamps_.end(), {d.x * su, -d.y * sv, weight}); };
        stamp({o * 0.3f, -o * 0.9f}, 0.5f);
        // Stamps at most 2.5 pixels apart, across the rings and along each: closer than the
        // narrowest stroke, so the outline has no gaps.
        const float opx = o * f.scale();
        const int rings = std::clamp(int(std::ceil(opx / 2.5f)), 1, 4);
        for (int k = 1; k <= rings; ++k) {
            const float ring = float(k) / float(rings);
            const int stamps = std::clamp(int(std::ceil(2 * mathf::kPi * opx * ring / 2.5f)), 6, 24);
            for (int i = 0; i < stamps; ++i) {
                const float a = 2 * mathf::kPi * float(i) / float(stamps) + ring * 0.4f;
                stamp({std::cos(a) * o * ring, std::sin(a) * o * ring}, 1);
            }
        }
        for (const GlyphQuad& g : glyphs_) outlineGlyph(f, g, o, oc);
        flush(uiMatrix_);
    }
    for (const GlyphQuad& g : glyphs_) glyph(f, g, {0, 0}, c);
}

// A slim pill-shaped track across the slider's rectangle (the rectangle is the touch target),
// filled up to the handle, and a round handle that travels between the track's rounded ends
// so it never sticks out past them.
void Renderer::drawSlider(const Affine& f, const Rect& r, float t, float alpha) {
    const float h = r.height, px = 1 / std::max(f.scale(), 1e-4f);
    const float hr = std::min(h * 0.42f, r.width * 0.25f), th = h * 0.36f;
    const Rect track{r.x, r.y + (h - th) * 0.5f, r.width, th};
    const float handleX = r.x + hr + t * (r.width - 2 * hr), cy = r.y + h * 0.5f;
    shape(f, track, track, th * 0.5f, 0.7f * px, {0.02f, 0.03f, 0.08f, 0.8f * alpha});
    const Rect fill{track.x, track.y, handleX - track.x, track.height};
    shape(f, track, fill, th * 0.5f, 0.7f * px, {1.0f, 0.55f, 0.12f, alpha});
    const Rect handle{handleX - hr, cy - hr, 2 * hr, 2 * hr};
    const Rect shadow{handle.x, handle.y - hr * 0.15f, handle.width, handle.height};
    shape(f, shadow, {shadow.x - hr, shadow.y - hr, shadow.width + 2 * hr, shadow.height + 2 * hr}, hr, hr * 0.3f,
          {0, 0, 0, 0.45f * alpha});
    shape(f, handle, handle, hr, 0.7f * px, {1, 1, 1, alpha});
}

// Clockwise from 12 o'clock, clipped to the (rounded) rectangle.
void Renderer::drawRadialFill(const Affine& f, const Rect& r, float amount, Color c, float radius) {
    const Vec2 mid = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f, end = amount * 2 * mathf::kPi;
    std::vector<float> angles;
    for (int i = 0; i < 64; ++i) angles.push_back(end * float(i) / 64.0f);
    for (float corner : {std::atan2(hw, hh), std::atan2(hw, -hh)}) {
        for (float a : {corner, 2 * mathf::kPi - corner})
            if (a < end) angles.push_back(a);
    }
    angles.push_back(end);
    std::sort(angles.begin(), angles.end());
    const float soft = radius > 0 ? 0.7f / std::max(f.scale(), 1e-4f) : 0;
    auto vertex = [&](float lx, float ly) {
        const Vec3 p = f(lx, ly);
        return BatchVertex{p.x, p.y, 0, -1, -1, c.r, c.g, c.b, c.a, lx - mid.x, ly - mid.y, hw, hh, radius, soft};
    };
    auto boundary = [&](float a) {
        float dx = std::sin(a), dy = std::cos(a);
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                           std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
        return vertex(mid.x + dx * t, mid.y + dy * t);
    };
    const BatchVertex centre = vertex(mid.x, mid.y);
    for (size_t i = 1; i < angles.size(); ++i)
        batch_.insert(batch_.end(), {centre, boundary(angles[i - 1]), boundary(angles[i])});
}

}  // namespace swish
