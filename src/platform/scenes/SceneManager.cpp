// TEMPORARY scaffold; the scene-file module replaces this file with the loader.
#include "platform/scenes/SceneManager.h"

namespace swish {
SceneManager::SceneManager(Engine& e) : engine_(e) {}
SceneManager::~SceneManager() = default;
void SceneManager::setAssetsDir(std::string d) { assetsDir_ = std::move(d); }
void SceneManager::load(std::string name) { pending_ = std::move(name); hasPending_ = true; }
void SceneManager::load(int) {}
int SceneManager::activeBuildIndex() const { return -1; }
void SceneManager::processPending() { hasPending_ = false; }
}  // namespace swish
