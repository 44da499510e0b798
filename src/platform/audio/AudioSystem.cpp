#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Engine.h"

namespace swish {

AudioSystem::AudioSystem(Engine& e) : engine_(e) {}

AudioSystem::~AudioSystem() = default;

AudioClip& AudioSystem::addClip(std::string name, int sampleRate, std::vector<float> samples) {
    auto c = std::make_unique<AudioClip>(engine_.objects(), name, sampleRate, std::move(samples));
    AudioClip& ref = *c;
    // A clip added again under its name replaces the old one (references to it go absent).
    for (auto& existing : clips_)
        if (existing->name() == name) {
            existing = std::move(c);
            return ref;
        }
    clips_.push_back(std::move(c));
    return ref;
}

AudioClip* AudioSystem::clip(std::string_view name) const {
    for (auto& c : clips_)
        if (c->name() == name) return c.get();
    return nullptr;
}

void AudioSystem::setOutput(std::unique_ptr<AudioOutput> out) {
    // Voices belong to the backend that made them; playing sources go on without one.
    for (AudioSource* s : playing_)
        if (s) s->voice_ = 0;
    output_ = std::move(out);
}

void AudioSystem::update() {
    const float dt = engine_.time().unscaledDeltaTime();
    // advance() may stop a source, which leaves a hole here rather than moving the rest.
    const size_t n = playing_.size();
    for (size_t i = 0; i < n; ++i)
        if (AudioSource* s = playing_[i]) s->advance(dt);
    playing_.erase(std::remove(playing_.begin(), playing_.end(), nullptr), playing_.end());
}

void AudioSystem::sourceStarted(AudioSource& s) {
    if (std::find(playing_.begin(), playing_.end(), &s) == playing_.end()) playing_.push_back(&s);
}

void AudioSystem::sourceStopped(AudioSource& s) {
    auto it = std::find(playing_.begin(), playing_.end(), &s);
    if (it != playing_.end()) *it = nullptr;
}

void registerAudioComponents(ComponentRegistry& r) { r.add<AudioSource>("AudioSource"); }

}  // namespace swish
