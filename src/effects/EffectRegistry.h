#pragma once
// The registry of running effects: for each target object the ids of the effects that run on
// it. An id is an operation's name followed by the target's instance id ("Tween42",
// "Tween-7"), so one operation runs at most once per target while different operations may
// share a target. Targets are keyed by identity (their handle), never by a pointer that a
// destroyed object could hand on to a new one.
//
// Inside, an id is its operation's name interned as a small number (Op): every id on one
// object ends in that object's instance id, so the operation alone tells the ids of an entry
// apart, and a running effect tests for its own id without building or comparing text. Ids as
// text are taken and given back only at the edges (the Op-free overloads).
//
// The map does not exist until the first registration; until then every query and removal
// finds nothing. An entry never holds an empty list. Entries of destroyed targets are not
// purged (nothing can reach them again); a new object in the same slot replaces its entry.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineObject.h"

namespace swish {

class EffectRegistry {
public:
    using Op = uint32_t;
    // In place of an operation: the object's entry as a whole (the empty id).
    static constexpr Op kWholeEntry = UINT32_MAX;

    // An object's identity, by which its entry is found: a running effect keeps its target's
    // and looks its id up without touching the target.
    struct Key {
        const ObjectTable* table;
        uint32_t slot, generation;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(const EngineObject& o) { return {&o.objectTable(), o.slot(), o.generation()}; }

    static std::string makeId(std::string_view operation, int32_t instanceId);

    // The operation's number in this registry, the same for the same name every time.
    Op intern(std::string_view operation);

    // Appends the operation's id to the object's list; false when it is there already.
    bool add(const EngineObject& obj, Op op);
    // Whether the list holds the operation's id; with kWholeEntry, whether the object has an
    // entry at all.
    bool has(const EngineObject& obj, Op op) const { return has(keyOf(obj), op); }
    bool has(const Key& obj, Op op) const;  // below: every running effect asks every step
    // Removes the operation's id and returns true; when it is kWholeEntry or not listed,
    // removes the whole entry and returns false (also false when there is no entry).
    bool remove(const EngineObject& obj, Op op);

    // The same with ids as text: add gives the new id (the empty text when it is there
    // already); the empty id stands for the whole entry.
    std::string add(const EngineObject& obj, std::string_view operation);
    bool has(const EngineObject& obj, std::string_view id) const;
    bool remove(const EngineObject& obj, std::string_view id);

    // Where the object's entry lies or would lie, for a walk to fetch ahead (never read
    // through; null when there is no telling).
    const void* place(const Key& obj) const {
        return obj.table == table_ && obj.slot < bySlot_.size() ? &bySlot_[obj.slot] : nullptr;
    }

    bool created() const { return created_; }
    size_t entryCount() const { return entries_; }

private:
    // The ids of one entry. Most objects carry one or two effects at a time, so the first few
    // sit in the entry itself and a test touches no other memory.
    class OpSet {
    public:
        bool empty() const { return size_ == 0; }
        bool contains(Op op) const {
            const uint32_t inl = size_ < kInline ? size_ : kInline;
            for (uint32_t i = 0; i < inl; ++i)
                if (first_[i] == op) return true;
            return size_ > kInline && containsPastInline(op);
        }
        void insert(Op op);  // op is not there yet
        bool erase(Op op);
        void clear();

    private:
        bool containsPastInline(Op op) const;
        Op& at(uint32_t i) { return i < kInline ? first_[i] : rest_[i - kInline]; }
        static constexpr uint32_t kInline = 3;
        uint32_t size_ = 0;
        std::array<Op, kInline> first_{};
        std::vector<Op> rest_;
    };
    // Objects of one engine share its table, so a slot names one object at a time and its
    // generation tells it from the slot's later tenants: the registry is a flat array by slot.
    // Objects of another table (unusual: another engine's) go to a map.
    struct Entry {
        uint32_t generation = 0;
        OpSet ops;  // empty: no entry
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()((uint64_t(k.slot) << 32) ^ k.generation) ^ std::hash<const void*>()(k.table);
        }
    };
    // The object's entry, or null; with `create`, made (empty) when there is none.
    OpSet* find(const Key& o, bool create);
    const OpSet* find(const Key& o) const { return const_cast<EffectRegistry*>(this)->find(o, false); }
    void dropIfEmpty(const Key& o, OpSet& ops);
    // The operation whose id on `obj` is `id`; nothing when no interned name makes it (and
    // kWholeEntry for the empty id).
    std::optional<Op> opOf(const EngineObject& obj, std::string_view id) const;

    bool created_ = false;
    size_t entries_ = 0;
    const ObjectTable* table_ = nullptr;
    std::vector<Entry> bySlot_;
    std::unordered_map<Key, OpSet, KeyHash> others_;
    std::map<std::string, Op, std::less<>> ops_;  // a few dozen names at most
};

inline bool EffectRegistry::has(const Key& obj, Op op) const {
    const OpSet* ops = nullptr;
    if (obj.table == table_) {
        if (obj.slot >= bySlot_.size() || bySlot_[obj.slot].generation != obj.generation) return false;
        ops = &bySlot_[obj.slot].ops;
    } else {
        ops = find(obj);
    }
    if (!ops || ops->empty()) return false;
    return op == kWholeEntry || ops->contains(op);
}

}  // namespace swish
