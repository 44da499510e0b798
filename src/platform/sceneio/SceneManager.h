#pragma once
// Loads scenes by name or build index in place of the running one. A load asked for during a
// frame happens at the end of that frame, after destruction. A file is checked in full before
// the running scene is touched, so a bad file never leaves a half-built scene: the load is
// refused, failed() turns true and error() says why (the runner stops with exit code 3).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sceneio/SceneLoader.h"

namespace swish {

class Engine;
class Scene;

// Object name -> text of its Text component, for every object of the scene that has one
// (the first object of a name wins). The "scene" and "end" trace events carry it.
nlohmann::json sceneLabels(const Scene& scene);

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Reads assets/scenes/index.json under `assetsDir` (the build list); a missing or bad
    // build list sets failed().
    void setAssetsDir(std::string dir);
    const std::string& assetsDir() const { return assetsDir_; }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int buildIndexOf(std::string_view name) const;  // -1 when not in the build list
    std::string scenePath(std::string_view name) const;

    void load(std::string name);
    void load(int buildIndex);
    int activeBuildIndex() const;
    void processPending();  // engine: end of frame

    // Loads a build-list scene at once (start-up, tests); false when refused (see error()).
    bool loadNow(std::string_view name);
    // Loads scene text at once as scene `name` with build index `index` (tests, tools).
    bool loadText(std::string_view text, const std::string& file, std::string name, int index);

    // `--set` overrides, applied on every load of a scene that holds their object.
    void setOverrides(std::vector<FieldOverride> overrides) {
        overrides_ = std::move(overrides);
        compiled_.clear();  // they are part of what a scene compiles to
    }
    const std::vector<FieldOverride>& overrides() const { return overrides_; }
    // Checks every override against every build-list scene: each must name an object that
    // some scene holds, and be valid there. False sets failed().
    bool checkOverrides();

    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    void clearError() {
        failed_ = false;
        error_.clear();
    }

private:
    bool readScene(std::string_view name, std::string& text, std::string& file);
    bool refuse(std::string message);
    void traceLoaded();

    Engine& engine_;
    std::string assetsDir_;
    std::vector<std::string> buildList_;
    std::unordered_map<std::string, int> buildIndex_;  // name -> place in buildList_
    std::vector<FieldOverride> overrides_;
    struct CompiledScene {
        std::string text;
        std::shared_ptr<const SceneDef> def;
    };
    std::unordered_map<std::string, CompiledScene> compiled_;  // by file
    std::string pending_;
    int pendingIndex_ = -1;
    bool pendingByIndex_ = false;
    bool hasPending_ = false;
    bool failed_ = false;
    std::string error_;
};

}  // namespace swish
