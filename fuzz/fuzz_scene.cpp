// Scene files: any text is refused with a message or loads and plays a few frames.
#include <cstddef>
#include <cstdint>

#include "FuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    swish::Engine& e = swish::fuzz::game();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (e.scenes().loadText(text, "fuzz.json", "game", e.scenes().buildIndexOf("game"))) swish::fuzz::play(e, 5);
    e.scenes().clearError();
    return 0;
}
