#pragma once
// The match manager: level, countdown, score, combo and best score; the shooting-point
// rotation; the end of a level (grace wait, game over, bonus shot) and the level progression.
// Lives on the object named "GameManager", where the other components find it.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Widgets.h"

namespace swish {

class AutoMoveAndRotate;
class Shooter;

class GameMgr final : public Component {
public:
    explicit GameMgr(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<GameMgr>& b);

    void start() override;
    void update() override;
    void lateUpdate() override;  // the glide

    // One goal, reported by the goal trigger.
    void addScore();
    float TimeRemaining() const { return _timeRemaining; }
    void setTimeRemaining(float v);
    // One glide step towards points[pointindex], facing the court centre.
    void switchPoint();
    // The bonus ball has left the shooter's hand.
    void LastShotDone();
    void StartNextLevel();
    // Grace wait then game over or bonus shot; nothing calls it, kept for the scene.
    void delaycheckgameover();

    Ref<SceneObject> shooterCam;
    Ref<SceneObject> centerobject;
    Ref<SceneObject> shooter;
    Ref<SceneObject> GoalHolder;
    std::vector<Ref<SceneObject>> points;
    float lerpTime = 5;
    bool iswitching = false;
    int32_t pointindex = 0;
    int32_t oldpointindex = 100;  // 100: no pick yet
    int32_t score = 0;
    int32_t best = 0;

private:
    float _timeRemaining = 0;
    float _timeUpdateElapsedTime = 0;  // scaled seconds since the time label was written

public:
    bool canswitchpoint = false;
    bool islastshot = false;
    Ref<AudioClip> effectScoreofShotSound;
    Ref<AudioClip> gameoverSound;
    Ref<AudioClip> levelupSound;
    Ref<AudioClip> bounsSound;
    Ref<AudioClip> lastshotSound;
    Ref<AudioClip> bigscoreSound;
    Ref<SceneObject> gameoverPanel;
    Ref<SceneObject> levelupPanel;
    Ref<SceneObject> bounsshotPanel;
    Ref<SceneObject> comboPanel;
    Ref<Text> time3dtext;
    Ref<Text> bestscoretext;
    Ref<Text> leveltext;
    Ref<Text> scoretext;
    Ref<Text> targettext;
    Ref<Text> comboLabel;
    Ref<Image> comboProcess;
    std::vector<int32_t> targetscore;
    std::vector<int32_t> targettime;
    bool hidefakeball = false;
    int32_t currentlevel = 0;
    bool istimeout = false;
    int32_t combo = 0;
    bool iscombopanelshowed = false;
    Ref<AutoMoveAndRotate> goalholderscript;
    Ref<AudioSource> myaudio;

private:
    void scoreStep(int32_t points);
    void choosePoint();
    void turnTowardsCentre(float t);
    void endOfLevel();
    void PlaylastBounsShot();
    void Gameover();
    void levelUp();
    void resetTimescale();
    void play(const Ref<AudioClip>& clip);
    void slideIn(SceneObject& panel);
    // The three sliding panels' authored places, taken at match start. A slide-in settles
    // there, wherever an interrupted one (Next pressed while the panel still slides) left the
    // panel. A UI panel keeps its anchored position, which a new screen size does not move.
    struct PanelHome {
        Ref<SceneObject> panel;
        Vec3 position;
        Vec2 anchored;
    };
    std::vector<PanelHome> panelHomes;
    // Set at a level start, where the bonus shot's camera has left the view on its ball: the
    // glide then turns the view to the centre over its steps instead of at once.
    bool settleView_ = false;
    // From the bonus announcement to the bonus shot the glide heads for the bonus point, even
    // when a ball still in flight scores and picks a new point meanwhile.
    bool bonusPreparing_ = false;
    Shooter& shooterScript() const;

    Sequence checkgameover();
    Sequence PrepareGameoverAD();
    Sequence PrepareLastShot();
    Sequence PrepareLevelUP();
};

}  // namespace swish
