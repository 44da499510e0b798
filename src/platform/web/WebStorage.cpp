#include "platform/web/WebStorage.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

namespace swish {

// The settings store replaces its file atomically (a new file renamed over the old), so each
// write shows as a new inode; size and time catch writes in place.
bool WebStorage::changed() {
    struct stat st {};
    unsigned long long inode = 0, size = 0, mtime = 0;
    if (::stat(path_.c_str(), &st) == 0) {
        inode = st.st_ino;
        size = static_cast<unsigned long long>(st.st_size);
        mtime = static_cast<unsigned long long>(st.st_mtime);
    }
    const bool diff = inode != inode_ || size != size_ || mtime != mtime_;
    inode_ = inode;
    size_ = size;
    mtime_ = mtime;
    return diff;
}

void WebStorage::check() {
    if (changed()) save();
}

void WebStorage::save() { EM_ASM({ Module.swishSyncStorage(); }); }

}  // namespace swish
