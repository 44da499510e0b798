#pragma once
// Perspective camera on a scene object: looks along the object's forward axis. Screen points
// are pixels, origin bottom-left, y up, on the engine's screen size.
#include <limits>

#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

class Camera final : public Component {
public:
    explicit Camera(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Camera>& b);

    float fieldOfView = 60;  // vertical, degrees
    // On a narrow (portrait) screen the vertical angle opens up until the view is at least
    // this wide, so what frames a landscape screen stays in view; 0 keeps fieldOfView.
    float minHorizontalFieldOfView = 0;
    float nearClip = 0.3f;
    float farClip = 1000;
    Color background{0.45f, 0.62f, 0.85f, 1};

    float aspect() const;
    // The vertical angle drawn and aimed through on this screen (degrees).
    float verticalFieldOfView() const;
    // The tangent of half that angle, which every projection scales by.
    float tanHalfVerticalFieldOfView() const;
    // Ray from the near plane through the screen point.
    Ray screenPointToRay(Vec2 screen) const;
    // The world point under (x, y) at depth z world units in front of the camera.
    Vec3 screenToWorldPoint(Vec3 screenXYDepth) const;
    // Screen position (x, y) and depth in front of the camera (z) of a world point.
    Vec3 worldToScreenPoint(Vec3 world) const;
    // Column-major 4x4 matrices for drawing.
    void viewMatrix(float out[16]) const;
    void projectionMatrix(float out[16]) const;

    // First active camera of the running scene (the one drawn), or nullptr.
    static Camera* main(Engine& e);

    void onEnable() override;
    void onDisable() override;

private:
    // The angles cost an arc tangent and two tangents, and the popups and the built-in player
    // project points every frame through a camera whose angles and screen rarely change: the
    // last inputs and what they gave, recomputed only when one of them differs.
    struct Angles {
        // Not a number until the first call: equal to nothing, so that call computes.
        float fieldOfView = std::numeric_limits<float>::quiet_NaN(), minHorizontal = fieldOfView, aspect = fieldOfView;
        float vertical = 0, tanHalf = 0;
    };
    const Angles& angles() const;
    mutable Angles angles_;
};

}  // namespace swish
