#include "effects/EffectRegistry.h"

#include <algorithm>
#include <charconv>

namespace swish {

std::string EffectRegistry::makeId(std::string_view operation, int32_t instanceId) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, instanceId).ptr;
    std::string id;
    id.reserve(operation.size() + static_cast<size_t>(end - digits));
    id.append(operation).append(digits, end);
    return id;
}

std::string EffectRegistry::add(const EngineObject& obj, std::string_view operation) {
    if (!map_) map_.emplace();
    std::string id = makeId(operation, obj.instanceId());
    std::vector<std::string>& ids = (*map_)[keyOf(obj)];
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return {};
    ids.push_back(id);
    return id;
}

bool EffectRegistry::has(const EngineObject& obj, std::string_view id) const {
    if (!map_) return false;
    const auto it = map_->find(keyOf(obj));
    if (it == map_->end()) return false;
    if (id.empty()) return true;
    return std::find(it->second.begin(), it->second.end(), id) != it->second.end();
}

bool EffectRegistry::remove(const EngineObject& obj, std::string_view id) {
    if (!map_) return false;
    const auto it = map_->find(keyOf(obj));
    if (it == map_->end()) return false;
    std::vector<std::string>& ids = it->second;
    const auto at = id.empty() ? ids.end() : std::find(ids.begin(), ids.end(), id);
    if (at == ids.end()) {
        map_->erase(it);  // ends the registration of every effect on the object
        return false;
    }
    ids.erase(at);
    if (ids.empty()) map_->erase(it);
    return true;
}

}  // namespace swish
