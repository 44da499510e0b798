/*
 * Gives each object a table slot for its lifetime and reuses freed slots, with a generation number
 * to tell successive occupants apart.
 */
#include "platform/core/EngineObject.h"

namespace swish {

uint32_t ObjectTable::add(EngineObject* obj, uint32_t& generationOut) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].ptr = obj;
    generationOut = slots_[slot].generation;
    return slot;
}

void ObjectTable::remove(uint32_t slot) {
    assert(slot < slots_.size() && slots_[slot].ptr);
    slots_[slot].ptr = nullptr;
    // A slot and generation noted before this no longer match the slot's next occupant, which
    // add() gives the raised number.
    ++slots_[slot].generation;
    free_.push_back(slot);
}

EngineObject::EngineObject(ObjectTable& table, std::string name)
    : table_(&table), id_(table.nextInstanceId()), name_(std::move(name)) {
    slot_ = table.add(this, generation_);
}

EngineObject::~EngineObject() { table_->remove(slot_); }

}  // namespace swish
