#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/UiSystem.h"

namespace swish {

// --- Text --------------------------------------------------------------------------------

void Text::reflect(TypeBuilder<Text>& b) {
    b.field("text", &Text::text_);
    b.field("fontSize", &Text::fontSize);
    b.field("color", &Text::color);
    b.field("alignment", &Text::alignment);
    b.field("font", &Text::font);
    b.field("outline", &Text::outline);
    b.field("outlineColor", &Text::outlineColor);
}

void Text::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    Trace& tr = engine().trace();
    if (tr.enabled()) tr.emit("text", {{"obj", object().name()}, {"text", text_}});
}

// --- Image -------------------------------------------------------------------------------

// The interface keeps a list of what can take a press, so a press need not walk the whole scene.
Image::Image(SceneObject& o) : Component(o) { engine().ui().pressableCreated(o); }

void Image::reflect(TypeBuilder<Image>& b) {
    b.field("color", &Image::color);
    b.field("fillAmount", &Image::fillAmount_);
    b.field("fillMethod", &Image::fillMethod);
    b.field("filled", &Image::filled);
    b.field("raycastTarget", &Image::raycastTarget);
    b.field("cornerRadius", &Image::cornerRadius);
    b.field("shadow", &Image::shadow);
}

void Image::setFillAmount(float v) {
    if (std::isnan(v)) return;
    fillAmount_ = mathf::clamp01(v);
}

// --- CanvasGroup -------------------------------------------------------------------------

void CanvasGroup::reflect(TypeBuilder<CanvasGroup>& b) { b.field("alpha", &CanvasGroup::alpha); }

float CanvasGroup::effectiveAlpha(const SceneObject& o) {
    float a = 1;
    for (const SceneObject* p = &o; p; p = p->parent())
        for (auto& c : p->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && !g->destroyed())
                a *= mathf::clamp01(g->alpha);
    return a;
}

// --- Slider ------------------------------------------------------------------------------

// The interface keeps a list of what can take a press, so a press need not walk the whole scene.
Slider::Slider(SceneObject& o) : Component(o) { engine().ui().pressableCreated(o); }

void Slider::reflect(TypeBuilder<Slider>& b) {
    b.field("minValue", &Slider::minValue);
    b.field("maxValue", &Slider::maxValue);
    b.field("value", &Slider::value_);
    b.field("onValueChanged", &Slider::onValueChanged);
}

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = mathf::clamp(v, lo, hi);
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    if (range == 0) return 0;
    return mathf::clamp01((value_ - minValue) / range);
}

Rect Slider::trackRect() const {
    const auto* rt = object().getComponent<RectTransform>();
    return rt ? rt->screenRect() : Rect{};
}

Vec2 Slider::screenPointForValue(float v) const {
    const Rect r = trackRect();
    const float range = maxValue - minValue;
    const float t = range == 0 ? 0.0f : mathf::clamp01((v - minValue) / range);
    return {r.x + t * r.width, r.y + r.height * 0.5f};
}

float Slider::valueFromScreen(Vec2 screen) const {
    const Rect r = trackRect();
    if (r.width <= 0) return value_;
    double t = (double(screen.x) - r.x) / r.width;
    t = std::clamp(t, 0.0, 1.0);
    // A pointer resolves the value to 1/100000 of the range: far finer than a finger, and a
    // drag to the point of a value lands on that value rather than a rounding error off it.
    t = std::round(t * 1e5) / 1e5;
    return static_cast<float>(minValue + t * (double(maxValue) - minValue));
}

void Slider::pointerDown(Vec2 screen) {
    const Rect r = trackRect();
    const float handleX = screenPointForValue(value_).x;
    dragging_ = true;
    // A press on the handle grabs it where it is; a press elsewhere on the track jumps there.
    if (std::fabs(screen.x - handleX) <= r.height * 0.5f) {
        dragOffset_ = screen.x - handleX;
    } else {
        dragOffset_ = 0;
        setValue(valueFromScreen(screen));
    }
}

void Slider::pointerDrag(Vec2 screen) {
    if (!dragging_) return;
    setValue(valueFromScreen({screen.x - dragOffset_, screen.y}));
}

void Slider::pointerUp(Vec2 screen) {
    pointerDrag(screen);
    dragging_ = false;
}

// --- Button ------------------------------------------------------------------------------

// The interface keeps a list of what can take a press, so a press need not walk the whole scene.
Button::Button(SceneObject& o) : Component(o) { engine().ui().pressableCreated(o); }

void Button::reflect(TypeBuilder<Button>& b) {
    b.field("onClick", &Button::onClick);
    b.field("interactable", &Button::interactable);
}

void Button::click() {
    if (interactable) onClick.invoke();
}

// --- LayoutElement -----------------------------------------------------------------------

void LayoutElement::reflect(TypeBuilder<LayoutElement>& b) {
    b.field("minWidth", &LayoutElement::minWidth);
    b.field("minHeight", &LayoutElement::minHeight);
    b.field("preferredWidth", &LayoutElement::preferredWidth);
    b.field("preferredHeight", &LayoutElement::preferredHeight);
}

}  // namespace swish
