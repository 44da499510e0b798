#pragma once
// Plays one clip at a time; playing a playing source restarts it from the beginning.
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

class AudioOutput;
class Camera;

class AudioSource final : public Component {
public:
    explicit AudioSource(SceneObject& o) : Component(o) {}
    ~AudioSource() override;
    static void reflect(TypeBuilder<AudioSource>& b);

    Ref<AudioClip> clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    Ref<AudioMixer> mixer;  // with `group`, the output routing; none: straight to the master
    std::string group;
    // Playback rate: 2 is an octave up and half as long.
    float pitch = 1;
    // Heard from where it happens: panned by where the sound is, seen from the main camera.
    bool spatial = false;

    void play();  // traces "sound"
    // Plays from a world point (a contact), for a spatial source; the object's own position
    // otherwise.
    void playAt(Vec3 world);
    // Pan of a world point heard from a camera: -kMaxPan far left to kMaxPan far right (-1
    // and 1 would be one speaker alone); 0 straight ahead, behind, or with no camera.
    static constexpr float kMaxPan = 0.6f;
    static float panFor(const Camera* cam, Vec3 world);
    void stop();
    bool isPlaying() const;
    float playbackTime() const { return position_; }
    // volume x the mixer group's gain: what the output backend plays at.
    float effectiveGain() const;

    void onEnable() override;
    void onDisable() override;

    // Audio system side: advances playback by dt real seconds and keeps the backend voice's
    // gain in step with the volume and the mixer.
    void advance(float dt);

private:
    friend class AudioSystem;
    void release();  // stops the voice, leaves the playing list
    void startVoice(Vec3 at);
    void startOutputVoice(AudioOutput& out);  // the backend voice, from `at_`
    bool playing_ = false;
    // Playing while the clip is still being made on the warming thread: the clock runs, and
    // the voice starts (from the clip's beginning) at the first advance() that finds it made.
    bool waiting_ = false;
    Vec3 at_{};  // where the current play was asked for
    float position_ = 0;
    uint64_t voice_ = 0;  // backend voice of the current play, 0 for none
    float sentGain_ = 0;  // gain the backend voice was last given
};

}  // namespace swish
