#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/ui/FindExact.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace swish {

namespace {
// Fades count as complete this close to their end: 60 frames of 1/60 s add up to one second
// only within rounding.
constexpr double kFadeSlack = 1e-6;

// What hit-testing needs of one object, read in one pass over its components: its canvas, if
// it has one, and its rectangle if it takes presses (a button, a slider or an image marked as
// a raycast target).
struct HitParts {
    const Canvas* canvas = nullptr;
    const RectTransform* target = nullptr;
};
HitParts hitParts(const SceneObject& o) {
    HitParts h;
    const RectTransform* rect = nullptr;
    bool target = false;
    for (auto& c : o.components()) {
        const Component* p = c.get();
        if (p->destroyed()) continue;
        const std::type_info& t = typeid(*p);
        if (t == typeid(RectTransform)) rect = static_cast<const RectTransform*>(p);
        else if (t == typeid(Canvas)) h.canvas = h.canvas ? h.canvas : static_cast<const Canvas*>(p);
        else if (t == typeid(Button) || t == typeid(Slider)) target = true;
        else if (t == typeid(Image) && static_cast<const Image*>(p)->raycastTarget) target = true;
    }
    h.target = target ? rect : nullptr;
    return h;
}

Component* controlOn(const SceneObject& o) {
    if (auto* b = findExact<Button>(o)) return b;
    if (auto* s = findExact<Slider>(o)) return s;
    return nullptr;
}

// Whether the walk that draws the interface (roots in the scene's order, each object before
// its children, children in order) comes to `a` after `b`.
bool drawnAfter(const Scene& scene, const SceneObject* a, const SceneObject* b) {
    if (a == b) return false;
    std::vector<const SceneObject*> pa, pb;
    for (const SceneObject* o = a; o; o = o->parent()) pa.push_back(o);
    for (const SceneObject* o = b; o; o = o->parent()) pb.push_back(o);
    std::reverse(pa.begin(), pa.end());
    std::reverse(pb.begin(), pb.end());
    size_t i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == pa.size()) return false;  // a holds b
    if (i == pb.size()) return true;   // b holds a
    if (i == 0) {
        for (const auto& o : scene.objects()) {
            if (o.get() == pa[0]) return false;
            if (o.get() == pb[0]) return true;
        }
        return false;
    }
    for (const SceneObject* c : pa[i - 1]->children()) {
        if (c == pa[i]) return false;
        if (c == pb[i]) return true;
    }
    return false;
}

// The walk passes through an object only when it and everything above it is active, not a
// template and not being destroyed.
bool reachable(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (!p->activeSelf() || p->isTemplate() || p->destroyed()) return false;
    return true;
}

// The sort order the walk carries to an object: its nearest canvas's, itself included.
int32_t sortOrderAt(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (const Canvas* c = hitParts(*p).canvas) return c->sortOrder;
    return 0;
}
}  // namespace

// What hitParts finds on one object, kept while its component count holds: components leave
// an object only with it, so until one is added the same ones are there, and none is destroyed
// while the object is not on its way out (which the walk tests first-hand). Only whether an
// image is a raycast target may change, so that is read each time.
struct PressableParts {
    size_t seen = SIZE_MAX;  // component count when found
    const Canvas* canvas = nullptr;
    const RectTransform* rect = nullptr;  // the last one, as hitParts takes
    const Image* image = nullptr;         // the only image; with more, `manyImages`
    bool control = false;                 // a button or a slider
    bool manyImages = false;

    HitParts of(const SceneObject& o) {
        if (o.destroyed()) return hitParts(o);
        if (seen != o.components().size()) find(o);
        HitParts h;
        h.canvas = canvas;
        if (manyImages) h.target = hitParts(o).target;
        else h.target = control || (image && image->raycastTarget) ? rect : nullptr;
        return h;
    }
    void find(const SceneObject& o) {
        *this = {};
        for (auto& c : o.components()) {
            const Component* p = c.get();
            const std::type_info& t = typeid(*p);
            if (t == typeid(RectTransform)) rect = static_cast<const RectTransform*>(p);
            else if (t == typeid(Canvas)) canvas = canvas ? canvas : static_cast<const Canvas*>(p);
            else if (t == typeid(Button) || t == typeid(Slider)) control = true;
            else if (t == typeid(Image)) {
                manyImages = image != nullptr;
                image = static_cast<const Image*>(p);
            }
        }
        seen = o.components().size();
    }
};

