#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"

namespace swish {

AudioSystem::AudioSystem(Engine& e) : engine_(e) {}

AudioSystem::~AudioSystem() { stopWarming(); }

void AudioSystem::stopWarming() {
    if (!warm_.joinable()) return;
    stopWarm_ = true;
    warm_.join();
    stopWarm_ = false;
}

AudioClip& AudioSystem::addClip(std::string name, int sampleRate, std::vector<float> samples) {
    return insert(std::make_unique<AudioClip>(engine_.objects(), std::move(name), sampleRate, std::move(samples)));
}

AudioClip& AudioSystem::addClip(std::string name, int sampleRate, size_t frames,
                                std::function<std::vector<float>()> synth) {
    return insert(std::make_unique<AudioClip>(engine_.objects(), std::move(name), sampleRate, frames, std::move(synth)));
}

AudioClip& AudioSystem::insert(std::unique_ptr<AudioClip> c) {
    stopWarming();  // the warming thread must not hold a clip that is replaced
    AudioClip& ref = *c;
    const std::string& name = ref.name();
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
    for (Held& h : held_) h.voice = 0;
    output_ = std::move(out);
    stopWarming();
    if (!output_) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return;  // no threads in the web build: each clip is made when it first plays
#endif
    // Longest first: the long clips are the loops a scene starts with (the menu's music, asked
    // for as it loads), and a source waits for its clip rather than making it on its thread.
    std::vector<const AudioClip*> clips;
    for (auto& c : clips_) clips.push_back(c.get());
    std::stable_sort(clips.begin(), clips.end(),
                     [](const AudioClip* a, const AudioClip* b) { return a->frameCount() > b->frameCount(); });
    warm_ = std::thread([this, clips = std::move(clips)] {
        for (const AudioClip* c : clips) {
            if (stopWarm_) return;
            c->samples();
        }
    });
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

void AudioSystem::holdLoopsForLoad() {
    releaseHeld();
    for (AudioSource*& s : playing_) {
        if (!s || !s->loop || !s->clip) continue;
        held_.push_back({s->clip.get(), s->voice_, s->position_, s->sentGain_, s->pitch, s->waiting_});
        // Gone from the source, so its destruction with the old scene leaves the voice alone.
        s->voice_ = 0;
        s->waiting_ = false;
        s->playing_ = false;
        s = nullptr;
    }
    playing_.erase(std::remove(playing_.begin(), playing_.end(), nullptr), playing_.end());
}

bool AudioSystem::adoptHeld(AudioSource& s) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->clip != s.clip.get()) continue;
        s.voice_ = it->voice;
        s.position_ = it->position;
        s.sentGain_ = it->gain;  // the next advance() sends the new source's own gain
        s.waiting_ = it->waiting;
        if (s.voice_ != 0 && output_ && it->pitch != s.pitch && s.pitch > 0) output_->setPitch(s.voice_, s.pitch);
        held_.erase(it);
        return true;
    }
    return false;
}

void AudioSystem::releaseHeld() {
    for (const Held& h : held_)
        if (h.voice != 0 && output_) output_->stop(h.voice);
    held_.clear();
}

void registerAudioComponents(ComponentRegistry& r) { r.add<AudioSource>("AudioSource"); }

}  // namespace swish
