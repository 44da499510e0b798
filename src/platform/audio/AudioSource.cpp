#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/Registry.h"

namespace swish {

AudioSource::~AudioSource() {
    if (playing_) release();
}

void AudioSource::reflect(TypeBuilder<AudioSource>& b) {
    b.field("clip", &AudioSource::clip);
    b.field("volume", &AudioSource::volume);
    b.field("loop", &AudioSource::loop);
    b.field("playOnAwake", &AudioSource::playOnAwake);
    b.field("mixer", &AudioSource::mixer);
    b.field("group", &AudioSource::group);
    b.field("pitch", &AudioSource::pitch);
    b.field("spatial", &AudioSource::spatial);
}

float AudioSource::panFor(const Camera* cam, Vec3 world) {
    if (!cam) return 0;
    const SceneObject& o = cam->object();
    const Vec3 local = o.rotation().inverse() * (world - o.position());
    if (local.z <= 0 && std::fabs(local.x) < 1e-6f) return 0;
    // Twice the real angle, so a rim a metre off the line of sight is heard off-centre; never
    // all in one ear, which is harsh on headphones.
    const float deg = std::atan2(local.x, std::max(local.z, 0.0f)) * mathf::kRad2Deg;
    return std::clamp(deg / 45.0f, -kMaxPan, kMaxPan);
}

float AudioSource::effectiveGain() const {
    const float g = mathf::clamp01(std::isnan(volume) ? 0.0f : volume);
    return mixer ? g * mixer->groupGain(group) : g;
}

void AudioSource::play() { startVoice(object().position()); }

void AudioSource::playAt(Vec3 world) { startVoice(world); }

void AudioSource::startVoice(Vec3 at) {
    // A source on an inactive object stays quiet, as it would be stopped at once anyway.
    if (!clip || !enabledState()) return;
    if (playing_) release();  // a playing source starts over
    AudioSystem& audio = engine().audio();
    playing_ = true;
    position_ = 0;
    at_ = at;
    sentGain_ = effectiveGain();
    if (loop && audio.adoptHeld(*this)) {
        // The same loop was playing in the scene before this one: it plays on.
    } else if (AudioOutput* out = audio.output(); out && clip->frameCount() > 0) {
        waiting_ = out->readsSamples() && !clip->ready();
        if (!waiting_) startOutputVoice(*out);
    }
    audio.sourceStarted(*this);
    Trace& tr = engine().trace();
    if (tr.enabled()) tr.emit("sound", {{"obj", object().name()}, {"clip", clip->name()}});
}

void AudioSource::startOutputVoice(AudioOutput& out) {
    sentGain_ = effectiveGain();
    voice_ = out.start(*clip, sentGain_, loop);
    if (pitch != 1 && pitch > 0) out.setPitch(voice_, pitch);
    if (spatial)
        if (const float pan = panFor(Camera::main(engine()), at_); pan != 0) out.setPan(voice_, pan);
}

void AudioSource::stop() {
    if (!playing_) return;
    release();
    position_ = 0;
}

void AudioSource::release() {
    AudioSystem& audio = engine().audio();
    if (voice_ != 0)
        if (AudioOutput* out = audio.output()) out->stop(voice_);
    voice_ = 0;
    playing_ = false;
    waiting_ = false;
    audio.sourceStopped(*this);
}

bool AudioSource::isPlaying() const { return playing_; }

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::advance(float dt) {
    if (!playing_) return;
    const AudioClip* c = clip.get();
    if (!c) {  // the clip went away under it
        stop();
        return;
    }
    position_ += dt * (pitch > 0 ? pitch : 1.0f);
    const float len = c->length();
    if (position_ >= len) {
        if (!loop || len <= 0) {
            stop();
            return;
        }
        position_ = std::fmod(position_, len);
    }
    if (waiting_ && c->ready()) {
        waiting_ = false;
        if (AudioOutput* out = engine().audio().output()) startOutputVoice(*out);
        return;
    }
    // Without a voice (no audio device, or headless) there is no one to tell of a new gain.
    if (voice_ == 0) return;
    const float g = effectiveGain();
    if (g != sentGain_) {
        sentGain_ = g;
        if (AudioOutput* out = engine().audio().output()) out->setGain(voice_, g);
    }
}

}  // namespace swish
