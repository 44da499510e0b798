#pragma once
// The effects toolkit: one component that runs registered, cancellable effects over time on
// other objects (rectangles, transforms, images, groups, sprites, materials, sources, labels)
// and runs callbacks later. Any component reaches it through `Juice::Instance`.
//
// Every effect is one run of a common procedure (see EffectSteps.h for the variations):
//   1. instant path (some operations): a duration <= 0 writes the end value at once and queues
//      the callback; nothing is registered;
//   2. registration: the id "<Operation><instance id>" joins the target's registry entry; if
//      the same operation already runs on the target the call does nothing at all;
//   3. a timed sequence on this component whose first step runs inside the call;
//   4. set-up: start time and start values;
//   5. continue test before every step: the target exists, its entry holds the id (or, for
//      RotateRect and Rotate, any id), the progress of the last step is below 1 and the
//      operation's own stop test says go on;
//   6. advance: progress = elapsed / duration (clamped for some), factor = curve at progress,
//      the value interpolated by the factor clamped to 0..1 is written;
//   7. wait for the end of the frame, or for the next physics step;
//   8. finish: some operations write the exact end value; then DeregisterObject with the id
//      and the callback, which queues the callback for the next drain.
// An effect is cancelled by removing its id; it notices at its next step and finishes.
//
// What the game decided where the rules leave room:
// - Drain: the queue is taken before it runs; a callback that queues another (an instant
//   effect, a Blink that ends, a direct append) puts it in the fresh queue, which runs at the
//   next drain. Every queued callback runs exactly once. If a callback throws, the ones after
//   it go back to the front of the queue, in order, and the exception goes on.
// - A missing curve is the Linear preset for every operation that takes one, also those whose
//   curve has no default (Tween, Stretch, RotateRect, ResizeLayoutElement, MoveSlider,
//   FillImage): an effect without a curve then runs evenly instead of writing nothing.
// - A duration of 0 or less (or NaN) on an operation without an instant path counts as already
//   complete: the first step takes progress 1 and writes the end value, the next one finishes
//   and queues the callback. No progress is ever divided by a duration <= 0.
// - aDirection (RotateRect, Rotate) is taken and not used: the rotation amount's signs already
//   say which way to turn.
// - aScaledTime false measures the effect in real time wherever it is offered (the fades,
//   LerpImageColor, LerpSpriteColor, LerpMaterialProptery, Spin, NumberCounter), so an effect
//   can run on a paused screen. Spin and the other physics-step effects still step only when
//   a physics step runs, which a time scale of 0 stops.
// - Typewriter with a duration <= 0 queues its callback, like every other instant path.
// - PulseGroup with a period of 0 or less has no wave: the group keeps the alpha of its start
//   (aLowAlpha rising, aHighAlpha falling) for the pulse's duration.
// - An endless PulseGroup (aTime 0) stops when its group stops existing; nothing else ends it.
// - A missing (absent or destroyed) target makes an effect call do nothing at all.
// - Instance is cleared when the component it names is destroyed, so it never dangles; a new
//   Juice sets it again.
// - NumberCounter's end number is the 32-bit sum with wrap-around, never an overflow.
// - Typewriter counts UTF-16 code units; a cut that would split a surrogate pair leaves the
//   pair out until both halves show.
#include <cstdint>
#include <functional>
#include <optional>
#include "platform/core/SourceLocation.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include <string>
#include <string_view>
#include <vector>

#include "effects/EffectRegistry.h"
#include "effects/curves/Curves.h"
#include "platform/core/Reflect.h"
#include "platform/curves/AnimationCurve.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

class AudioSource;
class CanvasGroup;
class Image;
class LayoutElement;
class Material;
class RectTransform;
class SceneObject;
class Slider;
class SpriteRenderer;
class Text;
struct EffectRules;

class Juice final : public Component {
public:
    using Callback = std::function<void()>;
    using Curve = std::optional<AnimationCurve>;  // nullopt: none given
    using Curves = swish::Curves;
    enum class MaterialPropertyType : int32_t { Color = 0, Float = 1 };

    explicit Juice(SceneObject& o);
    ~Juice() override;
    static void reflect(TypeBuilder<Juice>& b);
    void start() override;
    void update() override;  // drains the callback queue

    // The most recently created Juice.
    static Juice* Instance;
    // The callback queue, drained every frame; missing entries are skipped.
    std::vector<Callback> mCallbacks, mBatch;

    // --- registry ---
    // Registers under the name of the calling function.
    std::string RegisterObject(Ref<EngineObject> aObject,
                               SourceLocation aCaller = SourceLocation::current());
    // The same under a name given explicitly (what every effect operation does with its own).
    std::string RegisterObjectAs(Ref<EngineObject> aObject, std::string_view aOperation);
    bool ObjectRegistered(Ref<EngineObject> aObject, std::string_view aJuiceID);
    bool DeregisterObject(Ref<EngineObject> aObject, std::string_view aJuiceID, Callback aCallback);

    // --- deferred callbacks ---
    void Delay(float aTime, Callback aCallback, Ref<EngineObject> aCaller = {});
    void NextFrame(Callback aCallback, Ref<EngineObject> aCaller = {});

