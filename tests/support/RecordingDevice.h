#pragma once
// A device that may vibrate and keeps what it was asked to do.
#include <memory>
#include <vector>

#include "platform/device/Device.h"

namespace swish::test {

struct DeviceLog {
    std::vector<std::vector<int32_t>> vibrations;
    int fullscreenRequests = 0;
};

class RecordingDevice final : public Device {
public:
    RecordingDevice(DeviceLog& log, bool vibrates) : log_(log), vibrates_(vibrates) {}
    bool canVibrate() const override { return vibrates_; }
    void vibrate(std::span<const int32_t> p) override { log_.vibrations.emplace_back(p.begin(), p.end()); }
    void enterFullscreen() override { ++log_.fullscreenRequests; }

private:
    DeviceLog& log_;
    bool vibrates_;
};

}  // namespace swish::test
