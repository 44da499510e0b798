#pragma once
// Every engine object (scene object, component, asset) carries a signed 32-bit instance id,
// unique among live objects, and a name. Liveness is tracked in a per-engine ObjectTable so
// that Ref<T> handles can be validated without ever touching freed memory.
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

namespace swish {

class EngineObject;

// Slot table with generations: a slot freed by a destroyed object bumps its generation, so a
// handle to the old object no longer matches even after the slot is reused.
class ObjectTable {
public:
    struct Slot {
        EngineObject* ptr = nullptr;
        uint32_t generation = 1;
    };

    uint32_t add(EngineObject* obj, uint32_t& generationOut);
    void remove(uint32_t slot);
    EngineObject* resolve(uint32_t slot, uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.ptr : nullptr;
    }
    int32_t nextInstanceId() { return nextId_++; }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    int32_t nextId_ = 1;
};

class EngineObject {
public:
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject();

    int32_t instanceId() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    ObjectTable& objectTable() const { return *table_; }
    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

protected:
    EngineObject(ObjectTable& table, std::string name);

private:
    ObjectTable* table_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    int32_t id_ = 0;
    std::string name_;
};

}  // namespace swish