    // --- transform and layout ---
    void Tween(RectTransform* aRect, float aTime, Vec2 aDistance, Curve aCurve = {}, Callback aCallback = {});
    void Stretch(RectTransform* aRect, float aTime, Vec2 aSize, Curve aCurve = {}, Callback aCallback = {});
    void RotateRect(RectTransform* aRect, float aTime, Vec3 aRotationAmount, int32_t aDirection, Curve aCurve = {},
                    Callback aCallback = {});
    void Rotate(SceneObject* aNode, float aTime, Vec3 aRotationAmount, int32_t aDirection, Curve aCurve = {},
                Callback aCallback = {});
    void MoveTo(SceneObject* aNode, float aTime, Vec3 aPos, bool aLocalPos, Curve aCurve = {},
                Callback aCallback = {});
    void ApplyForce(SceneObject* aNode, float aTime, Vec3 aPos, bool aLocalPos, Curve aCurve = {},
                    Callback aCallback = {});
    void Scale(SceneObject* aNode, Vec3 aScale, float aTime, Curve aCurve = {}, Callback aCallback = {});
    void Spin(SceneObject* aNode, float aTime, float aSpeed, Vec3 aAxis, Curve aCurve = {}, bool aScaledTime = true,
              Callback aCallback = {});
    void ResizeLayoutElement(LayoutElement* aElement, float aSize, float aTime, Curve aCurve = {},
                             Callback aCallback = {});

    // --- colour, alpha, fill and volume ---
    void MoveSlider(Slider* aSlider, float aTime, float aTargetValue, Curve aCurve = {}, Callback aCallback = {});
    void LerpImageColor(Image* aImage, float aTime, Color aTarget, bool aScaledTime = true, Curve aCurve = {},
                        Callback aCallback = {});
    void FillImage(Image* aImage, float aTime, float aTargetValue, Curve aCurve = {}, Callback aCallback = {});
    void FadeGroup(CanvasGroup* aGroup, float aTime, float aTarget, bool aScaledTime = true, Callback aCallback = {});
    void PulseGroup(CanvasGroup* aGroup, float aRepeatTime, float aLowAlpha, float aHighAlpha, bool aUp, float aTime);
    void Blink(CanvasGroup* aGroup, int32_t aNumPulses, float aTimeBetweenPulses, float aTimeLitUp,
               Callback aCallback = {});
    void FadeSprite(SpriteRenderer* aSprite, float aTime, float aTarget, bool aScaledTime = true,
                    Callback aCallback = {});
    void LerpSpriteColor(SpriteRenderer* aSprite, float aTime, Color aTarget, bool aScaledTime = true,
                         Curve aCurve = {}, Callback aCallback = {});
    void LerpMaterialProptery(Material* aMaterial, float aTime, MaterialPropertyType aPropertyType,
                              const std::string& aPropertyName, Color aTargetColor, float aTargetFloat,
                              bool aScaledTime = true, Curve aCurve = {}, Callback aCallback = {},
                              bool aAllowMultiple = false);
    void FadeVolume(AudioSource* aSource, float aTime, float aVolume, Curve aCurve = {}, Callback aCallback = {});

    // --- text ---
    void Typewriter(Text* aTextElement, std::string aText, float aTime, bool aReverse, Curve aCurve = {},
                    Callback aCallback = {});
    void NumberCounter(Text* aText, int32_t aStartingNumber, int32_t aModifierNumber, float aTime,
                       Curve aScale = {}, bool aScaledTime = true, Callback aCallback = {});

    // The clocks effects measure by: scaled game time or real time, and their frame times.
    float clockNow(bool scaled) const;
    float frameTime(bool scaled) const;

    const EffectRegistry& registry() const { return mJuiceObjects; }

private:
    struct EffectArgs {  // in a running effect's frame: no padding between the small ones
        AnimationCurve curve;
        Callback callback;
        float time;
        bool scaled = true;
    };
    static EffectArgs args(float time, Curve curve, Callback callback, bool scaled = true);

    std::string registerAs(const EngineObject& target, std::string_view operation);
    // DeregisterObject with the id as its operation (or the whole entry).
    bool deregister(const EngineObject* target, EffectRegistry::Op op, Callback callback);
    // Steps 1 to 3 of the common procedure, then the sequence below.
    template <class Step>
    void play(Step step, EffectArgs a);
    template <class Step>
    Sequence runEffect(Step step, EffectRegistry::Op op, EffectArgs a);

    Sequence CoDelay(float aTime, Callback aCallback, Ref<EngineObject> aCaller);
    Sequence CoNextFrame(Callback aCallback, Ref<EngineObject> aCaller);
    void BlinkGroup(Ref<CanvasGroup> aGroup, int32_t aNumPulses, float aTimeBetweenPulses, float aTimeLitUp,
                    Callback aCallback);

    std::vector<Ref<SceneObject>> mComponents;  // authored, discarded: nothing reads it
    bool debug = false;                          // Delay warns when it drops a callback
    EffectRegistry mJuiceObjects;
};

}  // namespace swish
