#pragma once
// When the game-over or the level-up panel slides in, it shows the level's own score counting
// up to what was scored in the level, the level's own target (the HUD's target is the match's,
// which counts the levels before), the match score and the best score, and "new best"
// blinking when the best score rose during the level. Sits on an object that stays active, since the panels
// start inactive and the level's start has to be noted while they are hidden.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Widgets.h"

namespace swish {

class GameMgr;

class LevelTally final : public Component {
public:
    explicit LevelTally(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<LevelTally>& b);
    void start() override;
    void update() override;

    Ref<GameMgr> game;
    // Each panel's labels: the level's score, its target, and the new-best notice.
    Ref<SceneObject> gameoverPanel;
    Ref<Text> gameoverScore, gameoverTarget;
    Ref<CanvasGroup> gameoverBest;
    Ref<Text> gameoverTotal, gameoverBestScore;  // the match score and the best, optional
    Ref<SceneObject> levelupPanel;
    Ref<Text> levelupScore, levelupTarget;
    Ref<CanvasGroup> levelupBest;
    Ref<Text> levelupTotal, levelupBestScore;
    float countSeconds = 1.2f;

private:
    void show(Text& score, Text& target, CanvasGroup& newBest, Text* total, Text* bestScore);
    bool gameoverShown_ = false, levelupShown_ = false;
    int32_t levelStartScore_ = 0;
    int32_t levelStartBest_ = 0;
};

}  // namespace swish
