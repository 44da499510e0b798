#pragma once
// Persisted key-value store of integers and floats, written through on every write.
//
// The file is one JSON object of numbers. Every write replaces it atomically (a temporary file
// of this writer's own in the same folder, flushed to disk, renamed over the old one), so a
// crash at any moment leaves the old or the new file whole, and two copies of the game on one
// file leave the last one's writes. Temporary files of writers no longer running are removed
// on open. A symlink is followed: the file it names is read and replaced, in its own folder,
// and the link stays. Only a file that is recognisably a settings file is ever replaced or moved
// aside: a blank file, or a JSON object of numbers, is read and replaced by the next write; an
// object of plain values (numbers, strings, booleans, null) some of which are not numbers is
// ours but broken: moved aside to "<file>.bad" (or ".bad1", ".bad2"... when taken), reported
// once, and the store starts empty. Anything else (not JSON, a NUL byte, another top level, a
// list or object as a value, more than 64 KiB, a folder, pipe, socket or device) is left as it
// is, reported once, and the settings stay in memory; so does a read-only file. A write that
// cannot reach the disk logs one warning (again only after a later write has succeeded) and
// keeps the value in memory.
//
// Integers are stored as integers, floats as the shortest decimal that reads back as the same
// float. getInt of a float value truncates towards zero (clamped to the int range); getFloat of
// an integer value is that integer as a float.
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
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int v);
    // Non-finite values cannot be stored (JSON has no form for them): warned about, ignored.
    void setFloat(std::string_view key, float v);
    const std::string& path() const { return path_; }
    // False for an in-memory store, and when the existing file could not be read or moved
    // aside (writing would destroy it).
    bool persistent() const;

private:
    struct Impl;
    std::string path_;
    Impl* impl_;
};

}  // namespace swish
