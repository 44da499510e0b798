/*
 * Runs timed effects on scene objects as coroutines and delivers their callbacks from a queue. An
 * effect call fills a step struct; play() enters its operation in mJuiceObjects and starts
 * runEffect(), which loops over goesOn(), advance() and a wait. The registry entry is the shared
 * state: taking the id out stops a running effect, unless its step is endless. A finished effect
 * pushes its callback to mCallbacks, which update() drains. Delay() and NextFrame() call theirs
 * straight from their own sequences, and Blink is a chain of Delay() calls instead of a step.
 */
#include "effects/Juice.h"

#include <type_traits>
#include <utility>

#include "effects/EffectSteps.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

namespace swish {

Juice* Juice::Instance = nullptr;

namespace {
// The bare name of the function a source location lies in: "void a::B::Tween(int)" -> "Tween".
std::string_view functionName(std::string_view signature) {
    // The parenthesis in this text would pass for the start of the parameter list, so the search
    // steps over it. In "void (anonymous namespace)::Pop(int)" the hit at 5 is skipped by 21
    // characters, and the next one, at 31, ends the head just after "Pop".
    constexpr std::string_view kAnon = "(anonymous namespace)";
    size_t open = 0;
    for (;;) {
        open = signature.find('(', open);
        if (open == std::string_view::npos) return signature;
        if (signature.compare(open, kAnon.size(), kAnon) != 0) break;
        open += kAnon.size();
    }
    std::string_view head = signature.substr(0, open);
    // Cuts after the last scope colon, space, or pointer or reference sign, so return type and
    // class fall away: "int *a::make" gives "make".
    const size_t cut = head.find_last_of(": *&");
    return cut == std::string_view::npos ? head : head.substr(cut + 1);
}

float clockOf(const Time& t, bool scaled) { return scaled ? t.time() : t.realtimeSinceStartup(); }
float frameTimeOf(const Time& t, bool scaled) { return scaled ? t.deltaTime() : t.unscaledDeltaTime(); }
}  // namespace

Juice::Juice(SceneObject& o) : Component(o) { Instance = this; }

Juice::~Juice() {
    // A newer Juice may have taken over Instance by now, and destroying the older one must not
    // clear it.
    if (Instance == this) Instance = nullptr;
}

void Juice::reflect(TypeBuilder<Juice>& b) {
    b.field("mComponents", &Juice::mComponents);
    b.field("debug", &Juice::debug);
}

void Juice::start() {
    mComponents.clear();
    // Both lists get the room, since update() swaps them and either may be the queue next.
    mCallbacks.reserve(16);
    mBatch.reserve(16);
}

void Juice::update() {
    if (mCallbacks.empty()) return;
    // The two lists trade places and keep their storage: queuing a callback allocates nothing.
    std::vector<Callback>& batch = mBatch;
    // Drops the moved-from callbacks of the last drain before the swap, so that mCallbacks comes
    // out of it empty.
    batch.clear();
    batch.swap(mCallbacks);
    size_t next = 0;
    // A throwing callback must not lose the ones after it.
    struct Requeue {
        std::vector<Callback>& batch;
        // A reference, so that the destructor sees how far the loop has come.
        size_t& next;
        std::vector<Callback>& queue;
        // Runs on the normal way out too, where next equals the batch size and nothing is moved
        // back.
        ~Requeue() {
            if (next < batch.size())
                queue.insert(queue.begin(), std::make_move_iterator(batch.begin() + static_cast<ptrdiff_t>(next)),
                             std::make_move_iterator(batch.end()));
        }
    } requeue{batch, next, mCallbacks};
    while (next < batch.size()) {
        // The index moves on before the call, so a callback that throws counts as run. With three
        // queued and the second throwing, next is 2 and only the third goes back, ahead of
        // whatever the first two queued.
        Callback cb = std::move(batch[next++]);
        if (cb) cb();
    }
}

float Juice::clockNow(bool scaled) const { return clockOf(engine().time(), scaled); }

float Juice::frameTime(bool scaled) const { return frameTimeOf(engine().time(), scaled); }

// --- registry --------------------------------------------------------------------------

std::string Juice::registerAs(const EngineObject& target, std::string_view operation) {
    return mJuiceObjects.add(target, operation);
}

std::string Juice::RegisterObject(Ref<EngineObject> aObject, SourceLocation aCaller) {
    EngineObject* o = aObject.get();
    if (!o) return {};  // nothing to key it by
    // Only the bare name counts: overloads, and methods of the same name in different classes,
    // register as the same operation.
    return registerAs(*o, functionName(aCaller.function_name()));
}

std::string Juice::RegisterObjectAs(Ref<EngineObject> aObject, std::string_view aOperation) {
    EngineObject* o = aObject.get();
    return o ? registerAs(*o, aOperation) : std::string();
}

bool Juice::ObjectRegistered(Ref<EngineObject> aObject, std::string_view aJuiceID) {
    EngineObject* o = aObject.get();
    return o && mJuiceObjects.has(*o, aJuiceID);
}

bool Juice::DeregisterObject(Ref<EngineObject> aObject, std::string_view aJuiceID, Callback aCallback) {
    EngineObject* o = aObject.get();
    if (!o) return false;
    mCallbacks.push_back(std::move(aCallback));
    return mJuiceObjects.remove(*o, aJuiceID);
}

bool Juice::deregister(const EngineObject* target, EffectRegistry::Op op, Callback callback) {
    // With the target gone the callback is dropped as well, so an effect whose object is destroyed
    // midway does not report its end.
    if (!target) return false;
    // Queued whatever the removal finds: an effect that was cancelled by taking its id out still
    // delivers its callback. An empty callback may go in too; update() skips it.
    mCallbacks.push_back(std::move(callback));
    return mJuiceObjects.remove(*target, op);
}

// --- deferred callbacks ----------------------------------------------------------------

void Juice::Delay(float aTime, Callback aCallback, Ref<EngineObject> aCaller) {
    startSequence(CoDelay(aTime, std::move(aCallback), std::move(aCaller)));
}

void Juice::NextFrame(Callback aCallback, Ref<EngineObject> aCaller) {
    startSequence(CoNextFrame(std::move(aCallback), std::move(aCaller)));
}

Sequence Juice::CoDelay(float aTime, Callback aCallback, Ref<EngineObject> aCaller) {
    // Noted before the wait, because afterwards a caller that died could not be told from none at
    // all. A reference already dead at this point counts as none, and the callback will run.
    const bool passedCaller = aCaller.alive();
    // Copied now, as the object can no longer be asked for its name once the warning needs it.
    const std::string passedCallerName = passedCaller ? aCaller->name() : std::string();
    co_await WaitSeconds{aTime};
    if (!passedCaller || aCaller.alive()) {
        if (aCallback) aCallback();
    } else if (debug) {
        engine().log().warning("Passed a caller (" + passedCallerName +
                               "), and the caller has since been destroyed. Not invoking callback!");
    }
}

Sequence Juice::CoNextFrame(Callback aCallback, Ref<EngineObject> aCaller) {
    const bool passedCaller = aCaller.alive();
    co_await EndOfFrame{};
    // Same rule as in CoDelay(), but a dropped callback leaves no warning, even with debug on.
    if ((!passedCaller || aCaller.alive()) && aCallback) aCallback();
}

// --- the common effect procedure -------------------------------------------------------

Juice::EffectArgs Juice::args(float time, Curve curve, Callback callback, bool scaled) {
    return {curve ? std::move(*curve) : Curves::Linear(), std::move(callback), time, scaled};
}

template <class Step>
void Juice::play(Step step, EffectArgs a) {
    constexpr EffectRules rules = Step::rules;
    EngineObject* target = step.key();
    if (!target) return;
    if constexpr (rules.instantPath) {
        // Written as a negation so that NaN lands here too: NaN > 0 is false.
        if (!(a.time > 0)) {
            // The registry is not consulted on this path, so the write goes through even while the
            // same operation is running on the target.
            step.writeInstant();
            mCallbacks.push_back(std::move(a.callback));
            return;
        }
    }
    const EffectRegistry::Op op = mJuiceObjects.intern(rules.name);
    // The id is taken here, before any deferred start, so a second call in the same frame is
    // already refused. A refused call loses its callback too, since the arguments go away
    // unqueued.
    if (!mJuiceObjects.add(*target, op)) return;  // the same operation runs on this target already
    if constexpr (rules.startsAtEndOfFrame) {
        // With the target as caller, CoNextFrame() drops the start if the target dies before the
        // frame ends. Without one, runEffect() still starts and setUp() finds the target gone.
        Ref<EngineObject> caller = rules.targetIsCaller ? Ref<EngineObject>(target) : Ref<EngineObject>();
        // The call moves the captures out, hence mutable, and it may run only once. Callback is a
        // std::function, so a step with a deferred start must also be copyable.
        NextFrame([this, step = std::move(step), op, a = std::move(a)]() mutable {
            startSequence(runEffect(std::move(step), op, std::move(a)));
        }, caller);
    } else {
        startSequence(runEffect(std::move(step), op, std::move(a)));
    }
}

namespace {
// How far one effect has come, kept across its steps.
struct Course {
    float startTime;
    // Must start below 1, or goesOn() would end the effect before its first write.
    float progress = 0;
    float elapsed = 0;
    uint32_t segment = 0;  // of the curve, where the last step found its progress
};

// One step of an effect: the progress, then the write. False when it ends here instead, past
// its end, without writing. Apart from the coroutine, so that what a step needs only while it
// runs stays on the stack: the compiler keeps the coroutine's locals in its frame, which every
// step reads whole.
template <class Step>
bool advance(Step& step, Course& c, const Time& clock, float time, bool scaled, const AnimationCurve& curve) {
    constexpr EffectRules rules = Step::rules;
    StepState s{};
    if constexpr (rules.progress == Progress::Clock) {
        // With a start at 10 and a duration of 2, a clock of 10.5 gives 0.25.
        float p = time > 0 ? (clockOf(clock, scaled) - c.startTime) / time : 1.0f;
        if (rules.clamped) p = mathf::clamp01(p);
        c.progress = p;
        // Matters only to unclamped steps, as a clamped p stops at 1. At 2.1 seconds into a
        // duration of 2, p is 1.05 and the effect ends with the previous write standing.
        if (rules.endsPastEnd && p > 1) return false;
        // The search hint is widened for evaluate() and narrowed again afterwards, so that Course,
        // which lives in the coroutine frame, stays small.
        size_t segment = c.segment;
        s = {p, curve.evaluate(p, segment), 0};
        c.segment = static_cast<uint32_t>(segment);
    } else {
        // The step gets the elapsed time from before this frame is added. With a duration of 1 and
        // frames of 0.4 the steps see 0, 0.4 and 0.8, while progress goes to 0.4, 0.8 and 1.2,
        // where goesOn() stops.
        s = {0, 0, c.elapsed};
        c.elapsed += frameTimeOf(clock, scaled);
        c.progress = time > 0 ? c.elapsed / time : 1.0f;
    }
    step.apply(s);
    return true;
}

// The continue test; the target stays valid until the next wait.
template <class Step>
bool goesOn(Step& step, const EffectRegistry& registry, const EffectRegistry::Key& entry, EffectRegistry::Op op,
            const Course& c) {
    if (!step.key()) return false;
    // Comes before the registry and progress tests, so neither taking the id out nor the passing
    // of time ends such a step.
    if (step.endless()) return true;
    const EffectRegistry::Op testOp = Step::rules.continuesOnAnyId ? EffectRegistry::kWholeEntry : op;
    return registry.has(entry, testOp) && c.progress < 1 && step.goOn();
}

// Set-up: false when the target is gone (a deferred start may find it so) or the step declines.
template <class Step>
bool setUp(Step& step, EffectRegistry::Key& entry) {
    const EngineObject* start = step.key();
    // The step's own set-up is called only once the target is known to exist.
    if (!start || !step.setUp()) return false;
    // The handle names one object for good: its entry's key holds as long as it does.
    entry = EffectRegistry::keyOf(*start);
    return true;
}
}  // namespace

template <class Step>
Sequence Juice::runEffect(Step step, EffectRegistry::Op op, EffectArgs a) {
    // The rules stay compile-time: a local copy would take room in every frame.
    using Rules = std::integral_constant<const EffectRules*, &Step::rules>;
    // Read when the sequence begins, so a start deferred to the end of the frame does not lose
    // that wait from its duration.
    Course course{clockOf(engine().time(), a.scaled)};
    EffectRegistry::Key entry{};
    // A failed set-up skips the steps and the end value but still reaches deregister(), which
    // frees the id if the target is there.
    if (setUp(step, entry)) {
        while (goesOn(step, mJuiceObjects, entry, op, course) &&
               advance(step, course, engine().time(), a.time, a.scaled, a.curve)) {
            // The wait follows the write, so the first step is applied without delay.
            if constexpr (Rules::value->physicsStep)
                co_await NextFixedStep::touching({{step.touches(), mJuiceObjects.place(entry)}});
            else
                co_await EndOfFrame::touching({{step.touches(), mJuiceObjects.place(entry)}});
        }
        // A cancelled effect passes here as well, so an operation with this rule jumps to its end
        // value when cancelled. The key is asked again because the target may have died during the
        // last wait.
        if (Rules::value->writesEndAtFinish && step.key()) step.writeEnd();
    }
    // Removing the whole entry takes the ids of other operations on this target with it, and
    // effects that test for theirs then stop too.
    deregister(step.key(), Rules::value->finishesOnWholeEntry ? EffectRegistry::kWholeEntry : op,
               std::move(a.callback));
}

// --- transform and layout --------------------------------------------------------------

void Juice::Tween(RectTransform* aRect, float aTime, Vec2 aDistance, Curve aCurve, Callback aCallback) {
    TweenStep s;
    s.ref = aRect;
    s.distance = aDistance;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::Stretch(RectTransform* aRect, float aTime, Vec2 aSize, Curve aCurve, Callback aCallback) {
    StretchStep s;
    s.ref = aRect;
    s.size = aSize;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::RotateRect(RectTransform* aRect, float aTime, Vec3 aRotationAmount, int32_t /*aDirection*/,
                       Curve aCurve, Callback aCallback) {
    RotateRectStep s;
    s.ref = aRect;
    s.amount = aRotationAmount;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::Rotate(SceneObject* aNode, float aTime, Vec3 aRotationAmount, int32_t /*aDirection*/, Curve aCurve,
                   Callback aCallback) {
    RotateStep s;
    s.ref = aNode;
    s.amount = aRotationAmount;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::MoveTo(SceneObject* aNode, float aTime, Vec3 aPos, bool aLocalPos, Curve aCurve, Callback aCallback) {
    MoveToStep s;
    s.ref = aNode;
    s.pos = aPos;
    s.local = aLocalPos;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::ApplyForce(SceneObject* aNode, float aTime, Vec3 aPos, bool aLocalPos, Curve aCurve,
                       Callback aCallback) {
    ApplyForceStep s;
    s.ref = aNode;
    s.pos = aPos;
    s.local = aLocalPos;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::Scale(SceneObject* aNode, Vec3 aScale, float aTime, Curve aCurve, Callback aCallback) {
    ScaleStep s;
    s.ref = aNode;
    s.amount = aScale;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::Spin(SceneObject* aNode, float aTime, float aSpeed, Vec3 aAxis, Curve aCurve, bool aScaledTime,
                 Callback aCallback) {
    SpinStep s;
    s.ref = aNode;
    s.speed = aSpeed;
    s.axis = aAxis;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback), aScaledTime));
}

// Size comes before time, unlike in MoveSlider(); both are floats, so swapped arguments compile
// unnoticed.
void Juice::ResizeLayoutElement(LayoutElement* aElement, float aSize, float aTime, Curve aCurve,
                                Callback aCallback) {
    ResizeStep s;
    s.ref = aElement;
    s.size = aSize;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

// --- colour, alpha, fill and volume ----------------------------------------------------

void Juice::MoveSlider(Slider* aSlider, float aTime, float aTargetValue, Curve aCurve, Callback aCallback) {
    SliderStep s;
    s.ref = aSlider;
    s.value = aTargetValue;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::LerpImageColor(Image* aImage, float aTime, Color aTarget, bool aScaledTime, Curve aCurve,
                           Callback aCallback) {
    ImageColorStep s;
    s.ref = aImage;
    s.color = aTarget;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback), aScaledTime));
}

void Juice::FillImage(Image* aImage, float aTime, float aTargetValue, Curve aCurve, Callback aCallback) {
    FillStep s;
    s.ref = aImage;
    s.value = aTargetValue;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::FadeGroup(CanvasGroup* aGroup, float aTime, float aTarget, bool aScaledTime, Callback aCallback) {
    GroupFadeStep s;
    s.ref = aGroup;
    s.aTarget = aTarget;
    // The step carries the duration itself, because apply() is handed only the StepState.
    s.time = aTime;
    play(std::move(s), args(aTime, {}, std::move(aCallback), aScaledTime));
}

void Juice::PulseGroup(CanvasGroup* aGroup, float aRepeatTime, float aLowAlpha, float aHighAlpha, bool aUp,
                       float aTime) {
    PulseStep s;
    s.ref = aGroup;
    s.repeat = aRepeatTime;
    s.low = mathf::clamp01(aLowAlpha);
    s.high = mathf::clamp01(aHighAlpha);
    s.up = aUp;
    s.time = aTime > 0 ? aTime : 0;  // negative (and NaN): no end
    // Taken out first: the order in which arguments are evaluated is not fixed, so reading s.time
    // next to std::move(s) could come after the move.
    const float total = s.time;
    play(std::move(s), args(total, {}, {}));
}

void Juice::Blink(CanvasGroup* aGroup, int32_t aNumPulses, float aTimeBetweenPulses, float aTimeLitUp,
                  Callback aCallback) {
    // Registers once for the whole run; the later rounds go through BlinkGroup(), since coming
    // back here would meet their own id.
    if (!aGroup || registerAs(*aGroup, "Blink").empty()) return;
    BlinkGroup(aGroup, aNumPulses, aTimeBetweenPulses, aTimeLitUp, std::move(aCallback));
}

// Lit for aTimeLitUp, dark for aTimeBetweenPulses, once per pulse, on scaled time; no
// continue test: only the group's end stops it.
void Juice::BlinkGroup(Ref<CanvasGroup> aGroup, int32_t aNumPulses, float aTimeBetweenPulses, float aTimeLitUp,
                       Callback aCallback) {
    // For 2 pulses, lit 0.2 and dark 0.3, alpha goes to 0 at about 0.2, 1 at 0.5, 0 at 0.7 and 1
    // at 1.0, and the count reaches 0 here. The first lit spell keeps whatever alpha the group
    // had.
    if (aNumPulses == 0) {
        DeregisterObject(aGroup, {}, {});
        if (aCallback) aCallback();
        return;
    }
    Delay(aTimeLitUp, [=, this] {
        // The lambda holds a handle, not a pointer, and tests it after each wait; if the group has
        // died, the chain ends without the callback.
        if (!aGroup) return;
        aGroup->alpha = 0;
        Delay(aTimeBetweenPulses, [=, this] {
            if (!aGroup) return;
            aGroup->alpha = 1;
            // Away from 0 for a negative count: it blinks on for ever. Wraps rather than
            // overflowing at the far end.
            const int32_t rest = static_cast<int32_t>(static_cast<uint32_t>(aNumPulses) - 1u);
            BlinkGroup(aGroup, rest, aTimeBetweenPulses, aTimeLitUp, aCallback);
        });
    });
}

void Juice::FadeSprite(SpriteRenderer* aSprite, float aTime, float aTarget, bool aScaledTime, Callback aCallback) {
    SpriteFadeStep s;
    s.ref = aSprite;
    s.aTarget = aTarget;
    s.time = aTime;
    play(std::move(s), args(aTime, {}, std::move(aCallback), aScaledTime));
}

void Juice::LerpSpriteColor(SpriteRenderer* aSprite, float aTime, Color aTarget, bool aScaledTime, Curve aCurve,
                            Callback aCallback) {
    SpriteColorStep s;
    s.ref = aSprite;
    s.color = aTarget;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback), aScaledTime));
}

void Juice::LerpMaterialProptery(Material* aMaterial, float aTime, MaterialPropertyType aPropertyType,
                                 const std::string& aPropertyName, Color aTargetColor, float aTargetFloat,
                                 bool aScaledTime, Curve aCurve, Callback aCallback, bool aAllowMultiple) {
    if (aAllowMultiple && ObjectRegistered(aMaterial, {})) return;
    MaterialStep s;
    s.ref = aMaterial;
    s.type = static_cast<int32_t>(aPropertyType);
    s.property = aPropertyName;
    s.color = aTargetColor;
    s.value = aTargetFloat;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback), aScaledTime));
}

