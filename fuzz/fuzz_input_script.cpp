// Input scripts: any text is refused with a message, or plays over the menu and the game.
#include <cstddef>
#include <cstdint>

#include "FuzzGame.h"
#include "app/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    swish::Engine& e = swish::fuzz::game();
    swish::InputScript script;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!swish::InputScript::parse(text, "fuzz.txt", script, error)) return 0;
    if (!e.scenes().loadNow("menu")) return 0;
    swish::ScriptPlayer player(script);
    swish::FrameRequest req;
    req.dt = 1.0f / 60;
    // As the runner does, a frame at a time; the script's own frame times are kept.
    for (int i = 0; i < 120 && !e.scenes().failed(); ++i) {
        const int64_t frame = e.time().frameCount();
        if (!player.feed(e, frame, req, error)) break;
        e.step(req.dt);
        if (req.quit) break;
    }
    e.scenes().clearError();
    return 0;
}
