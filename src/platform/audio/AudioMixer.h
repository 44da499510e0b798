#pragma once
// A mixer: a tree of groups, each with a volume in decibels, and parameters exposed by name
// that drive a group's volume. -inf dB is silence. A source routed to a group is heard at the
// product of the gains from that group up to the root.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Asset.h"

namespace swish {

class Engine;

class AudioMixer final : public Asset {
public:
    static constexpr const char* kKind = "mixer";
    AudioMixer(ObjectTable& t, std::string name, Engine& engine);
    const char* kind() const override { return kKind; }

    // Groups are added parents first; "" as parent makes a root.
    void addGroup(std::string name, std::string parent, float db = 0);
    void exposeParameter(std::string param, std::string group);
    bool hasGroup(std::string_view group) const;

    // Sets an exposed parameter (traced as "mixer"); false if no such parameter.
    bool setFloat(std::string_view param, float db);
    bool getFloat(std::string_view param, float& db) const;
    // Linear gain of a group, its ancestors included: 10^(dB/20), 0 for -inf. An empty or
    // unknown name is the first root group (the master).
    float groupGain(std::string_view group) const;

    static float dbToGain(float db);

    // Ducks a group (and so everything under it) by `db` at once, holds it `hold` real seconds,
    // then brings it back over `release` seconds (linear in decibels). Apart from the exposed
    // parameters: a slider keeps its level under the duck. A new duck restarts it.
    void duck(std::string_view group, float db, float hold, float release);
    // The duck's gain on a group right now (1 when none), and that group's own level under it.
    float duckGain(std::string_view group) const;

private:
    static constexpr size_t kNone = SIZE_MAX;
    struct Group {
        std::string name;
        size_t parent = kNone;  // index in groups_; parents come first
        float db = 0;
        float duckDb = 0, duckHold = 0, duckRelease = 0;
        double duckAt = -1;  // real time the duck began; negative: none
    };
    float duckGainOf(const Group& g) const;
    const Group* group(std::string_view n) const;
    size_t indexOf(std::string_view n) const;
    Engine& engine_;
    std::vector<Group> groups_;
    std::unordered_map<std::string, size_t> groupIndex_;
    std::unordered_map<std::string, size_t> params_;  // parameter -> group index
    size_t master_ = kNone;                           // the first root group
};

}  // namespace swish
