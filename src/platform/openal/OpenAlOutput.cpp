#include "platform/openal/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>

#include "platform/audio/AudioClip.h"
#include "platform/frontend/Window.h"

namespace swish {

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a device OpenAL and the ALSA library it opens print their own errors before ours; the
// one message a player needs is the game's. A player who asks for OpenAL's log gets both.
// The environment is set while the process has one thread, before main: the output opens on a
// worker while other threads (the display, the GL driver's loader) read the environment, and
// setenv under a reader is a crash.
#ifndef __EMSCRIPTEN__
const bool g_quietLog = !std::getenv("ALSOFT_LOGLEVEL") && ::setenv("ALSOFT_LOGLEVEL", "0", 0) == 0;
#endif

void quietSoundLibraries() {
#ifdef __EMSCRIPTEN__
    return;  // the browser's OpenAL is Web Audio: no library of its own to quiet, no dlopen
#else
    if (!g_quietLog) return;
#endif
    // The handler is set on the copy of ALSA that OpenAL will open; without ALSA there is
    // nothing to quiet.
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
        if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler")))
            set(&ignoreAlsaError);
}

}  // namespace

std::unique_ptr<AudioOutput> openAudioOutput(std::string& error) { return OpenAlOutput::open(error); }

// The context is made current for the process, not the thread, so the output works from the
// thread that takes it. A browser build has no threads: it opens when taken.
std::future<OpenedAudio> openAudioOutputAsync() {
#ifdef __EMSCRIPTEN__
    constexpr auto kPolicy = std::launch::deferred;
#else
    constexpr auto kPolicy = std::launch::async;
#endif
    return std::async(kPolicy, [] {
        OpenedAudio a;
        a.output = openAudioOutput(a.error);
        return a;
    });
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::open(std::string& error) {
    quietSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "OpenAL could not open the default audio device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "OpenAL could not create a context on the audio device";
        return nullptr;
    }
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(device, context));
}

OpenAlOutput::~OpenAlOutput() {
    alcMakeContextCurrent(context_);
    for (auto& [voice, src] : voices_) {
        alSourceStop(src);
        idle_.push_back(src);
    }
    for (unsigned src : idle_) {
        alSourcei(src, AL_BUFFER, 0);
        alDeleteSources(1, &src);
    }
    for (auto& [clip, id] : buffers_) alDeleteBuffers(1, &id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

std::string OpenAlOutput::deviceName() const {
    const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    return n ? n : "";
}

unsigned OpenAlOutput::bufferFor(const AudioClip& clip) {
    auto it = buffers_.find(clip.instanceId());
    if (it != buffers_.end()) return it->second;
    std::vector<int16_t> pcm(clip.samples().size());
    std::transform(clip.samples().begin(), clip.samples().end(), pcm.begin(), [](float s) {
        return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)),
                 std::max(clip.sampleRate(), 1));
    buffers_[clip.instanceId()] = id;
    return id;
}

void OpenAlOutput::reclaimFinished() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        ALint state = AL_STOPPED;
        alGetSourcei(it->second, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED || state == AL_INITIAL) {
            alSourcei(it->second, AL_BUFFER, 0);
            idle_.push_back(it->second);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(order_, [&](uint64_t v) { return !voices_.count(v); });
}

unsigned OpenAlOutput::takeSource() {
    if (!idle_.empty()) {
        unsigned s = idle_.back();
        idle_.pop_back();
        return s;
    }
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() == AL_NO_ERROR) return s;
    // Out of sources: the oldest voice gives its own up.
    if (order_.empty()) return 0;
    uint64_t oldest = order_.front();
    order_.erase(order_.begin());
    s = voices_[oldest];
    voices_.erase(oldest);
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    return s;
}

uint64_t OpenAlOutput::start(const AudioClip& clip, float gain, bool loop) {
    alcMakeContextCurrent(context_);
    reclaimFinished();
    uint64_t voice = nextVoice_++;
    if (clip.samples().empty()) return voice;  // silence of length 0: nothing to play
    unsigned src = takeSource();
    if (!src) return voice;
    alSourcei(src, AL_BUFFER, ALint(bufferFor(clip)));
    // At the listener unless panned: a pooled source forgets where its last voice was.
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(src, AL_POSITION, 0, 0, 0);
    alSourcef(src, AL_PITCH, 1);
    alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(src, AL_GAIN, std::max(gain, 0.0f));
    alSourcePlay(src);
    voices_[voice] = src;
    order_.push_back(voice);
    return voice;
}

void OpenAlOutput::stop(uint64_t voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alcMakeContextCurrent(context_);
    alSourceStop(it->second);
    alSourcei(it->second, AL_BUFFER, 0);
    idle_.push_back(it->second);
    voices_.erase(it);
    std::erase(order_, voice);
}

void OpenAlOutput::setGain(uint64_t voice, float gain) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alcMakeContextCurrent(context_);
    alSourcef(it->second, AL_GAIN, std::max(gain, 0.0f));
}

void OpenAlOutput::setPan(uint64_t voice, float pan) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alcMakeContextCurrent(context_);
    // On a unit circle round the listener (who faces -z), so the distance keeps the gain: the
    // pan is only a direction, -90 to 90 degrees.
    const float a = std::clamp(pan, -1.0f, 1.0f) * 1.5707964f;
    alSource3f(it->second, AL_POSITION, std::sin(a), 0, -std::cos(a));
}

void OpenAlOutput::setPitch(uint64_t voice, float pitch) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alcMakeContextCurrent(context_);
    alSourcef(it->second, AL_PITCH, std::clamp(pitch, 0.25f, 4.0f));
}

bool OpenAlOutput::isPlaying(uint64_t voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace swish
