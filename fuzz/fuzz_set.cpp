// --set: the first line is the override; it is refused with a message, or the game scene loads
// with it and plays a few frames.
#include <cstddef>
#include <cstdint>

#include "FuzzGame.h"
#include "platform/sceneio/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scene = swish::fuzz::readAsset("scenes/game.json");
    swish::Engine& e = swish::fuzz::game();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\n'));
    swish::FieldOverride o;
    std::string error;
    if (!swish::parseFieldOverride(text, o, error)) return 0;
    e.scenes().setOverrides({o});
    if (e.scenes().loadText(scene, "game.json", "game", e.scenes().buildIndexOf("game"))) swish::fuzz::play(e, 5);
    e.scenes().setOverrides({});
    e.scenes().clearError();
    return 0;
}
