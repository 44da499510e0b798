#pragma once
// Teaches the shot to a new player. Until the first goal of a match, once the ball has rested
// a moment, a hand on it presses, swipes up and lets go, with the hold that scores (the speed comes from how long
// the swipe takes, so the quick flick most people try first flies over the board). After a
// miss, a short word says what went wrong, worked out from the ball's flight against the ring:
// too strong, too soft, a little left or right; only for the first few misses of a match. Once
// the player has scored three goals (kept in the settings under "goalsScored"), never again.
// It only draws: the shot itself is the same with or without it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/scene/Component.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Widgets.h"

namespace swish {

class GameMgr;
class Shooter;

class ShotHint final : public Component {
public:
    explicit ShotHint(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<ShotHint>& b);
    void start() override;
    void update() override;

    Ref<CanvasGroup> group;      // fades the whole hand drawing
    Ref<SceneObject> hand;       // its pivot is the fingertip
    Ref<SceneObject> press;      // the disc under the finger while it presses
    std::vector<Ref<SceneObject>> trail;  // dots along the swipe, shown as the finger passes
    Ref<Text> word;              // the word after a miss
    Ref<CanvasGroup> wordGroup;
    Ref<SceneObject> ring;       // the ring's centre
    float ringRadius = 1.046f;
    float holdSeconds = 0.27f;   // the swipe's length in time: a hold that scores from any point
    float releaseHeight = 0.55f; // where the finger lets go, as a share of the screen's height
    int32_t goalsToLearn = 3;
    int32_t missWords = 4;       // words shown per match at most
    float wordSeconds = 1.8f;

    static constexpr const char* kSettingsKey = "goalsScored";

    enum class Miss { None, Long, Short, Left, Right };
    static const char* wordFor(Miss m);
    // The miss a flight shows, from the ball's position and velocity relative to the ring's
    // centre in the shooter's frame (forward: from the shooter to the ring, right: its right).
    struct Flight {
        bool rose = false;        // it has been above the ring's height
        bool bounced = false;     // it turned back towards the shooter high above the ring
        Miss verdict = Miss::None;
        bool decided = false;
    };
    static void follow(Flight& f, float forward, float right, float up, float forwardSpeed, float upSpeed,
                       float ringRadius);

    // The hand is in its loop (it may be in the wait before it appears).
    bool handShown() const { return handShown_; }
    int32_t goalsScored() const { return goals_; }
    // The shot the hand shows, in screen pixels: the press (on the ball) and the release.
    Vec2 pressPoint() const;
    Vec2 releasePoint() const;

private:
    void track();
    void placeHand(float t);
    void showWord(Miss m);

    Ref<GameMgr> gm_;
    Ref<Shooter> shooter_;
    Ref<SceneObject> fakeBall_;
    Ref<SceneObject> flying_;
    int32_t lastScore_ = 0;
    int32_t goals_ = 0;
    int32_t goalsThisMatch_ = 0;
    int32_t wordsShown_ = 0;
    bool wasResting_ = false;
    bool handShown_ = false;
    float clock_ = 0;       // real seconds into the hand's loop
    float waitShot_ = -1;   // real seconds since the resting ball left, while no ball is found
    Flight flight_;
    Vec3 forward_{0, 0, 1};
    float verdictAge_ = -1; // real seconds since the flight was judged a miss
    Miss pending_ = Miss::None;
    float wordAge_ = -1;
};

}  // namespace swish
