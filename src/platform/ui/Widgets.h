#pragma once
// Widgets: text label, image with fill, group alpha, slider, button, layout element, sprite,
// particle effect, and the mesh renderer that gives 3D objects a look.
#include <map>
#include <string>

#include "platform/core/Asset.h"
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
    explicit Image(SceneObject& o) : Component(o) {}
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
    explicit Slider(SceneObject& o) : Component(o) {}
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
    explicit Button(SceneObject& o) : Component(o) {}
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

class SpriteRenderer final : public Component {
public:
    explicit SpriteRenderer(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<SpriteRenderer>& b);
    Color color = Color::white();
};

// Colour and named float properties shared by the renderers that use it.
class Material final : public Asset {
public:
    static constexpr const char* kKind = "material";
    Material(ObjectTable& t, std::string name) : Asset(t, std::move(name)) {}
    const char* kind() const override { return kKind; }
    // The main colour; the colour property named kMainColor reads and writes it.
    static constexpr const char* kMainColor = "_Color";
    Color color = Color::white();
    void setFloat(const std::string& prop, float v) { floats_[prop] = v; }
    float getFloat(const std::string& prop) const;  // 0 when absent
    bool hasFloat(const std::string& prop) const { return floats_.count(prop) > 0; }
    void setColor(const std::string& prop, Color c);
    Color getColor(const std::string& prop) const;  // white when absent
    bool hasColor(const std::string& prop) const;

private:
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
};

enum class MeshShape : int32_t { Cube = 0, Sphere = 1, Cylinder = 2, Torus = 3, Plane = 4 };

// How a 3D object is drawn: a unit shape scaled by the object's transform.
class MeshRenderer final : public Component {
public:
    explicit MeshRenderer(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<MeshRenderer>& b);
    MeshShape shape = MeshShape::Cube;
    Ref<Material> material;  // colour from the material when set, else `color`
    Color color = Color::white();
    // Look only: what the surface is made of for the renderer ("ball", "fireball", "floor",
    // "board", "wall", "ceiling", "metal", "net"; empty: plain painted).
    std::string look;
    Color drawColor() const { return material ? material->color : color; }
};

// A burst of particles; play() restarts it. The window front end draws the burst.
class ParticleSystem final : public Component {
public:
    explicit ParticleSystem(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<ParticleSystem>& b);
    Color color{1, 0.85f, 0.2f, 1};
    int32_t count = 24;
    float duration = 1;
    float speed = 3;
    void play();  // traces "particles"
    bool isPlaying() const;
    float age() const;  // scaled seconds since the last play; -1 before the first

private:
    double startedAt_ = -1;
};

}  // namespace swish
