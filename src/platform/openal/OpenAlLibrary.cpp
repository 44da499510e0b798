// OpenAL, opened when the first audio device is. The functions below stand in for the
// library's own (this program is not linked with it) and forward to them once it is open.
#include <AL/al.h>
#include <AL/alc.h>

#include "platform/desktop/SharedLibrary.h"

namespace swish {
namespace {

SharedLibrary& openAlLibrary() {
    static SharedLibrary lib("libopenal.so.1");
    return lib;
}

}  // namespace
}  // namespace swish

// Resolved on first use; every entry has the header's own signature.
#define SWISH_AL_FORWARD(ret, name, params, args)                                         \
    extern "C" ret AL_APIENTRY name params {                                              \
        static const auto fn = swish::openAlLibrary().required<decltype(&::name)>(#name); \
        return fn args;                                                                   \
    }

SWISH_AL_FORWARD(void, alBufferData, (ALuint b, ALenum f, const ALvoid* d, ALsizei s, ALsizei r), (b, f, d, s, r))
SWISH_AL_FORWARD(void, alDeleteBuffers, (ALsizei n, const ALuint* b), (n, b))
SWISH_AL_FORWARD(void, alDeleteSources, (ALsizei n, const ALuint* s), (n, s))
SWISH_AL_FORWARD(void, alGenBuffers, (ALsizei n, ALuint* b), (n, b))
SWISH_AL_FORWARD(void, alGenSources, (ALsizei n, ALuint* s), (n, s))
SWISH_AL_FORWARD(ALenum, alGetError, (void), ())
SWISH_AL_FORWARD(void, alGetSourcei, (ALuint s, ALenum p, ALint* v), (s, p, v))
SWISH_AL_FORWARD(void, alSource3f, (ALuint s, ALenum p, ALfloat a, ALfloat b, ALfloat c), (s, p, a, b, c))
SWISH_AL_FORWARD(void, alSourcePlay, (ALuint s), (s))
SWISH_AL_FORWARD(void, alSourceStop, (ALuint s), (s))
SWISH_AL_FORWARD(void, alSourcef, (ALuint s, ALenum p, ALfloat v), (s, p, v))
SWISH_AL_FORWARD(void, alSourcei, (ALuint s, ALenum p, ALint v), (s, p, v))
SWISH_AL_FORWARD(ALCboolean, alcCloseDevice, (ALCdevice* d), (d))
SWISH_AL_FORWARD(ALCcontext*, alcCreateContext, (ALCdevice* d, const ALCint* a), (d, a))
SWISH_AL_FORWARD(void, alcDestroyContext, (ALCcontext* c), (c))
SWISH_AL_FORWARD(const ALCchar*, alcGetString, (ALCdevice* d, ALCenum p), (d, p))
SWISH_AL_FORWARD(ALCboolean, alcMakeContextCurrent, (ALCcontext* c), (c))

// The one call that may meet a missing library: no library, no device, which the caller reports.
extern "C" ALCdevice* AL_APIENTRY alcOpenDevice(const ALCchar* name) {
    auto* open = reinterpret_cast<decltype(&::alcOpenDevice)>(swish::openAlLibrary().symbol("alcOpenDevice"));
    return open ? open(name) : nullptr;
}
