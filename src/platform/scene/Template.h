#pragma once
// A stored object tree copied into the scene on demand (the balls). The builder makes a fresh
// tree each time: scene files build it from their validated JSON, tests from code.
#include <functional>

#include "platform/core/Asset.h"

namespace swish {

class Engine;
class SceneObject;

class Template final : public Asset {
public:
    static constexpr const char* kKind = "template";
    using Builder = std::function<SceneObject&(Engine&)>;

    Template(ObjectTable& table, std::string name, Builder builder)
        : Asset(table, std::move(name)), builder_(std::move(builder)) {}
    const char* kind() const override { return kKind; }
    // Builds a new root object tree (called by Scene::instantiate inside an activation batch).
    SceneObject& build(Engine& e) const { return builder_(e); }

private:
    Builder builder_;
};

}  // namespace swish
