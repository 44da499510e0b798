#pragma once
// Perspective camera on a scene object: looks along the object's forward axis. Screen points
// are pixels, origin bottom-left, y up, on the engine's screen size.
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
};

}  // namespace swish
