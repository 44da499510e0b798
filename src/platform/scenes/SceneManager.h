#pragma once
// Loads scenes by name or build index in place of the running one. A load asked for during a
// frame happens at the end of that frame, after destruction.
#include <string>
#include <vector>

namespace swish {

class Engine;

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Reads assets/scenes/index.json under `assetsDir` (the build list).
    void setAssetsDir(std::string dir);
    const std::string& assetsDir() const { return assetsDir_; }
    const std::vector<std::string>& buildList() const { return buildList_; }

    void load(std::string name);
    void load(int buildIndex);
    int activeBuildIndex() const;
    void processPending();  // engine: end of frame

private:
    Engine& engine_;
    std::string assetsDir_;
    std::vector<std::string> buildList_;
    std::string pending_;
    bool hasPending_ = false;
};

}  // namespace swish
