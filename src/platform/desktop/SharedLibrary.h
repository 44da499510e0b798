#pragma once

#include <string>

namespace swish {

// A system library opened the first time something needs it. The headless game and the tools
// never touch the window or the sound card, so linking GLFW and OpenAL (and, through them, X11,
// xcb, ALSA and sndio) would make every start pay for loading and relocating them for nothing.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname) : soname_(soname) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library on the first call; later calls return the first call's answer.
    bool load();
    // The named function, or null when the library is missing or lacks it.
    void* symbol(const char* name);
    // The named function where the caller knows the library is open (the call that opens it has
    // succeeded): anything else is a bug, reported and ended here.
    template <class Fn>
    Fn required(const char* name) {
        Fn fn = reinterpret_cast<Fn>(symbol(name));
        if (!fn) missing(name);
        return fn;
    }
    // Why load() failed: the loader's own words, which name the missing file.
    const std::string& error() const { return error_; }

private:
    [[noreturn]] void missing(const char* name) const;

    const char* soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

}  // namespace swish
