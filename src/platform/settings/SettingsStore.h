#pragma once
// Persisted key-value store of integers and floats, written through on every write.
// (Interface fixed; implementation in SettingsStore.cpp.)
#include <string>
#include <string_view>

namespace swish {

class Log;
class Trace;

class SettingsStore {
public:
    // An empty path keeps the store in memory only (tests).
    SettingsStore(std::string path, Log& log, Trace& trace);
    ~SettingsStore();

    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int v);
    void setFloat(std::string_view key, float v);
    const std::string& path() const { return path_; }

private:
    struct Impl;
    std::string path_;
    Impl* impl_;
};

}  // namespace swish