struct UiSystem::Impl {
    enum class Fade { None, Out, In };

    // Every object that ever got a button, slider or image, while it lives: only these can
    // take a press. An object may be listed twice; it is the same candidate.
    struct Pressable {
        Ref<SceneObject> object;
        PressableParts parts;
    };
    mutable std::vector<Pressable> pressable;

    std::vector<Ref<RectTransform>> unplaced;
    Vec2 lastScreen{};

    Ref<Component> pressed;
    bool pressTaken = false;  // the press under way landed on the interface
    Ref<Button> hovered, held;  // drawing states, see Button::hovered / Button::pressed

    Fade fade = Fade::None;
    std::string fadeScene;
    Color fadeColor = Color::clear();
    float fadeSpeed = 1;  // infinity: at once
    double fadeStamp = 0;
    float fadeAlpha = 0;
    std::function<void(const std::string&)> loader;

};

UiSystem::UiSystem(Engine& e) : engine_(e), impl_(new Impl) { impl_->lastScreen = e.screenSize(); }

UiSystem::~UiSystem() { delete impl_; }

void UiSystem::rectCreated(RectTransform& rt) { impl_->unplaced.emplace_back(rt); }

void UiSystem::setSceneLoader(std::function<void(const std::string&)> loader) { impl_->loader = std::move(loader); }

void UiSystem::pressableCreated(SceneObject& o) {
    auto& list = impl_->pressable;
    if (list.empty() || list.back().object.get() != &o) list.push_back({Ref<SceneObject>(o), {}});
}

const SceneObject* UiSystem::hitAt(Vec2 screen) const {
    // The topmost target under the point: the highest sort order, and among equal ones the
    // last in the walk, as it is drawn last. Gone objects leave the list on the way.
    const SceneObject* best = nullptr;
    int32_t bestSort = std::numeric_limits<int32_t>::min();
    auto& list = impl_->pressable;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const SceneObject* o = list[i].object.get();
        if (!o) continue;
        if (kept != i) list[kept] = list[i];
        const RectTransform* rt = list[kept++].parts.of(*o).target;
        if (!rt || !reachable(*o) || !rt->screenRect().contains(screen)) continue;
        const int32_t sort = sortOrderAt(*o);
        if (!best || sort > bestSort || (sort == bestSort && drawnAfter(engine_.scene(), o, best))) {
            best = o;
            bestSort = sort;
        }
    }
    list.resize(kept);
    return best;
}

Component* UiSystem::controlAt(Vec2 screen) const { return controlFrom(hitAt(screen)); }

Component* UiSystem::controlFrom(const SceneObject* hit) {
    for (const SceneObject* o = hit; o; o = o->parent())
        if (Component* c = controlOn(*o)) return c;
    return nullptr;  // a plain image on top takes the press and does nothing with it
}

void UiSystem::processPointer() {
    Impl& m = *impl_;

    // A new screen size or safe area keeps every rectangle's anchored position: new rectangles
    // are placed and all are read under the old layout, parents first, then written back under
    // the new one.
    const Vec2 screen = engine_.screenSize();
    const bool resized = !(screen == m.lastScreen) || !(pendingInsets_ == insets_);
    if (resized) engine_.setScreenSize(m.lastScreen);
    if (!m.unplaced.empty()) {
        std::vector<Ref<RectTransform>> todo;
        todo.swap(m.unplaced);
        for (auto& r : todo)
            if (RectTransform* rt = r.get()) rt->applyAuthoredPlacement();
    }
    if (resized) {
        std::vector<std::pair<RectTransform*, Vec2>> keep;
        for (const auto& o : engine_.scene().objects()) {
            if (o->parent()) continue;
            std::vector<SceneObject*> tree;
            o->collectTree(tree, true);
            for (SceneObject* t : tree)
                if (auto* rt = findExact<RectTransform>(*t)) keep.emplace_back(rt, rt->anchoredPosition());
        }
        engine_.setScreenSize(screen);
        insets_ = pendingInsets_;
        for (auto& [rt, p] : keep) rt->setAnchoredPosition(p);
        m.lastScreen = screen;
    }

    for (const PointerEvent& e : engine_.input().pointerEvents()) {
        switch (e.kind) {
            case PointerEvent::Kind::Down: {
                // A press on the interface is not a press on the scene behind it.
                const SceneObject* hit = hitAt(e.position);
                m.pressTaken = hit != nullptr;
                if (m.pressTaken) engine_.input().takePress();
                m.pressed = controlFrom(hit);
                if (auto* s = dynamic_cast<Slider*>(m.pressed.get())) s->pointerDown(e.position);
                break;
            }
            case PointerEvent::Kind::Move:
                if (auto* s = dynamic_cast<Slider*>(m.pressed.get()); s && s->enabledState()) s->pointerDrag(e.position);
                break;
            case PointerEvent::Kind::Up: {
                if (m.pressTaken) engine_.input().takeRelease();
                m.pressTaken = false;
                Component* p = m.pressed.get();
                m.pressed.reset();
                if (auto* s = dynamic_cast<Slider*>(p)) {
                    if (s->enabledState()) s->pointerUp(e.position);
                } else if (auto* b = dynamic_cast<Button*>(p)) {
                    // A click is a press and a release on the same button.
                    if (b->enabledState() && controlAt(e.position) == b) b->click();
                }
                break;
            }
        }
    }
}

