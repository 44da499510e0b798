#include "effects/EffectRegistry.h"

#include <algorithm>
#include <charconv>

namespace swish {

namespace {
// Ids are short (an operation name and up to eleven digits): a plain loop beats a call of
// memcmp for every running effect in every frame.
bool sameId(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = a.size(); i-- > 0;)  // the digits differ first
        if (a[i] != b[i]) return false;
    return true;
}
auto findId(std::vector<std::string>& ids, std::string_view id) {
    return std::find_if(ids.begin(), ids.end(), [&](const std::string& s) { return sameId(s, id); });
}
}  // namespace

std::string EffectRegistry::makeId(std::string_view operation, int32_t instanceId) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, instanceId).ptr;
    std::string id;
    id.reserve(operation.size() + static_cast<size_t>(end - digits));
    id.append(operation).append(digits, end);
    return id;
}

std::vector<std::string>* EffectRegistry::find(const EngineObject& o, bool create) {
    if (!table_ && create) table_ = &o.objectTable();
    if (&o.objectTable() == table_) {
        const uint32_t slot = o.slot();
        if (slot >= bySlot_.size()) {
            if (!create) return nullptr;
            bySlot_.resize(slot + 1);
        }
        Entry& e = bySlot_[slot];
        if (e.generation != o.generation()) {
            // An entry left by a destroyed object of this slot: nothing can reach it any more.
            if (!create) return nullptr;
            if (!e.ids.empty()) --entries_;
            e.ids.clear();
            e.generation = o.generation();
        }
        if (e.ids.empty() && !create) return nullptr;
        return &e.ids;
    }
    const Key k{&o.objectTable(), o.slot(), o.generation()};
    if (!create) {
        auto it = others_.find(k);
        return it == others_.end() ? nullptr : &it->second;
    }
    return &others_[k];
}

void EffectRegistry::dropIfEmpty(const EngineObject& o, std::vector<std::string>& ids) {
    if (!ids.empty()) return;
    --entries_;
    if (&o.objectTable() != table_) others_.erase(Key{&o.objectTable(), o.slot(), o.generation()});
}

std::string EffectRegistry::add(const EngineObject& obj, std::string_view operation) {
    created_ = true;
    std::string id = makeId(operation, obj.instanceId());
    std::vector<std::string>& ids = *find(obj, true);
    if (findId(ids, id) != ids.end()) return {};
    if (ids.empty()) ++entries_;
    ids.push_back(id);
    return id;
}

bool EffectRegistry::has(const EngineObject& obj, std::string_view id) const {
    const std::vector<std::string>* ids = find(obj);
    if (!ids || ids->empty()) return false;
    if (id.empty()) return true;
    for (const std::string& s : *ids)
        if (sameId(s, id)) return true;
    return false;
}

bool EffectRegistry::remove(const EngineObject& obj, std::string_view id) {
    std::vector<std::string>* ids = find(obj, false);
    if (!ids || ids->empty()) return false;
    const auto at = id.empty() ? ids->end() : findId(*ids, id);
    if (at == ids->end()) {
        ids->clear();  // ends the registration of every effect on the object
        dropIfEmpty(obj, *ids);
        return false;
    }
    ids->erase(at);
    dropIfEmpty(obj, *ids);
    return true;
}

}  // namespace swish
