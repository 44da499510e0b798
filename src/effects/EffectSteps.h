#pragma once
// The effect operations as variations of Juice's one effect procedure: each step type names
// its rules (data) and says how it reads its start values, how one step writes, and what its
// own stop test and end value are. Juice::runEffect is the procedure itself.
#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "platform/audio/AudioSource.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "effects/Utf16Text.h"
#include <optional>

namespace swish {

enum class Progress : uint8_t {
    Clock,      // (now - start) / duration, from the effect's clock
    FrameTime,  // frame times added up after each step (the fades and the pulse)
};

struct EffectRules {
    const char* name;               // the operation, the first part of its id
    bool instantPath = false;       // a duration <= 0 writes the end value at once
    bool clamped = false;           // progress clamped to 0..1 before use
    bool physicsStep = false;       // steps after each physics step, not at the end of the frame
    bool continuesOnAnyId = false;  // goes on while any effect is registered on the target
    bool finishesOnWholeEntry = false;  // its finish clears the target's whole entry
    bool writesEndAtFinish = false; // the exact end value, also after a cancellation
    bool endsPastEnd = false;       // ends without writing once progress passes 1
    bool startsAtEndOfFrame = false;    // the first step waits for the end of the call's frame
    bool targetIsCaller = false;    // ... and is dropped if the target goes before then
    Progress progress = Progress::Clock;
};

// What one step sees.
struct StepState {
    float progress;  // clamped where the rules say so
    float factor;    // the curve at the progress (Clock progress only)
    float elapsed;   // seconds before this step's frame time (FrameTime progress only)
};

// Defaults every step shares; a step hides what it varies.
struct StepBase {
    bool setUp() { return true; }
    bool goOn() const { return true; }
    bool endless() const { return false; }
    void writeEnd() {}
};

inline Vec2 lerp2(Vec2 a, Vec2 b, float t) {
    t = mathf::clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
inline float distance2(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline Vec3 position(const SceneObject& o, bool local) { return local ? o.localPosition() : o.position(); }
inline void setPosition(SceneObject& o, bool local, Vec3 p) { local ? o.setLocalPosition(p) : o.setPosition(p); }

// A rectangle is its object's transform, so the object is the registry key of every effect on
// it, the transform effects included.
// key() checks the target and keeps it at hand: the steps write through that pointer until
// their next wait, without looking the handle up again.
// Where a target's own fields start (a step writes those), for touches(): past the common
// part of a component, at the start of anything else.
template <class T>
const void* ownFields(const T* t) {
    const char* p = reinterpret_cast<const char*>(t);
    if constexpr (std::is_base_of_v<Component, T>) return p + sizeof(Component);
    return p;
}

// touches() names what the next step is about to write, while the target is at hand: the
// scheduler fetches it ahead (a hint, never read through).
struct RectStep : StepBase {
    Ref<RectTransform> ref;
    RectTransform* rect = nullptr;
    EngineObject* key() {
        rect = ref.get();
        return rect ? &rect->object() : nullptr;
    }
    const void* touches() const { return ownFields(rect); }
    SceneObject& obj() const { return rect->object(); }
};
struct NodeStep : StepBase {
    Ref<SceneObject> ref;
    SceneObject* node = nullptr;
    EngineObject* key() { return node = ref.get(); }
    SceneObject& obj() const { return *node; }
    const void* touches() const { return node->poseData(); }
};
template <class T>
struct ComponentStep : StepBase {
    Ref<T> ref;
    T* target = nullptr;
    EngineObject* key() { return target = ref.get(); }
    const void* touches() const { return ownFields(target); }
};

// --- transform and layout ---------------------------------------------------------------

struct TweenStep : RectStep {
    static constexpr EffectRules rules{.name = "Tween"};
    Vec2 distance, startPos, targetPos;
    bool setUp() {
        startPos = rect->anchoredPosition();
        targetPos = startPos + distance;
        return true;
    }
    bool goOn() const { return distance2(rect->anchoredPosition(), targetPos) > 0.5f; }
    void apply(const StepState& s) { rect->setAnchoredPosition(lerp2(startPos, targetPos, s.factor)); }
};

struct StretchStep : RectStep {
    static constexpr EffectRules rules{.name = "Stretch"};
    Vec2 size, startSize;
    bool setUp() {
        startSize = rect->sizeDelta();
        return true;
    }
    void apply(const StepState& s) {
        if (size.x > -1) rect->setSizeWithCurrentAnchors(Axis::Horizontal, mathf::lerp(startSize.x, size.x, s.factor));
        if (size.y > -1) rect->setSizeWithCurrentAnchors(Axis::Vertical, mathf::lerp(startSize.y, size.y, s.factor));
    }
};

// RotateRect on a rectangle and Rotate on a transform turn the same way; they differ in the
// ids their continue test and their finish use (rules).
template <class Base>
struct TurnStep : Base {
    Vec3 amount;
    Quat startRot, targetRot;
    bool setUp() {
        SceneObject& obj = this->obj();
        startRot = obj.rotation();
        targetRot = startRot * Quat::euler(amount);
        return true;
    }
    void apply(const StepState& s) { this->obj().setRotation(slerp(startRot, targetRot, s.factor)); }
};
struct RotateRectStep : TurnStep<RectStep> {
    static constexpr EffectRules rules{.name = "RotateRect", .continuesOnAnyId = true};
};
struct RotateStep : TurnStep<NodeStep> {
    static constexpr EffectRules rules{.name = "Rotate", .continuesOnAnyId = true, .finishesOnWholeEntry = true};
};

struct MoveToStep : NodeStep {
    static constexpr EffectRules rules{.name = "MoveTo", .instantPath = true, .clamped = true, .physicsStep = true};
    Vec3 pos, startPos;
    bool local = false;
    bool setUp() {
        startPos = position(*node, local);
        return true;
    }
    void apply(const StepState& s) { setPosition(*node, local, mathf::lerp(startPos, pos, s.factor)); }
    void writeInstant() { setPosition(*node, local, pos); }
};

// A move that carries along whatever else moves the target while it runs.
struct ApplyForceStep : NodeStep {
    static constexpr EffectRules rules{.name = "ApplyForce", .physicsStep = true, .endsPastEnd = true};
    Vec3 pos, startPos, lastPos;
    bool local = false;
    bool setUp() {
        startPos = lastPos = position(*node, local);
        return true;
    }
    void apply(const StepState& s) {
        const Vec3 now = position(*node, local);
        if ((now - lastPos).lengthSquared() >= 1e-10f) {
            const Vec3 d = now - lastPos;
            pos += d;
            startPos += d;
        }
        setPosition(*node, local, mathf::lerp(startPos, pos, s.factor));
        lastPos = position(*node, local);
    }
};

struct ScaleStep : NodeStep {
    static constexpr EffectRules rules{.name = "Scale", .clamped = true, .physicsStep = true};
    Vec3 amount, startScale;
    bool setUp() {
        startScale = node->localScale();
        return true;
    }
    // The curve value unclamped: an overshooting curve overshoots the scale.
    void apply(const StepState& s) { node->setLocalScale(startScale + amount * s.factor); }
};

struct SpinStep : NodeStep {
    static constexpr EffectRules rules{.name = "Spin", .clamped = true, .physicsStep = true};
    float speed = 0;
    Vec3 axis;
    void apply(const StepState& s) {
        const Vec3 e = node->eulerAngles();
        const float a = axis.x != 0 ? e.x : (axis.y != 0 ? e.y : e.z);
        node->setRotation(Quat::angleAxis(a + speed * s.factor, axis));
    }
};

struct ResizeStep : ComponentStep<LayoutElement> {
    static constexpr EffectRules rules{.name = "ResizeLayoutElement"};
    float size = 0, startSize = 0;
    bool setUp() {
        startSize = target->minHeight;
        return true;
    }
    bool goOn() const { return std::fabs(target->minHeight - size) > 0.5f; }
    void apply(const StepState& s) { target->minHeight = mathf::lerp(startSize, size, s.factor); }
};

// --- colour, alpha, fill and volume ----------------------------------------------------

struct SliderStep : ComponentStep<Slider> {
    static constexpr EffectRules rules{.name = "MoveSlider"};
    float value = 0, startValue = 0;
    bool setUp() {
        startValue = target->value();
        return true;
    }
    bool goOn() const { return std::fabs(target->value() - value) > 0.01f; }
    void apply(const StepState& s) { target->setValue(mathf::lerp(startValue, value, s.factor)); }
};

// Image and sprite colours blend the same way; writeEnd lands exactly on the target.
template <class T, const char* Name>
struct ColorStep : ComponentStep<T> {
    static constexpr EffectRules rules{.name = Name, .instantPath = true, .clamped = true, .writesEndAtFinish = true};
    Color color, startColor;
    bool setUp() {
        startColor = this->target->color;
        return true;
    }
    void apply(const StepState& s) { this->target->color = mathf::lerp(startColor, color, s.factor); }
    void writeEnd() { this->target->color = color; }
    void writeInstant() { writeEnd(); }
};
inline constexpr char kLerpImageColor[] = "LerpImageColor";
inline constexpr char kLerpSpriteColor[] = "LerpSpriteColor";
using ImageColorStep = ColorStep<Image, kLerpImageColor>;
using SpriteColorStep = ColorStep<SpriteRenderer, kLerpSpriteColor>;

struct FillStep : ComponentStep<Image> {
    static constexpr EffectRules rules{.name = "FillImage", .startsAtEndOfFrame = true, .targetIsCaller = true};
    float value = 0, startValue = 0;
    bool setUp() {
        startValue = target->fillAmount();
        return true;
    }
    bool goOn() const { return std::fabs(target->fillAmount() - value) > 0.01f; }
    void apply(const StepState& s) { target->setFillAmount(mathf::lerp(startValue, value, s.factor)); }
};

struct MaterialStep : ComponentStep<Material> {
    static constexpr EffectRules rules{.name = "LerpMaterialProptery", .clamped = true};
    int32_t type = 0;  // 0 colour, 1 float; any other writes nothing
    std::string property;
    Color color, startColor;
    float value = 0, startFloat = 0;
    bool setUp() {
        startColor = Color::white();
        startFloat = 0;
        if (type == 1) startFloat = target->getFloat(property);
        if (type == 0) startColor = target->getColor(property);
        return true;
    }
    void apply(const StepState& s) {
        if (type == 1) target->setFloat(property, mathf::lerp(startFloat, value, s.factor));
        if (type == 0) target->setColor(property, mathf::lerp(startColor, color, s.factor));
    }
};

struct VolumeStep : ComponentStep<AudioSource> {
    static constexpr EffectRules rules{.name = "FadeVolume", .clamped = true};
    float volume = 0, startVol = 0;
    bool setUp() {
        startVol = target->volume;
        return true;
    }
    void apply(const StepState& s) { target->volume = mathf::lerp(startVol, volume, s.factor); }
};

// A constant-rate fade of an alpha: the step writes the alpha for the time passed before its
// own frame, and the exact target comes only at the finish.
struct GroupFadeStep : ComponentStep<CanvasGroup> {
    static constexpr EffectRules rules{.name = "FadeGroup",
                                       .instantPath = true,
                                       .writesEndAtFinish = true,
                                       .progress = Progress::FrameTime};
    float aTarget = 0, time = 0, targetAlpha = 0, m = 0, b = 0;
    bool setUp() {
        targetAlpha = mathf::clamp01(aTarget);
        m = (targetAlpha - target->alpha) / time;
        b = target->alpha;
        return true;
    }
    void apply(const StepState& s) { target->alpha = b + s.elapsed * m; }
    void writeEnd() { target->alpha = targetAlpha; }
    void writeInstant() { target->alpha = aTarget; }
};

struct SpriteFadeStep : ComponentStep<SpriteRenderer> {
    static constexpr EffectRules rules{.name = "FadeSprite",
                                       .instantPath = true,
                                       .writesEndAtFinish = true,
                                       .progress = Progress::FrameTime};
    float aTarget = 0, time = 0, targetAlpha = 0, m = 0, b = 0;
    Color end;
    bool setUp() {
        const Color c = target->color;
        end = {c.r, c.g, c.b, aTarget};
        targetAlpha = mathf::clamp01(aTarget);
        m = (targetAlpha - c.a) / time;
        b = c.a;
        return true;
    }
    void apply(const StepState& s) {
        Color c = target->color;
        c.a = b + s.elapsed * m;
        target->color = c;
    }
    void writeEnd() { target->color = end; }
    void writeInstant() {
        Color c = target->color;
        c.a = aTarget;
        target->color = c;
    }
};

// Swings the alpha along a sine wave; with a duration of 0 it never ends on its own.
struct PulseStep : ComponentStep<CanvasGroup> {
    static constexpr EffectRules rules{.name = "PulseGroup", .progress = Progress::FrameTime};
    float repeat = 0, low = 0, high = 0, time = 0;
    bool up = false;
    bool setUp() {
        if (!(low < high)) return false;
        target->alpha = up ? low : high;
        return true;
    }
    bool endless() const { return time == 0; }
    void apply(const StepState& s) {
        if (!(repeat > 0)) return;  // no wave: the start alpha holds
        const float sign = up ? -1.0f : 1.0f;
        target->alpha = (high + low) * 0.5f +
                        std::sin((s.elapsed + repeat * sign * 0.25f) * 2.0f * mathf::kPi / repeat) *
                            ((high - low) * 0.5f);
    }
};

// --- text --------------------------------------------------------------------------------

// Reveals (or takes back) a text; the number of code units shown follows the curve.
struct TypewriterStep : ComponentStep<Text> {
    static constexpr EffectRules rules{.name = "Typewriter", .instantPath = true, .writesEndAtFinish = true};
    Utf16Text text;
    bool reverse = false;
    bool setUp() {
        target->setText({});
        return true;
    }
    void apply(const StepState& s) {
        const float len = static_cast<float>(text.length());
        // nearbyint rounds halves to the even neighbour (the default rounding mode); clamped
        // as a float, so a wild curve value never reaches an integer conversion.
        float n = std::nearbyint(s.factor * len);
        n = n > 0 ? std::min(n, len) : 0;  // NaN: nothing shows
        if (reverse) n = len - n;
        target->setText(text.prefix(static_cast<size_t>(n)));
    }
    void writeEnd() { target->setText(reverse ? std::string() : text.whole()); }
    void writeInstant() { writeEnd(); }
};

// Counts a label from one whole number to another, linearly in time, optionally scaling it.
struct CounterStep : ComponentStep<Text> {
    static constexpr EffectRules rules{.name = "NumberCounter", .writesEndAtFinish = true, .startsAtEndOfFrame = true};
    int32_t startNumber = 0, endNumber = 0;
    float current = 0;
    std::optional<AnimationCurve> scale;
    Vec3 startScale;
    bool setUp() {
        current = static_cast<float>(startNumber);
        startScale = target->object().localScale();
        return true;
    }
    bool goOn() const { return current != static_cast<float>(endNumber); }
    void apply(const StepState& s) {
        const float v = mathf::lerp(static_cast<float>(startNumber), static_cast<float>(endNumber), s.progress);
        current = std::nearbyint(v);
        target->setText(mathf::toString(current));
        if (scale) target->object().setLocalScale(mathf::lerp(Vec3{}, startScale, scale->evaluate(s.progress)));
    }
    void writeEnd() { target->setText(std::to_string(endNumber)); }
};

}  // namespace swish
