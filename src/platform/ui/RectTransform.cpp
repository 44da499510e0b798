#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/runtime/Engine.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace swish {

namespace {
constexpr Vec2 kReference{1920, 1080};

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
float& at(Vec2& v, Axis a) { return a == Axis::Horizontal ? v.x : v.y; }
float get(Vec2 v, Axis a) { return a == Axis::Horizontal ? v.x : v.y; }
}  // namespace

// --- Canvas ------------------------------------------------------------------------------

void Canvas::reflect(TypeBuilder<Canvas>& b) {
    b.field("referenceResolution", &Canvas::referenceResolution);
    b.field("sortOrder", &Canvas::sortOrder);
}

float Canvas::scaleFactorFor(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0) return 1;
    // The reference canvas always fits: the other side grows, so a portrait screen gets a
    // taller canvas of the reference width and a wide one a wider canvas.
    const float s = std::min(screen.x / reference.x, screen.y / reference.y);
    return s > 0 ? s : 1;
}

Vec2 Canvas::sizeFor(Vec2 screen, Vec2 reference) {
    const float s = scaleFactorFor(screen, reference);
    if (screen.x <= 0 || screen.y <= 0) return reference;
    return {screen.x / s, screen.y / s};
}

float Canvas::scaleFactor() const { return scaleFactorFor(engine().screenSize(), referenceResolution); }

Vec2 Canvas::size() const { return sizeFor(engine().screenSize(), referenceResolution); }

// --- RectTransform -----------------------------------------------------------------------

RectTransform::RectTransform(SceneObject& o) : Component(o) { engine().ui().rectCreated(*this); }

void RectTransform::reflect(TypeBuilder<RectTransform>& b) {
    b.field("anchorMin", &RectTransform::anchorMin_);
    b.field("anchorMax", &RectTransform::anchorMax_);
    b.field("pivot", &RectTransform::pivot_);
    b.field("sizeDelta", &RectTransform::sizeDelta_);
    b.field("anchoredPosition", &RectTransform::authoredAnchoredPos_);
}

// Anchors and pivot keep the anchored position, as the offset from the anchors it is.
void RectTransform::setAnchorMin(Vec2 v) {
    const Vec2 p = anchoredPosition();
    anchorMin_ = v;
    setAnchoredPosition(p);
}
void RectTransform::setAnchorMax(Vec2 v) {
    const Vec2 p = anchoredPosition();
    anchorMax_ = v;
    setAnchoredPosition(p);
}
void RectTransform::setPivot(Vec2 v) {
    const Vec2 p = anchoredPosition();
    pivot_ = v;
    setAnchoredPosition(p);
}
void RectTransform::setSizeDelta(Vec2 v) { sizeDelta_ = v; }

Canvas* RectTransform::canvas() const {
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

Rect RectTransform::parentRect() const {
    const SceneObject* p = object().parent();
    if (p) {
        if (auto* rt = p->getComponent<RectTransform>()) return rt->localRect();
        if (auto* c = p->getComponent<Canvas>()) {
            const Vec2 s = c->size();
            return {0, 0, s.x, s.y};
        }
    }
    // A root, or a parent outside the UI: the whole canvas, origin bottom-left.
    Canvas* c = canvas();
    const Vec2 s = c ? c->size() : Canvas::sizeFor(engine().screenSize(), kReference);
    return {0, 0, s.x, s.y};
}

Vec2 RectTransform::parentSize() const {
    const Rect r = parentRect();
    return {r.width, r.height};
}

Vec2 RectTransform::anchorReference() const {
    const Rect pr = parentRect();
    const Vec2 a = anchorMin_ + mul(anchorMax_ - anchorMin_, pivot_);
    return {pr.x + a.x * pr.width, pr.y + a.y * pr.height};
}

Vec2 RectTransform::anchoredPosition() const {
    const Vec3 lp = object().localPosition();
    const Vec2 ref = anchorReference();
    return {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    const Vec3 lp = object().localPosition();
    const Vec2 ref = anchorReference();
    object().setLocalPosition({ref.x + p.x, ref.y + p.y, lp.z});
    placed_ = true;
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const Vec2 ps = parentSize();
    at(sizeDelta_, axis) = size - get(ps, axis) * (get(anchorMax_, axis) - get(anchorMin_, axis));
}

Vec2 RectTransform::size() const {
    if (const Canvas* c = object().getComponent<Canvas>()) return c->size();
    Vec2 s = mul(parentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
    if (const auto* le = object().getComponent<LayoutElement>()) {
        if (le->minWidth >= 0) s.x = std::max(s.x, le->minWidth);
        if (le->minHeight >= 0) s.y = std::max(s.y, le->minHeight);
    }
    return s;
}

Rect RectTransform::localRect() const {
    const Vec2 s = size();
    if (object().getComponent<Canvas>()) return {0, 0, s.x, s.y};
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::canvasRect() const {
    const Rect lr = localRect();
    const SceneObject& o = object();
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    const Vec3 sc = o.lossyScale();
    // Into the canvas object's space when there is one, so a moved or scaled canvas still
    // lays out from its own bottom-left corner.
    const Canvas* c = canvas();
    const SceneObject* co = c ? &c->object() : nullptr;
    const bool own = co == &o;
    const Vec3 cpos = co ? co->position() : Vec3{};
    const Quat cinv = co ? co->rotation().inverse() : Quat::identity();
    const Vec3 csc = co ? co->lossyScale() : Vec3::one();
    auto safeDiv = [](float v, float k) { return k != 0 ? v / k : 0.0f; };
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const Vec2 corners[4] = {{lr.x, lr.y}, {lr.x + lr.width, lr.y}, {lr.x, lr.y + lr.height},
                             {lr.x + lr.width, lr.y + lr.height}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p;
        if (own) {
            p = {corners[i].x, corners[i].y, 0};
        } else {
            const Vec3 w = pos + rot * Vec3{sc.x * corners[i].x, sc.y * corners[i].y, 0};
            const Vec3 d = cinv * (w - cpos);
            p = {safeDiv(d.x, csc.x), safeDiv(d.y, csc.y), 0};
        }
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::screenRect() const {
    const Rect r = canvasRect();
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : Canvas::scaleFactorFor(engine().screenSize(), kReference);
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void RectTransform::onEnable() { applyAuthoredPlacement(); }

void RectTransform::applyAuthoredPlacement() {
    if (placed_) return;
    placed_ = true;
    if (authoredAnchoredPos_.set) setAnchoredPosition(authoredAnchoredPos_.value);
}

}  // namespace swish
