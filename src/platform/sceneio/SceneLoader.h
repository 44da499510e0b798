#pragma once
// Scene files (format: docs/scene-format.md). A file is read and checked in full against the
// component registry before anything is built; what passes becomes a SceneDef, from which the
// scene is built and from which every template copy is built again.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/reflect/Registry.h"

namespace swish {

class Engine;

// `--set OBJ/COMP.FIELD=JSON`: an authored field replaced on every load of a scene holding OBJ.
struct FieldOverride {
    std::string object, component, field;
    std::string valueText;  // JSON, parsed when a scene is checked
    std::string text;       // as given, for messages
};
// Splits "OBJ/COMP.FIELD=JSON" (OBJ may itself hold '/' and '.'); false with a message when
// a part is missing. The value is not parsed here.
bool parseFieldOverride(std::string_view text, FieldOverride& out, std::string& error);

struct FieldValue {
    const FieldInfo* info = nullptr;
    json value;
    std::string path;  // JSON pointer in the file, or the --set text
};

struct ComponentDef {
    const TypeInfo* type = nullptr;
    std::vector<FieldValue> fields;  // file order
    std::string path;
};

struct ObjectDef {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position{}, rotation{}, scale{1, 1, 1};  // local; rotation as Euler degrees
    std::vector<ComponentDef> components;         // file order
    std::vector<ObjectDef> children;
    std::string path;
};

struct MixerDef {
    struct Group {
        std::string name, parent;
        float db = 0;
    };
    struct Parameter {
        std::string name, group;
    };
    std::string name;
    std::vector<Group> groups;
    std::vector<Parameter> parameters;
};

struct MaterialDef {
    std::string name;
    Color color = Color::white();
    std::vector<std::pair<std::string, float>> floats;
};

struct SceneDef {
    std::string file;
    std::vector<ObjectDef> objects;
    std::vector<ObjectDef> templates;  // each becomes a Template asset named after its root
    std::vector<MixerDef> mixers;
    std::vector<MaterialDef> materials;
};

// Reads and checks scene text. Overrides whose object the file does not hold are skipped;
// `matched` (if given, one flag per override) tells which ones it held. On failure `error`
// names the file, the JSON path (or the --set) and the problem.
bool compileScene(Engine& engine, std::string_view text, const std::string& file,
                  const std::vector<FieldOverride>& overrides, SceneDef& out, std::string& error,
                  std::vector<bool>* matched = nullptr);

// Builds a checked scene into the running scene (assets, then objects), inside an activation
// batch so that components are enabled only once every field is set.
void buildScene(Engine& engine, std::shared_ptr<const SceneDef> def);

}  // namespace swish
