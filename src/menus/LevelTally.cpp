/*
 * Fills in the game-over and level-up panels with the results of the level just played. update()
 * watches both panels and calls show() in the frame where one is first seen active, so the texts
 * are set once per appearance. GameMgr keeps running totals, so the score and best at the level's
 * start are remembered here and taken off or compared.
 */
#include "menus/LevelTally.h"

#include "effects/Juice.h"
#include "match/GameMgr.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/settings/SettingsStore.h"

namespace swish {

void LevelTally::reflect(TypeBuilder<LevelTally>& b) {
    b.field("game", &LevelTally::game).required();
    b.field("gameoverPanel", &LevelTally::gameoverPanel).required();
    b.field("gameoverScore", &LevelTally::gameoverScore).required();
    b.field("gameoverTarget", &LevelTally::gameoverTarget).required();
    b.field("gameoverBest", &LevelTally::gameoverBest).required();
    b.field("gameoverTotal", &LevelTally::gameoverTotal);
    b.field("gameoverBestScore", &LevelTally::gameoverBestScore);
    b.field("levelupPanel", &LevelTally::levelupPanel).required();
    b.field("levelupScore", &LevelTally::levelupScore).required();
    b.field("levelupTarget", &LevelTally::levelupTarget).required();
    b.field("levelupBest", &LevelTally::levelupBest).required();
    b.field("levelupTotal", &LevelTally::levelupTotal);
    b.field("levelupBestScore", &LevelTally::levelupBestScore);
    b.field("countSeconds", &LevelTally::countSeconds);
}

void LevelTally::start() {
    levelStartScore_ = 0;
    // Read from the store under the key GameMgr uses, so it doesn't matter which of the two starts
    // first.
    levelStartBest_ = engine().settings().getInt("Best", 0);
}

void LevelTally::update() {
    const bool over = gameoverPanel->activeSelf();
    if (over && !gameoverShown_) show(*gameoverScore, *gameoverTarget, *gameoverBest, gameoverTotal.get(), gameoverBestScore.get());
    gameoverShown_ = over;
    const bool up = levelupPanel->activeSelf();
    if (up && !levelupShown_) show(*levelupScore, *levelupTarget, *levelupBest, levelupTotal.get(), levelupBestScore.get());
    // The level-up panel goes when the next level starts: that level counts from here.
    if (!up && levelupShown_) {
        levelStartScore_ = game->score;
        levelStartBest_ = game->best;
    }
    levelupShown_ = up;
}

void LevelTally::show(Text& score, Text& target, CanvasGroup& newBest, Text* total, Text* bestScore) {
    // Both numbers are made relative to the level's start: with 120 points at the start, a score
    // of 175 and a target of 170 show as 55 scored against 50.
    const int32_t scored = game->score - levelStartScore_;
    const int32_t levelTarget = game->targetscore[static_cast<size_t>(game->currentlevel)] - levelStartScore_;
    target.setText("Level target " + std::to_string(levelTarget));
    if (total) total->setText("Score " + std::to_string(game->score));
    if (bestScore) bestScore->setText("Best " + std::to_string(game->best));
    score.setText("0");
    // The mark shows only if the best rose during this level, not for one set in an earlier level.
    const bool rose = game->best > levelStartBest_;
    newBest.object().setActive(rose);
    Juice* j = Juice::Instance;
    if (!j) {
        // Without the animation helper the final number is written at once.
        score.setText(std::to_string(scored));
        return;
    }
    // Real time: the count runs whatever the time scale does behind the panel.
    j->NumberCounter(&score, 0, scored, countSeconds, Juice::Curves::QuadEaseOut(), false);
    if (rose) j->Blink(&newBest, 4, 0.18f, 0.45f);
}

}  // namespace swish
