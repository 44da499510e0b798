#pragma once
// What the device offers a game beyond the screen, input and sound: vibration, and full
// screen with the orientation held. The base is a device with neither (desktop, headless);
// the browser front end installs one that has them where the browser does.
#include <cstdint>
#include <span>

namespace swish {

class Device {
public:
    virtual ~Device() = default;
    virtual bool canVibrate() const { return false; }
    // Alternating on and off times in milliseconds, starting with on.
    virtual void vibrate(std::span<const int32_t> pattern) { (void)pattern; }
    // Asked on a player's press (browsers allow it only shortly after one); a device without
    // a full screen of its own ignores it, and so does one that refuses.
    virtual void enterFullscreen() {}
};

}  // namespace swish
