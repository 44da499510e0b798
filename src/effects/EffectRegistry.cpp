/*
 * Tracks which operations run on which object and refuses a second registration of the same one.
 * Text ids are first reduced to operation numbers; both forms then go through find, which uses a
 * flat array by slot for the first table registered and a hash map for objects of other tables. An
 * entry counts only while its list holds something, so entries_ changes as a list leaves or
 * reaches empty.
 */
#include "effects/EffectRegistry.h"

#include <algorithm>
#include <cassert>
#include <charconv>

namespace swish {

namespace {
// An instance id as text: a minus sign for negative ids, then up to ten digits.
struct IdDigits {
    char text[12];
    size_t size;
    // to_chars writes no terminating zero, so the length is kept; the longest value, -2147483648,
    // takes 11 of the 12 bytes.
    explicit IdDigits(int32_t id) : size(static_cast<size_t>(std::to_chars(text, text + sizeof text, id).ptr - text)) {}
    std::string_view view() const { return {text, size}; }
};
}  // namespace

// --- OpSet ----------------------------------------------------------------------------------

bool EffectRegistry::OpSet::containsPastInline(Op op) const {
    return std::find(rest_.begin(), rest_.end(), op) != rest_.end();
}

void EffectRegistry::OpSet::insert(Op op) {
    if (size_ < kInline) first_[size_] = op;
    else rest_.push_back(op);
    ++size_;
}

bool EffectRegistry::OpSet::erase(Op op) {
    for (uint32_t i = 0; i < size_; ++i) {
        if (at(i) != op) continue;
        // The order of ids is nobody's business: the last one fills the gap.
        at(i) = at(size_ - 1);
        // With four ops, erasing index 1 copies rest_[0] into first_[1]; size_ becomes 3, so the
        // moved op's old place in rest_ must go. From three or fewer, only size_ shrinks.
        if (--size_ >= kInline) rest_.pop_back();
        return true;
    }
    return false;
}

void EffectRegistry::OpSet::clear() {
    size_ = 0;
    rest_.clear();
}

// --- the registry ---------------------------------------------------------------------------

std::string EffectRegistry::makeId(std::string_view operation, int32_t instanceId) {
    const IdDigits digits(instanceId);
    std::string id;
    id.reserve(operation.size() + digits.size);
    id.append(operation).append(digits.view());
    return id;
}

EffectRegistry::Op EffectRegistry::intern(std::string_view operation) {
    auto it = ops_.find(operation);
    // The new number is the map's size before insertion: 0, 1, 2 and so on. Names are never
    // erased, so a number is never reused.
    if (it == ops_.end()) it = ops_.emplace(std::string(operation), static_cast<Op>(ops_.size())).first;
    return it->second;
}

std::optional<EffectRegistry::Op> EffectRegistry::opOf(const EngineObject& obj, std::string_view id) const {
    if (id.empty()) return kWholeEntry;
    const IdDigits digits(obj.instanceId());
    // For instance id 42, "Tween42" splits into "Tween" and "42". The length test must come first,
    // as the subtraction would wrap on a shorter id.
    if (id.size() < digits.size || id.substr(id.size() - digits.size) != digits.view()) return std::nullopt;
    const auto it = ops_.find(id.substr(0, id.size() - digits.size));
    if (it == ops_.end()) return std::nullopt;
    return it->second;
}

EffectRegistry::OpSet* EffectRegistry::find(const Key& k, bool create) {
    if (!table_ && create) table_ = k.table;
    if (k.table == table_) {
        if (k.slot >= bySlot_.size()) {
            if (!create) return nullptr;
            bySlot_.resize(k.slot + 1);
        }
        Entry& e = bySlot_[k.slot];
        if (e.generation != k.generation) {
            // An entry left by a destroyed object of this slot: nothing can reach it any more.
            if (!create) return nullptr;
            // The stale list was still counted; add counts the entry afresh when it inserts the
            // first op.
            if (!e.ops.empty()) --entries_;
            e.ops.clear();
            e.generation = k.generation;
        }
        if (e.ops.empty() && !create) return nullptr;
        return &e.ops;
    }
    if (!create) {
        auto it = others_.find(k);
        return it == others_.end() ? nullptr : &it->second;
    }
    return &others_[k];
}

// Call only after emptying a list that held something, or entries_ drops once too often. For an
// object of another table the erase destroys ops, so it must not be used afterwards.
void EffectRegistry::dropIfEmpty(const Key& k, OpSet& ops) {
    if (!ops.empty()) return;
    --entries_;
    if (k.table != table_) others_.erase(k);
}

bool EffectRegistry::add(const EngineObject& obj, Op op) {
    assert(op < ops_.size() && "add takes an interned operation");
    created_ = true;
    OpSet& ops = *find(keyOf(obj), true);
    if (ops.contains(op)) return false;
    if (ops.empty()) ++entries_;
    ops.insert(op);
    return true;
}

bool EffectRegistry::remove(const EngineObject& obj, Op op) {
    const Key k = keyOf(obj);
    OpSet* ops = find(k, false);
    if (!ops || ops->empty()) return false;
    const bool removed = op != kWholeEntry && ops->erase(op);
    // Reached for kWholeEntry and also for an unlisted op: removing Spin from an entry holding
    // Tween and Scale drops both.
    if (!removed) ops->clear();  // ends the registration of every effect on the object
    dropIfEmpty(k, *ops);
    return removed;
}

std::string EffectRegistry::add(const EngineObject& obj, std::string_view operation) {
    return add(obj, intern(operation)) ? makeId(operation, obj.instanceId()) : std::string();
}

bool EffectRegistry::has(const EngineObject& obj, std::string_view id) const {
    const std::optional<Op> op = opOf(obj, id);
    return op && has(obj, *op);
}

bool EffectRegistry::remove(const EngineObject& obj, std::string_view id) {
    // An id that names nothing is not listed either: the whole entry goes.
    return remove(obj, opOf(obj, id).value_or(kWholeEntry));
}

}  // namespace swish
