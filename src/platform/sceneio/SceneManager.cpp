/*
 * Swaps the running scene for another from the build list. setAssetsDir must come first, since it
 * fills the list in which names and indexes are looked up. The load overloads only record a
 * request; processPending later passes it to loadNow, which reads the file through readScene and
 * hands the text to loadText to compile and build. Every failure ends in refuse, which leaves its
 * message in error_ and sets failed_. Compiled definitions are kept in compiled_, so a repeated
 * load skips the checking but not the reading.
 */
#include "platform/sceneio/SceneManager.h"

#include <cctype>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/DataFile.h"
#include "platform/sceneio/JsonText.h"
#include "platform/ui/Widgets.h"

namespace swish {

namespace {
// Scene names map to files under scenes/, so they must not be able to name anything else.
bool plainName(std::string_view n) {
    if (n.empty()) return false;
    // The cast matters: isalnum is undefined for a negative char, which a byte of a non-ASCII
    // letter can be. "level-2" passes, "../level" fails at its first '.'.
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool readFile(const std::string& path, std::string& out, std::string& problem) {
    return readDataFile(path, kMaxSceneFileBytes, out, problem);
}
}  // namespace

nlohmann::json sceneLabels(const Scene& scene) {
    nlohmann::json labels = nlohmann::json::object();
    for (auto& o : scene.objects())
        if (Text* t = o->getComponent<Text>(); t && !labels.contains(o->name())) labels[o->name()] = t->text();
    return labels;
}

SceneManager::SceneManager(Engine& e) : engine_(e) {}
SceneManager::~SceneManager() = default;

bool SceneManager::refuse(std::string message) {
    // A later successful load does not reset the flag; it stays until clearError(). The result is
    // false so that callers can refuse and return in one statement.
    failed_ = true;
    error_ = std::move(message);
    return false;
}

void SceneManager::setAssetsDir(std::string dir) {
    assetsDir_ = std::move(dir);
    buildList_.clear();
    buildIndex_.clear();
    const std::string file = assetsDir_ + "/scenes/index.json";
    std::string text, err;
    if (!readFile(file, text, err)) {
        refuse(file + (err.empty() ? ": cannot read the build list" : ": " + err));
        return;
    }
    ordered_json doc;
    if (!parseJsonText(text, file, doc, err)) {
        refuse(err);
        return;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        refuse(dataError(file, "", "expected {\"scenes\": [names in build order]}"));
        return;
    }
    const ordered_json& list = doc["scenes"];
    // The position in the file is the build index: with ["menu", "level-1"], level-1 gets 1. A bad
    // entry empties both containers, so a broken list is never half usable.
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = "/scenes" + jsonPointerIndex(i);
        if (!list[i].is_string() || !plainName(list[i].get<std::string>())) {
            buildList_.clear();
            buildIndex_.clear();
            refuse(dataError(file, path, "expected a scene name (letters, digits, '_' and '-')"));
            return;
        }
        const std::string name = list[i].get<std::string>();
        if (!buildIndex_.emplace(name, int(i)).second) {
            buildList_.clear();
            buildIndex_.clear();
            refuse(dataError(file, path, "scene '" + name + "' is listed twice"));
            return;
        }
        buildList_.push_back(name);
    }
}

int SceneManager::buildIndexOf(std::string_view name) const {
    auto it = buildIndex_.find(std::string(name));
    return it == buildIndex_.end() ? -1 : it->second;
}

std::string SceneManager::scenePath(std::string_view name) const {
    return assetsDir_ + "/scenes/" + std::string(name) + ".json";
}

void SceneManager::load(std::string name) {
    // A second request before processPending replaces the first; pendingByIndex_ tells whether the
    // name or the index counts.
    pending_ = std::move(name);
    pendingByIndex_ = false;
    hasPending_ = true;
}

void SceneManager::load(int buildIndex) {
    pendingIndex_ = buildIndex;
    pendingByIndex_ = true;
    hasPending_ = true;
}

int SceneManager::activeBuildIndex() const { return engine_.scene().buildIndex(); }

void SceneManager::processPending() {
    if (!hasPending_) return;
    // Cleared before the load, so a refused request is not tried again and one made while the new
    // scene is built survives until the next call.
    hasPending_ = false;
    if (pendingByIndex_) {
        if (pendingIndex_ < 0 || pendingIndex_ >= int(buildList_.size())) {
            refuse("no scene with build index " + std::to_string(pendingIndex_) + " (the build list has " +
                   std::to_string(buildList_.size()) + ")");
            return;
        }
        loadNow(buildList_[size_t(pendingIndex_)]);
    } else {
        // loadNow has copied the name by the time the scene is built, so a load() from there may
        // overwrite pending_.
        loadNow(pending_);
    }
}

bool SceneManager::readScene(std::string_view name, std::string& text, std::string& file) {
    // Looked up before the path is made, so that only names that passed plainName become part of
    // it.
    const int index = buildIndexOf(name);
    if (index < 0)
        return refuse("no scene named '" + std::string(name) + "' in the build list (" + assetsDir_ +
                      "/scenes/index.json)");
    file = scenePath(name);
    std::string problem;
    if (!readFile(file, text, problem)) return refuse(file + (problem.empty() ? ": cannot read the scene file" : ": " + problem));
    return true;
}

bool SceneManager::loadNow(std::string_view name) {
    std::string text, file;
    if (!readScene(name, text, file)) return false;
    return loadText(text, file, std::string(name), buildIndexOf(name));
}

bool SceneManager::loadText(std::string_view text, const std::string& file, std::string name, int index) {
    // A Retry or a return to the menu loads a scene it has loaded before: the same text gives
    // the same definition (it is immutable once built), so it is compiled only once.
    CompiledScene& cached = compiled_[file];
    if (!cached.def || cached.text != text) {
        auto def = std::make_shared<SceneDef>();
        std::string err;
        if (!compileScene(engine_, text, file, overrides_, *def, err)) {
            // Drops the old entry for this file, or the empty one operator[] has just made. The
            // running scene has not been touched yet.
            compiled_.erase(file);
            return refuse(std::move(err));
        }
        cached.text.assign(text);
        cached.def = std::move(def);
    }
    // A reference of its own keeps the definition alive if setOverrides clears compiled_ during
    // the build.
    std::shared_ptr<const SceneDef> def = cached.def;
    // The music plays on when the new scene starts the same loop.
    engine_.audio().holdLoopsForLoad();
    engine_.resetScene();
    engine_.scene().setIdentity(std::move(name), index);
    // The scene is loaded once it is built; what its components do when they are enabled
    // (a sound playing on awake) comes after, so the outer batch closes after the event.
    engine_.beginActivationBatch();
    buildScene(engine_, std::move(def));
    traceLoaded();
    engine_.endActivationBatch();
    // Waits for the batch to close, as sounds that start on enabling do so only then and may still
    // take up a held loop.
    engine_.audio().releaseHeld();
    return true;
}

bool SceneManager::checkOverrides() {
    if (overrides_.empty()) return true;
    std::vector<bool> held(overrides_.size(), false);
    for (const std::string& name : buildList_) {
        std::string text, file, err;
        if (!readScene(name, text, file)) return false;
        SceneDef def;
        std::vector<bool> matched;
        if (!compileScene(engine_, text, file, overrides_, def, err, &matched)) return refuse(std::move(err));
        // Merges the flags over the scenes: {1,0} from one and {0,1} from another give {1,1}, so
        // an override need not match in every scene.
        for (size_t i = 0; i < held.size(); ++i) held[i] = held[i] || matched[i];
    }
    for (size_t i = 0; i < held.size(); ++i)
        if (!held[i])
            return refuse("--set " + overrides_[i].text + ": no scene of the build list holds an object named '" +
                          overrides_[i].object + "'");
    return true;
}

void SceneManager::traceLoaded() {
    Trace& trace = engine_.trace();
    if (!trace.enabled()) return;
    trace.emit("scene", {{"name", engine_.scene().name()},
                         {"index", engine_.scene().buildIndex()},
                         {"labels", sceneLabels(engine_.scene())}});
}

}  // namespace swish
