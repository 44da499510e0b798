#pragma once
// A reference resolver for applying authored field values in tests that resolve nothing.
#include "platform/reflect/Registry.h"

namespace swish::test {

struct NoRefs final : RefResolver {
    int countObjects(std::string_view) const override { return 0; }
    std::vector<const TypeInfo*> componentTypesOn(std::string_view) const override { return {}; }
    SceneObject* object(std::string_view) const override { return nullptr; }
    Asset* asset(std::string_view, std::string_view) const override { return nullptr; }
    bool assetExists(std::string_view, std::string_view) const override { return false; }
};

}  // namespace swish::test
