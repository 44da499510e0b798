#pragma once
// The registry of running effects: for each target object the ids of the effects that run on
// it. An id is an operation's name followed by the target's instance id ("Tween42",
// "Tween-7"), so one operation runs at most once per target while different operations may
// share a target. Targets are keyed by identity (their handle), never by a pointer that a
// destroyed object could hand on to a new one.
//
// The map does not exist until the first registration; until then every query and removal
// finds nothing. An entry never holds an empty list. Entries of destroyed targets are not
// purged: nothing can reach them again, and they go with the registry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineObject.h"

namespace swish {

class EffectRegistry {
public:
    static std::string makeId(std::string_view operation, int32_t instanceId);

    // Appends the operation's id to the object's list; the empty text when it is there already.
    std::string add(const EngineObject& obj, std::string_view operation);
    // Whether the list holds `id`; with the empty id, whether the object has an entry at all.
    bool has(const EngineObject& obj, std::string_view id) const;
    // Removes `id` and returns true; when the id is empty or not listed, removes the whole
    // entry and returns false (also false when there is no entry).
    bool remove(const EngineObject& obj, std::string_view id);

    bool created() const { return map_.has_value(); }
    size_t entryCount() const { return map_ ? map_->size() : 0; }

private:
    struct Key {
        const ObjectTable* table;
        uint32_t slot, generation;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()((uint64_t(k.slot) << 32) ^ k.generation) ^ std::hash<const void*>()(k.table);
        }
    };
    static Key keyOf(const EngineObject& o) { return {&o.objectTable(), o.slot(), o.generation()}; }

    std::optional<std::unordered_map<Key, std::vector<std::string>, KeyHash>> map_;
};

}  // namespace swish
