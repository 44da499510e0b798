#pragma once
// Audio output through OpenAL Soft: one buffer per clip (uploaded on first play), one source
// per playing voice. Finished sources go back to a pool on the next start.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <AL/alc.h>

#include "platform/audio/AudioSystem.h"

namespace swish {

class OpenAlOutput final : public AudioOutput {
public:
    // The default device; nullptr and a message when none opens.
    static std::unique_ptr<OpenAlOutput> open(std::string& error);
    ~OpenAlOutput() override;

    uint64_t start(const AudioClip& clip, float gain, bool loop) override;
    void stop(uint64_t voice) override;
    void setGain(uint64_t voice, float gain) override;
    void setPan(uint64_t voice, float pan) override;
    void setPitch(uint64_t voice, float pitch) override;

    bool isPlaying(uint64_t voice) const;
    size_t bufferCount() const { return buffers_.size(); }
    size_t sourceCount() const { return voices_.size() + idle_.size(); }  // sources ever made, alive
    std::string deviceName() const;

private:
    OpenAlOutput(ALCdevice* d, ALCcontext* c) : device_(d), context_(c) {}
    void reclaimFinished();
    unsigned bufferFor(const AudioClip& clip);
    unsigned takeSource();

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<int32_t, unsigned> buffers_;  // by clip instance id (never reused)
    std::unordered_map<uint64_t, unsigned> voices_;
    std::vector<unsigned> idle_;
    std::vector<uint64_t> order_;  // voices oldest first, for stealing when sources run out
    uint64_t nextVoice_ = 1;
};

}  // namespace swish
