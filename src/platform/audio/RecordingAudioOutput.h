#pragma once
// An output backend that plays nothing and remembers what it was asked to do, for tests and
// for checking what a headless run would have sounded like.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"

namespace swish {

class RecordingAudioOutput final : public AudioOutput {
public:
    struct Event {
        enum class Kind { Start, Stop, Gain } kind;
        uint64_t voice;
        std::string clip;  // Start only
        float gain = 0;    // Start and Gain
        bool loop = false;  // Start only
    };
    struct Voice {
        uint64_t id;
        std::string clip;
        float gain;
        bool loop;
        float pan = 0, pitch = 1;
    };

    bool readsSamples() const override { return false; }  // names only: every start at once
    uint64_t start(const AudioClip& clip, float gain, bool loop) override {
        const uint64_t id = next_++;
        events_.push_back({Event::Kind::Start, id, clip.name(), gain, loop});
        voices_.push_back({id, clip.name(), gain, loop});
        return id;
    }
    void stop(uint64_t voice) override {
        events_.push_back({Event::Kind::Stop, voice, {}, 0, false});
        std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
    }
    void setGain(uint64_t voice, float gain) override {
        events_.push_back({Event::Kind::Gain, voice, {}, gain, false});
        for (Voice& v : voices_)
            if (v.id == voice) v.gain = gain;
    }

    void setPan(uint64_t voice, float pan) override {
        for (Voice& v : voices_)
            if (v.id == voice) v.pan = pan;
    }
    void setPitch(uint64_t voice, float pitch) override {
        for (Voice& v : voices_)
            if (v.id == voice) v.pitch = pitch;
    }

    const std::vector<Event>& events() const { return events_; }
    // Voices started and not yet stopped (the sources stop theirs when a clip runs out).
    const std::vector<Voice>& voices() const { return voices_; }
    void clear() { events_.clear(); }

private:
    std::vector<Event> events_;
    std::vector<Voice> voices_;
    uint64_t next_ = 1;
};

}  // namespace swish
