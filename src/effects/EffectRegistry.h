#pragma once
// The registry of running effects: for each target object the ids of the effects that run on
// it. An id is an operation's name followed by the target's instance id ("Tween42",
// "Tween-7"), so one operation runs at most once per target while different operations may
// share a target. Targets are keyed by identity (their handle), never by a pointer that a
// destroyed object could hand on to a new one.
//
// The map does not exist until the first registration; until then every query and removal
// finds nothing. An entry never holds an empty list. Entries of destroyed targets are not
// purged (nothing can reach them again); a new object in the same slot replaces its entry.
#include <cstdint>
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

    bool created() const { return created_; }
    size_t entryCount() const { return entries_; }

private:
    // Objects of one engine share its table, so a slot names one object at a time and its
    // generation tells it from the slot's later tenants: the registry is a flat array by slot.
    // Objects of another table (unusual: another engine's) go to a map.
    struct Entry {
        uint32_t generation = 0;
        std::vector<std::string> ids;  // empty: no entry
    };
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
    // The object's entry, or null; with `create`, made (empty) when there is none.
    std::vector<std::string>* find(const EngineObject& o, bool create);
    const std::vector<std::string>* find(const EngineObject& o) const {
        return const_cast<EffectRegistry*>(this)->find(o, false);
    }
    void dropIfEmpty(const EngineObject& o, std::vector<std::string>& ids);

    bool created_ = false;
    size_t entries_ = 0;
    const ObjectTable* table_ = nullptr;
    std::vector<Entry> bySlot_;
    std::unordered_map<Key, std::vector<std::string>, KeyHash> others_;
};

}  // namespace swish
