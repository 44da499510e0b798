// TEMPORARY scaffold so the core links; the audio module replaces this file.
#include "platform/audio/AudioSystem.h"

#include "platform/Platform.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace swish {
AudioSystem::AudioSystem(Engine& e) : engine_(e) {}
AudioSystem::~AudioSystem() = default;
void AudioSystem::update() {}
void registerAudioComponents(ComponentRegistry&) {}
}  // namespace swish
