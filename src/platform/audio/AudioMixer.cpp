#include "platform/audio/AudioMixer.h"

#include <cassert>
#include <cmath>

#include "platform/runtime/Engine.h"

namespace swish {

AudioMixer::AudioMixer(ObjectTable& t, std::string name, Engine& engine) : Asset(t, std::move(name)), engine_(engine) {}

void AudioMixer::addGroup(std::string name, std::string parent, float db) {
    assert(!hasGroup(name) && "mixer group added twice");
    assert((parent.empty() || hasGroup(parent)) && "mixer groups are added parents first");
    groups_.push_back({std::move(name), std::move(parent), db});
}

void AudioMixer::exposeParameter(std::string param, std::string groupName) {
    assert(hasGroup(groupName) && "parameter exposed for an unknown group");
    for (Param& p : params_)
        if (p.name == param) {
            p.group = std::move(groupName);
            return;
        }
    params_.push_back({std::move(param), std::move(groupName)});
}

bool AudioMixer::hasGroup(std::string_view n) const {
    for (const Group& g : groups_)
        if (g.name == n) return true;
    return false;
}

const AudioMixer::Group* AudioMixer::group(std::string_view n) const {
    for (const Group& g : groups_)
        if (g.name == n) return &g;
    for (const Group& g : groups_)
        if (g.parent.empty()) return &g;
    return nullptr;
}

bool AudioMixer::setFloat(std::string_view param, float db) {
    for (const Param& p : params_) {
        if (p.name != param) continue;
        for (Group& g : groups_) {
            if (g.name != p.group) continue;
            g.db = db;
            Trace& tr = engine_.trace();
            if (tr.enabled()) {
                nlohmann::json v;
                if (std::isnan(db)) v = "nan";
                else if (std::isinf(db)) v = db < 0 ? "-inf" : "inf";
                else v = db;
                tr.emit("mixer", {{"param", p.name}, {"db", v}});
            }
            return true;
        }
        return false;
    }
    return false;
}

bool AudioMixer::getFloat(std::string_view param, float& db) const {
    for (const Param& p : params_)
        if (p.name == param)
            for (const Group& g : groups_)
                if (g.name == p.group) {
                    db = g.db;
                    return true;
                }
    return false;
}

float AudioMixer::groupGain(std::string_view n) const {
    float gain = 1;
    // Parents come first in groups_, so walking up always ends; the bound guards a bad tree.
    size_t hops = 0;
    for (const Group* g = group(n); g && hops <= groups_.size(); ++hops) {
        gain *= dbToGain(g->db) * duckGainOf(*g);
        if (g->parent.empty()) break;
        const Group* up = nullptr;
        for (const Group& c : groups_)
            if (c.name == g->parent) up = &c;
        g = up;
    }
    return gain;
}

void AudioMixer::duck(std::string_view n, float db, float hold, float release) {
    for (Group& g : groups_) {
        if (g.name != n) continue;
        g.duckDb = db < 0 ? db : 0;
        g.duckHold = hold > 0 ? hold : 0;
        g.duckRelease = release > 0 ? release : 0;
        g.duckAt = engine_.time().realtimeAsDouble();
        return;
    }
}

float AudioMixer::duckGain(std::string_view n) const {
    for (const Group& g : groups_)
        if (g.name == n) return duckGainOf(g);
    return 1;
}

float AudioMixer::duckGainOf(const Group& g) const {
    if (g.duckAt < 0 || g.duckDb >= 0) return 1;
    const float t = float(engine_.time().realtimeAsDouble() - g.duckAt) - g.duckHold;
    if (t <= 0) return dbToGain(g.duckDb);
    if (t >= g.duckRelease) return 1;
    return dbToGain(g.duckDb * (1 - t / g.duckRelease));
}

float AudioMixer::dbToGain(float db) {
    if (std::isnan(db) || db == -std::numeric_limits<float>::infinity()) return 0;
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace swish
