#pragma once
// Layout rectangle of a UI object. UI objects live in canvas units (the 1920 x 1080 reference
// canvas, origin bottom-left); the object's own world position is the rectangle's pivot, so
// moving the object in world space moves the rectangle on the canvas and the other way round.
#include <cstddef>
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
};

enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };

// An authored 2-vector that remembers whether the scene gave it (the transform's own position
// holds where it did not).
struct AuthoredVec2 {
    Vec2 value{};
    bool set = false;
};

class Canvas;
class LayoutElement;

class RectTransform final : public Component {
public:
    explicit RectTransform(SceneObject& o);
    static void reflect(TypeBuilder<RectTransform>& b);

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setPivot(Vec2 v);
    void setSizeDelta(Vec2 v);

    // Pivot position relative to the anchor reference point inside the parent rectangle.
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    // Sets the size along one axis, keeping the current anchors (adjusts sizeDelta).
    void setSizeWithCurrentAnchors(Axis axis, float size);

    // Rectangle in the parent's rectangle space and on the canvas, in canvas units.
    Vec2 size() const;
    Rect canvasRect() const;
    // The same rectangle in screen pixels (origin bottom-left).
    Rect screenRect() const;

    // This rectangle in its own object's local space (pivot at the origin); a canvas object's
    // rectangle is the whole canvas with its origin at the bottom-left corner.
    Rect localRect() const;
    // The canvas this rectangle lies on (nearest above it, itself included); may be null.
    Canvas* canvas() const;

    void onEnable() override;
    // Puts the object where the authored anchored position says (once; the UI system calls it
    // for objects that start inactive, before anything else reads their position).
    void applyAuthoredPlacement();

private:
    Rect canvasRectOn(const Canvas* c) const;
    Vec2 parentSize() const;
    Rect parentRect() const;  // in the parent object's local space
    Rect safeRectOn(const Canvas* c) const;
    const Canvas* ownCanvasPart() const;
    Vec2 anchorReference() const;

    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f}, sizeDelta_{100, 100};
    AuthoredVec2 authoredAnchoredPos_;  // applied once, then kept in the transform
    bool placed_ = false;
    void findOwnParts() const;
    mutable size_t partsSeen_ = SIZE_MAX;  // component count when the parts below were found
    mutable Canvas* ownCanvas_ = nullptr;
    mutable const LayoutElement* ownLayout_ = nullptr;
};

// The root of a UI tree: scales the reference canvas to the screen.
class Canvas final : public Component {
public:
    explicit Canvas(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Canvas>& b);
    Vec2 referenceResolution{1920, 1080};
    int32_t sortOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // Canvas size in canvas units for the current screen: its shorter side is the reference's
    // shorter side.
    Vec2 size() const;

    // The same for a screen size and reference, without a canvas object.
    static float scaleFactorFor(Vec2 screen, Vec2 reference);
    static Vec2 sizeFor(Vec2 screen, Vec2 reference);
};

}  // namespace swish
