#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/FindExact.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace swish {

template <>
struct FieldTraits<AuthoredVec2> {
    static const char* typeName() { return FieldTraits<Vec2>::typeName(); }
    static FieldError check(const json& j, const RefResolver& r) { return FieldTraits<Vec2>::check(j, r); }
    static void apply(AuthoredVec2& m, const json& j, const RefResolver& r) {
        FieldTraits<Vec2>::apply(m.value, j, r);
        m.set = true;
    }
};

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
    // The shorter sides match: a phone turned to portrait keeps the size of its text and
    // controls, and its canvas becomes tall and narrow (the reference turned) rather than
    // shrinking the reference width onto the narrow side.
    const float s = std::min(screen.x, screen.y) / std::min(reference.x, reference.y);
    return s > 0 ? s : 1;
}

Vec2 Canvas::sizeFor(Vec2 screen, Vec2 reference) {
    if (screen.x <= 0 || screen.y <= 0) return reference;  // a minimised window
    const float s = scaleFactorFor(screen, reference);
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
    findOwnParts();
    if (ownCanvas_) return ownCanvas_;
    for (const SceneObject* o = object().parent(); o; o = o->parent()) {
        if (const auto* rt = findExact<RectTransform>(*o)) return rt->canvas();
        if (Canvas* c = findExact<Canvas>(*o)) return c;
    }
    return nullptr;
}

Rect RectTransform::parentRect() const {
    const SceneObject* p = object().parent();
    if (p) {
        if (auto* rt = findExact<RectTransform>(*p)) {
            if (!rt->ownCanvasPart()) return rt->localRect();
            return safeRectOn(rt->ownCanvasPart());
        }
        if (auto* c = findExact<Canvas>(*p)) return safeRectOn(c);
    }
    // A root, or a parent outside the UI: the whole canvas, origin bottom-left.
    return safeRectOn(canvas());
}

const Canvas* RectTransform::ownCanvasPart() const {
    findOwnParts();
    return ownCanvas_;
}

// What a rectangle laid out on the canvas itself measures from: the safe part of the canvas,
// unless it is a backdrop stretched over all of it.
Rect RectTransform::safeRectOn(const Canvas* c) const {
    const Vec2 s = c ? c->size() : Canvas::sizeFor(engine().screenSize(), kReference);
    const SafeInsets in = engine().ui().safeInsets();
    const bool backdrop = anchorMin_ == Vec2{0, 0} && anchorMax_ == Vec2{1, 1};
    if (backdrop || in == SafeInsets{}) return {0, 0, s.x, s.y};
    const float k = c ? c->scaleFactor() : Canvas::scaleFactorFor(engine().screenSize(), kReference);
    const float l = in.left / k, r = in.right / k, b = in.bottom / k, t = in.top / k;
    return {l, b, std::max(0.0f, s.x - l - r), std::max(0.0f, s.y - b - t)};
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

void RectTransform::findOwnParts() const {
    // Components are only ever added to an object (they go with it), so a count that has not
    // moved means the parts found last time still stand.
    const auto& comps = object().components();
    if (partsSeen_ == comps.size()) return;
    ownCanvas_ = nullptr;
    ownLayout_ = nullptr;
    for (auto& c : comps) {
        const std::type_info& t = typeid(*c);
        if (!ownCanvas_ && t == typeid(Canvas)) ownCanvas_ = static_cast<Canvas*>(c.get());
        else if (!ownLayout_ && t == typeid(LayoutElement)) ownLayout_ = static_cast<const LayoutElement*>(c.get());
    }
    partsSeen_ = comps.size();
}

Vec2 RectTransform::size() const { return localRect().size(); }

Rect RectTransform::localRect() const {
    findOwnParts();
    if (ownCanvas_) {
        const Vec2 s = ownCanvas_->size();
        return {0, 0, s.x, s.y};
    }
    Vec2 s = mul(parentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
    if (ownLayout_) {
        if (ownLayout_->minWidth >= 0) s.x = std::max(s.x, ownLayout_->minWidth);
        if (ownLayout_->minHeight >= 0) s.y = std::max(s.y, ownLayout_->minHeight);
    }
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::canvasRect() const { return canvasRectOn(canvas()); }

Rect RectTransform::canvasRectOn(const Canvas* c) const {
    const Rect lr = localRect();
    const SceneObject& o = object();
    // Into the canvas object's space when there is one, so a moved or scaled canvas still
    // lays out from its own bottom-left corner.
    const SceneObject* co = c ? &c->object() : nullptr;
    if (co == &o) return lr;
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    const Vec3 sc = o.lossyScale();
    const Vec3 cpos = co ? co->position() : Vec3{};
    const Quat cinv = co ? co->rotation().inverse() : Quat::identity();
    const Vec3 csc = co ? co->lossyScale() : Vec3::one();
    // Local to canvas space is linear: map an origin and two axes once, not four corners; most
    // UI is unturned, and then the quaternion products are skipped.
    const bool cTurned = !(cinv == Quat::identity()), turned = !(rot == Quat::identity());
    auto safeDiv = [](float v, float k) { return k != 0 ? v / k : 0.0f; };
    auto toCanvas = [&](Vec3 v) {
        if (cTurned) v = cinv * v;
        return Vec2{safeDiv(v.x, csc.x), safeDiv(v.y, csc.y)};
    };
    const Vec2 origin = toCanvas(pos - cpos);
    const Vec2 ex = toCanvas(turned ? rot * Vec3{sc.x, 0, 0} : Vec3{sc.x, 0, 0});
    const Vec2 ey = toCanvas(turned ? rot * Vec3{0, sc.y, 0} : Vec3{0, sc.y, 0});
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const Vec2 corners[4] = {{lr.x, lr.y}, {lr.x + lr.width, lr.y}, {lr.x, lr.y + lr.height},
                             {lr.x + lr.width, lr.y + lr.height}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = origin + ex * corners[i].x + ey * corners[i].y;
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::screenRect() const {
    const Canvas* c = canvas();
    const Rect r = canvasRectOn(c);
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
