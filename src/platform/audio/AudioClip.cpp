/*
 * Synthesises a clip's samples on first request; call_once makes concurrent first callers wait for
 * that single run.
 */
#include "platform/audio/AudioClip.h"

#include <cassert>

namespace swish {

const std::vector<float>& AudioClip::samples() const {
    std::call_once(made_, [this] {
        samples_ = synth_();
        assert(samples_.size() == frames_ && "a clip's synthesis made another length than it said");
        ready_ = true;
    });
    return samples_;
}

}  // namespace swish