void UiSystem::showPointerStates() {
    Impl& m = *impl_;
    auto keep = [](Ref<Button>& slot, Button* now, bool Button::*flag) {
        if (Button* was = slot.get(); was != now) {
            if (was) was->*flag = false;
            slot = now;
        }
        if (now) now->*flag = true;
    };
    keep(m.hovered, dynamic_cast<Button*>(controlAt(engine_.input().pointerPosition())), &Button::hovered);
    keep(m.held, dynamic_cast<Button*>(m.pressed.get()), &Button::pressed);
}

void UiSystem::update() {
    Impl& m = *impl_;
    if (m.fade == Impl::Fade::None) return;
    const double elapsed = engine_.time().realtimeAsDouble() - m.fadeStamp;
    const bool instant = m.fadeSpeed == std::numeric_limits<float>::infinity();
    const double covered = instant ? 1.0 : m.fadeSpeed * elapsed;
    if (m.fade == Impl::Fade::Out) {
        if (covered + kFadeSlack >= 1) {
            m.fadeAlpha = 1;
            m.fade = Impl::Fade::In;
            m.fadeStamp = engine_.time().realtimeAsDouble();
            if (m.loader) m.loader(m.fadeScene);
            else engine_.scenes().load(m.fadeScene);
        } else {
            m.fadeAlpha = static_cast<float>(covered);
        }
    } else if (covered + kFadeSlack >= 1 && elapsed > 0) {
        m.fadeAlpha = 0;
        m.fade = Impl::Fade::None;
    } else {
        m.fadeAlpha = static_cast<float>(1 - covered);
    }
}

bool UiSystem::screenCenterOf(std::string_view objectName, Vec2& out) const {
    const SceneObject* o = engine_.scene().find(objectName);
    const auto* rt = o ? o->getComponent<RectTransform>() : nullptr;
    if (!rt) return false;
    out = rt->screenRect().center();
    return true;
}

void UiSystem::fadeToScene(std::string scene, Color color, float speed) {
    Impl& m = *impl_;
    if (m.fade != Impl::Fade::None) return;
    m.fade = Impl::Fade::Out;
    m.fadeScene = std::move(scene);
    m.fadeColor = color;
    m.fadeSpeed = speed > 0 ? speed : std::numeric_limits<float>::infinity();
    m.fadeStamp = engine_.time().realtimeAsDouble();
    m.fadeAlpha = 0;
}

bool UiSystem::fading() const { return impl_->fade != Impl::Fade::None; }

Color UiSystem::fadeCover() const {
    const Impl& m = *impl_;
    if (m.fade == Impl::Fade::None) return Color::clear();
    Color c = m.fadeColor;
    c.a *= m.fadeAlpha;
    return c;
}

void registerUiComponents(ComponentRegistry& r) {
    r.add<RectTransform>("RectTransform");
    r.add<Canvas>("Canvas");
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<CanvasGroup>("CanvasGroup");
    r.add<Slider>("Slider");
    r.add<Button>("Button");
    r.add<LayoutElement>("LayoutElement");
}

}  // namespace swish
