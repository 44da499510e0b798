#pragma once
// Widgets: text label, image with fill, group alpha, slider, button, layout element. What
// draws the 3-D scene (meshes, sprites, particle bursts, materials) is platform/render.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace swish {

enum class TextAlign : int32_t { Left = 0, Center = 1, Right = 2 };

class Text final : public Component {
public:
    explicit Text(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Text>& b);
    const std::string& text() const { return text_; }
    void setText(std::string t);  // traces "text" when it changes
    float fontSize = 48;
    Color color = Color::white();
    TextAlign alignment = TextAlign::Center;
    // Look only: "display" picks the title face, anything else the text face. A dark outline
    // of `outline` canvas units keeps a label readable over any background (0: none).
    std::string font;
    float outline = 0;
    Color outlineColor{0, 0, 0, 0.85f};

private:
    std::string text_;
};

enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image final : public Component {
public:
    explicit Image(SceneObject& o);
    static void reflect(TypeBuilder<Image>& b);
    Color color = Color::white();
    FillMethod fillMethod = FillMethod::Horizontal;
    bool filled = false;  // draw only the fill amount
    bool raycastTarget = false;
    // Look only: corners rounded by this many canvas units (clamped to half the shorter side,
    // so a square becomes a disc) and a soft drop shadow this many canvas units wide (0: none).
    float cornerRadius = 0;
    float shadow = 0;
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float v);  // kept in 0..1

private:
    float fillAmount_ = 1;
};

class CanvasGroup final : public Component {
public:
    explicit CanvasGroup(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<CanvasGroup>& b);
    float alpha = 1;
    // Product of the alphas of this object's groups and every group above it.
    static float effectiveAlpha(const SceneObject& o);
};

class Slider final : public Component {
public:
    explicit Slider(SceneObject& o);
    static void reflect(TypeBuilder<Slider>& b);
    float minValue = 0, maxValue = 1;
    FloatCallback onValueChanged;
    float value() const { return value_; }
    // Clamps to min..max; notifies onValueChanged when the value changes (also from code).
    void setValue(float v);
    float normalizedValue() const;
    // Screen point of the handle for a value (how `slide NAME VALUE` drags it).
    Vec2 screenPointForValue(float v) const;
    // Pointer path (UI system).
    void pointerDown(Vec2 screen);
    void pointerDrag(Vec2 screen);

    void pointerUp(Vec2 screen);

private:
    float valueFromScreen(Vec2 screen) const;
    Rect trackRect() const;
    float value_ = 0;
    float dragOffset_ = 0;  // pointer x minus handle x at the press, in pixels
    bool dragging_ = false;
};

class Button final : public Component {
public:
    explicit Button(SceneObject& o);
    static void reflect(TypeBuilder<Button>& b);
    Callback onClick;
    bool interactable = true;
    void click();  // what a press and release on the button does
    // Kept by the UI system for drawing: the pointer is over the button / pressed it and
    // has not let go.
    bool hovered = false;
    bool pressed = false;
};

class LayoutElement final : public Component {
public:
    explicit LayoutElement(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<LayoutElement>& b);
    float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1;
};

}  // namespace swish
