#pragma once
// Keeps a file of the in-memory file system in the browser's IndexedDB. The page mounts IDBFS
// on the file's folder and loads it before the game starts; here each change of the file is
// written back (the page also writes it back whenever it is hidden).
#include <string>

namespace swish {

class WebStorage {
public:
    explicit WebStorage(std::string path) : path_(std::move(path)) { changed(); }
    // Call once a frame: writes the folder back when the file was replaced or changed since.
    void check();
    void save();

private:
    bool changed();

    std::string path_;
    unsigned long long inode_ = 0, size_ = 0, mtime_ = 0;
};

}  // namespace swish
