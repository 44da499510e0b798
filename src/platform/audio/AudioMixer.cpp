/*
 * Keeps a tree of volume groups in decibels and turns it into linear gains. Groups are added
 * parents first, then parameter names are exposed on them, and setFloat changes a group's level
 * through such a name. groupGain multiplies levels and temporary ducks from a group up to its
 * root, working from the current time, so ducks need no per-frame update.
 */
#include "platform/audio/AudioMixer.h"

#include <cassert>
#include <cmath>

#include "platform/engine/Engine.h"

namespace swish {

AudioMixer::AudioMixer(ObjectTable& t, std::string name, Engine& engine) : Asset(t, std::move(name)), engine_(engine) {}

void AudioMixer::addGroup(std::string name, std::string parent, float db) {
    assert(!hasGroup(name) && "mixer group added twice");
    assert((parent.empty() || hasGroup(parent)) && "mixer groups are added parents first");
    const size_t index = groups_.size();
    groups_.push_back({name, parent.empty() ? kNone : indexOf(parent), db});
    groupIndex_.emplace(std::move(name), index);
    // The first group without a parent becomes the master, which group() falls back on.
    if (parent.empty() && master_ == kNone) master_ = index;
}

void AudioMixer::exposeParameter(std::string param, std::string groupName) {
    assert(hasGroup(groupName) && "parameter exposed for an unknown group");
    params_[std::move(param)] = indexOf(groupName);
}

size_t AudioMixer::indexOf(std::string_view n) const {
    auto it = groupIndex_.find(std::string(n));
    return it == groupIndex_.end() ? kNone : it->second;
}

bool AudioMixer::hasGroup(std::string_view n) const { return indexOf(n) != kNone; }

const AudioMixer::Group* AudioMixer::group(std::string_view n) const {
    size_t i = indexOf(n);
    // An unknown name resolves to the master, so its gain is still governed by the main volume;
    // duck ignores unknown names instead.
    if (i == kNone) i = master_;
    return i == kNone ? nullptr : &groups_[i];
}

bool AudioMixer::setFloat(std::string_view param, float db) {
    auto it = params_.find(std::string(param));
    if (it == params_.end() || it->second == kNone) return false;
    groups_[it->second].db = db;
    Trace& tr = engine_.trace();
    if (tr.enabled()) {
        nlohmann::json v;
        // JSON has no NaN or infinity, so these are traced as strings.
        if (std::isnan(db)) v = "nan";
        else if (std::isinf(db)) v = db < 0 ? "-inf" : "inf";
        else v = db;
        tr.emit("mixer", {{"param", it->first}, {"db", v}});
    }
    return true;
}

bool AudioMixer::getFloat(std::string_view param, float& db) const {
    auto it = params_.find(std::string(param));
    if (it == params_.end() || it->second == kNone) return false;
    db = groups_[it->second].db;
    return true;
}

float AudioMixer::groupGain(std::string_view n) const {
    float gain = 1;
    // Parents come before their children, so walking up always ends.
    for (const Group* g = group(n); g; g = g->parent == kNone ? nullptr : &groups_[g->parent]) gain *= dbToGain(g->db) * duckGainOf(*g);
    return gain;
}

void AudioMixer::duck(std::string_view n, float db, float hold, float release) {
    const size_t i = indexOf(n);
    if (i == kNone) return;
    Group& g = groups_[i];
    // A duck can only lower the level: a positive db becomes 0, which duckGainOf treats as no
    // duck. A new call replaces the one in progress.
    g.duckDb = db < 0 ? db : 0;
    g.duckHold = hold > 0 ? hold : 0;
    g.duckRelease = release > 0 ? release : 0;
    g.duckAt = engine_.time().realtimeAsDouble();
}

float AudioMixer::duckGain(std::string_view n) const {
    const size_t i = indexOf(n);
    return i == kNone ? 1 : duckGainOf(groups_[i]);
}

float AudioMixer::duckGainOf(const Group& g) const {
    if (g.duckAt < 0 || g.duckDb >= 0) return 1;
    // Time since the hold ended; zero or less means the full duck still applies.
    const float t = float(engine_.time().realtimeAsDouble() - g.duckAt) - g.duckHold;
    if (t <= 0) return dbToGain(g.duckDb);
    // Also catches a release of 0, so the division below never sees it.
    if (t >= g.duckRelease) return 1;
    // The fade back is linear in decibels: with -12 dB, hold 0.1 and release 0.4, 0.3 s after the
    // call t is 0.2, giving -6 dB, a gain of about 0.5.
    return dbToGain(g.duckDb * (1 - t / g.duckRelease));
}

float AudioMixer::dbToGain(float db) {
    // NaN is silenced here, as it would otherwise spread through the product in groupGain.
    if (std::isnan(db) || db == -std::numeric_limits<float>::infinity()) return 0;
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace swish