void Juice::FadeVolume(AudioSource* aSource, float aTime, float aVolume, Curve aCurve, Callback aCallback) {
    VolumeStep s;
    s.ref = aSource;
    s.volume = aVolume;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

// --- text ------------------------------------------------------------------------------

void Juice::Typewriter(Text* aTextElement, std::string aText, float aTime, bool aReverse, Curve aCurve,
                       Callback aCallback) {
    TypewriterStep s;
    s.ref = aTextElement;
    s.text = Utf16Text(std::move(aText));
    s.reverse = aReverse;
    play(std::move(s), args(aTime, std::move(aCurve), std::move(aCallback)));
}

void Juice::NumberCounter(Text* aText, int32_t aStartingNumber, int32_t aModifierNumber, float aTime, Curve aScale,
                          bool aScaledTime, Callback aCallback) {
    // Returns before anything is registered or queued, so the callback does not run for a zero
    // modifier.
    if (aModifierNumber == 0) return;
    CounterStep s;
    s.ref = aText;
    s.startNumber = aStartingNumber;
    // Added as unsigned, where wrapping is defined: 2147483647 plus 1 gives -2147483648.
    s.endNumber = static_cast<int32_t>(static_cast<uint32_t>(aStartingNumber) + static_cast<uint32_t>(aModifierNumber));
    // The curve goes to the step as given, possibly none, while args() gets none and falls back to
    // Linear.
    s.scale = std::move(aScale);
    play(std::move(s), args(aTime, {}, std::move(aCallback), aScaledTime));
}

}  // namespace swish
