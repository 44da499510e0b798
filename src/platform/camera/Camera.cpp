#include "platform/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"

namespace swish {

namespace {
// Camera frame: +x right, +y up, +z the view direction. Returns the direction, in that frame,
// through the screen point, scaled so that its z is 1.
Vec3 localDirection(const Camera& cam, Vec2 screen, Vec2 size) {
    const float tanHalf = cam.tanHalfVerticalFieldOfView();
    const float nx = 2.0f * screen.x / size.x - 1.0f;
    const float ny = 2.0f * screen.y / size.y - 1.0f;
    return {nx * tanHalf * cam.aspect(), ny * tanHalf, 1.0f};
}
}  // namespace

void Camera::reflect(TypeBuilder<Camera>& b) {
    b.field("fieldOfView", &Camera::fieldOfView);
    b.field("minHorizontalFieldOfView", &Camera::minHorizontalFieldOfView);
    b.field("nearClip", &Camera::nearClip);
    b.field("farClip", &Camera::farClip);
    b.field("background", &Camera::background);
}

float Camera::aspect() const {
    const Vec2 s = engine().screenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

const Camera::Angles& Camera::angles() const {
    const float a = aspect();
    Angles& c = angles_;
    if (c.fieldOfView == fieldOfView && c.minHorizontal == minHorizontalFieldOfView && c.aspect == a) return c;
    c = {fieldOfView, minHorizontalFieldOfView, a, fieldOfView, 0};
    if (minHorizontalFieldOfView > 0) {
        // Vertical angle whose horizontal spread on this screen is the minimum; under 180 degrees.
        const float h = std::min(minHorizontalFieldOfView, 179.0f) * mathf::kDeg2Rad * 0.5f;
        const float v = 2 * std::atan(std::tan(h) / a) * mathf::kRad2Deg;
        c.vertical = std::min(std::max(fieldOfView, v), 179.0f);
    }
    c.tanHalf = std::tan(c.vertical * mathf::kDeg2Rad * 0.5f);
    return c;
}

float Camera::verticalFieldOfView() const { return angles().vertical; }

float Camera::tanHalfVerticalFieldOfView() const { return angles().tanHalf; }

Ray Camera::screenPointToRay(Vec2 screen) const {
    const Quat rot = object().rotation();
    const Vec3 d = localDirection(*this, screen, engine().screenSize());
    return {object().position() + rot * (d * nearClip), (rot * d).normalized()};
}

Vec3 Camera::screenToWorldPoint(Vec3 p) const {
    const Vec3 d = localDirection(*this, {p.x, p.y}, engine().screenSize());
    return object().position() + object().rotation() * (d * p.z);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Vec3 local = object().rotation().inverse() * (world - object().position());
    const Vec2 size = engine().screenSize();
    // A point in the camera's plane has no projection; it lands at the centre.
    if (std::fabs(local.z) < 1e-12f) return {size.x * 0.5f, size.y * 0.5f, 0};
    const float tanHalf = tanHalfVerticalFieldOfView();
    const float nx = local.x / (local.z * tanHalf * aspect());
    const float ny = local.y / (local.z * tanHalf);
    return {(nx + 1.0f) * 0.5f * size.x, (ny + 1.0f) * 0.5f * size.y, local.z};
}

void Camera::viewMatrix(float out[16]) const {
    // World to camera, then z flipped: OpenGL's eye looks along -z, ours along +z. Seen from
    // where the camera is drawn, as everything drawn through it is.
    const SceneObject::Pose eye = object().drawnPose();
    const Mat4 toCamera = Mat4::rotation(eye.rotation.inverse()) * Mat4::translation(-eye.position);
    (Mat4::scaling({1, 1, -1}) * toCamera).copyTo(out);
}

void Camera::projectionMatrix(float out[16]) const {
    Mat4::perspective(verticalFieldOfView(), aspect(), nearClip, farClip).copyTo(out);
}

void Camera::onEnable() { engine().scene().enabledCameras().push_back(this); }

void Camera::onDisable() { std::erase(engine().scene().enabledCameras(), this); }

Camera* Camera::main(Engine& e) {
    // The first in the scene's object order, which is creation order: the lowest instance id,
    // and on one object the earlier component.
    Camera* best = nullptr;
    for (Camera* c : e.scene().enabledCameras()) {
        if (c->destroyed() || !c->object().activeInHierarchy()) continue;
        if (!best) {
            best = c;
            continue;
        }
        const int32_t o = c->object().instanceId(), bo = best->object().instanceId();
        if (o < bo || (o == bo && c->instanceId() < best->instanceId())) best = c;
    }
    return best;
}

}  // namespace swish
