// TEMPORARY in-memory scaffold; the settings module replaces this file with the persisted store.
#include "platform/settings/SettingsStore.h"

#include <map>
#include <string>

namespace swish {
struct SettingsStore::Impl {
    std::map<std::string, double, std::less<>> values;
};
SettingsStore::SettingsStore(std::string path, Log&, Trace&) : path_(std::move(path)), impl_(new Impl) {}
SettingsStore::~SettingsStore() { delete impl_; }
int SettingsStore::getInt(std::string_view k, int d) const {
    auto it = impl_->values.find(k);
    return it == impl_->values.end() ? d : int(it->second);
}
float SettingsStore::getFloat(std::string_view k, float d) const {
    auto it = impl_->values.find(k);
    return it == impl_->values.end() ? d : float(it->second);
}
bool SettingsStore::hasKey(std::string_view k) const { return impl_->values.count(std::string(k)) > 0; }
void SettingsStore::setInt(std::string_view k, int v) { impl_->values[std::string(k)] = v; }
void SettingsStore::setFloat(std::string_view k, float v) { impl_->values[std::string(k)] = v; }
}  // namespace swish
