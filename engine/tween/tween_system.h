// Tweens: values that move from where they are to a target over time, on an ease.
//
//     auto& tweens = *engine::TweenSystem::of(world);
//     tweens.move(boat, dock, 1.5f).setEase(engine::Ease::OutBack).onComplete([this] { moor(); });
//     tweens.to([img] { return img->color(); }, [img](engine::Color c) { img->setColor(c); },
//               engine::Color{1, 1, 1, 0}, 0.3f).setLink(img);
//     tweens.sequence().append(tweens.scale(icon, 1.2f, 0.1f)).append(tweens.scale(icon, 1, 0.1f));
//
// Timing: the system steps in frameUpdate (after frame ticks and routines) in scaled time, so a
// time scale of 0 halts every tween. A tween counts from the first frame update after the frame
// in which it was started: started between frames or anywhere during frame N, it first moves in
// frame N + 1, and a 1 s tween stepped at 0.1 s per frame ends on the tenth frame after that.
// Tweens update in the order they were started. The start value is read when the tween begins
// (after its delay), so tweens placed one after another in a sequence chain from each other.
//
// Targets: a tween of a scene object (move, rotate, scale, shake) ends silently, touching
// nothing and calling nothing, once its object is deleted. Setter tweens can be tied to an
// object the same way with setLink (a component or scene object whose death ends them); a
// setter tween without a link outlives scene loads, so link every one that writes into a
// component. Setters, getters and callbacks may start, kill or complete tweens.
//
// Handles: a Tween / Sequence / TweenHandle is a small value (index + generation); once the
// tween has ended, every call through an old handle does nothing. Tween records, their setters
// and callbacks are pooled: starting a tween allocates nothing once the pools are warm, unless a
// callable captures more than its inline buffer holds (16 bytes for setters, 24 for
// getters, 48 for callbacks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/world.h"
#include "engine/tween/ease.h"
#include "engine/tween/inline_function.h"

namespace engine {

class TweenSystem;

struct TweenHandle {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool operator==(const TweenHandle&) const = default;
};

enum class LoopType : uint8_t {
    /// Each loop starts again from the start value.
    Restart,
    /// Every other loop plays backwards (sequences loop as Restart).
    Yoyo,
};

/// Controls shared by tweens and sequences. Set delay, loops and links right after starting
/// (before the next frame update, and before putting the tween into a sequence).
template <class Self>
class TweenControl {
  public:
    TweenHandle handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }
    TweenSystem* system() const { return system_; }

    /// Running (not yet ended, killed or completed).
    bool isActive() const;
    /// Stops the tween; with complete it first jumps to the end and calls onComplete.
    void kill(bool complete = false);
    void complete();

    Self& setDelay(float seconds);
    /// loops = -1 loops forever; loops of 0 or 1 play once.
    Self& setLoops(int loops, LoopType type = LoopType::Restart);
    /// Ends the tween silently when `target` is deleted.
    Self& setLink(const Object* target);
    /// Called once when the tween reaches its end (or is completed); never when killed.
    template <class F>
    Self& onComplete(F&& fn);

  protected:
    TweenControl() = default;
    TweenControl(TweenSystem* system, TweenHandle handle) : system_(system), handle_(handle) {}
    Self& self() { return static_cast<Self&>(*this); }

    TweenSystem* system_ = nullptr;
    TweenHandle handle_{};
};

class Tween : public TweenControl<Tween> {
  public:
    Tween() = default;
    Tween(TweenSystem* system, TweenHandle handle) : TweenControl(system, handle) {}

    Tween& setEase(Ease ease, float overshoot = kDefaultOvershoot);
    /// The duration given at the start becomes a speed in units (or degrees) per second; the
    /// duration is the distance to go divided by it, measured when the tween begins.
    Tween& setSpeedBased(bool speedBased = true);
    /// The end value is an offset from the start value.
    Tween& setRelative(bool relative = true);
};

/// A timeline of tweens and calls. Tweens put in a sequence are driven by it (their own handles
/// still work for kill / complete); the sequence itself is a tween.
class Sequence : public TweenControl<Sequence> {
  public:
    Sequence() = default;
    Sequence(TweenSystem* system, TweenHandle handle) : TweenControl(system, handle) {}

    /// After everything placed so far.
    Sequence& append(TweenHandle tween);
    /// At the same time as the tween or interval placed last.
    Sequence& join(TweenHandle tween);
    /// At `seconds` from the start of the sequence.
    Sequence& insert(float seconds, TweenHandle tween);
    /// A gap of `seconds` after everything placed so far.
    Sequence& interval(float seconds);
    /// A call after everything placed so far.
    template <class F>
    Sequence& callback(F&& fn);
    template <class F>
    Sequence& insertCallback(float seconds, F&& fn);
    /// Length of one pass through the timeline.
    float duration() const;
};

/// A setter kept in a tween record: the captures (up to 16 bytes inline, else one heap block)
/// and the call sit with what the update loop reads every frame, while how to destroy them is
/// kept by the owner with the rarely used fields and handed in. Not copyable or movable.
class TweenSetter {
  public:
    using Invoke = void (*)(void*, Vec4);
    using Destroy = void (*)(void*);
    static constexpr size_t kCapacity = 16;

    TweenSetter() = default;
    TweenSetter(const TweenSetter&) = delete;
    TweenSetter& operator=(const TweenSetter&) = delete;

    /// Whether a callable of type F is kept in the inline buffer (no allocation).
    template <class F>
    static constexpr bool storesInline() {
        using D = std::decay_t<F>;
        return sizeof(D) <= kCapacity && alignof(D) <= alignof(void*);
    }

    template <class F>
    void assign(F&& fn, Destroy& destroy) {
        using D = std::decay_t<F>;
        reset(destroy);
        if constexpr (storesInline<F>()) {
            ::new (static_cast<void*>(buffer_)) D(std::forward<F>(fn));
            invoke_ = [](void* p, Vec4 v) { (*std::launder(static_cast<D*>(p)))(v); };
            if constexpr (!std::is_trivially_destructible_v<D>)
                destroy = [](void* p) { std::launder(static_cast<D*>(p))->~D(); };
        } else {
            ::new (static_cast<void*>(buffer_)) D*(new D(std::forward<F>(fn)));
            invoke_ = [](void* p, Vec4 v) { (**std::launder(static_cast<D**>(p)))(v); };
            destroy = [](void* p) { delete *std::launder(static_cast<D**>(p)); };
        }
    }
    void reset(Destroy& destroy) {
        if (destroy) destroy(buffer_);
        destroy = nullptr;
        invoke_ = nullptr;
    }
    explicit operator bool() const { return invoke_ != nullptr; }
    void operator()(Vec4 v) { invoke_(buffer_, v); }

  private:
    alignas(void*) unsigned char buffer_[kCapacity];
    Invoke invoke_ = nullptr;
};

class TweenSystem final : public WorldSystem {
  public:
    /// Values travel as a Vec4 (in registers); x..w are the value's components.
    using Setter = TweenSetter;
    using Getter = InlineFunction<void(float*), 24>;
    using Callback = InlineFunction<void(), 48>;

    /// Steps with World::current().
    TweenSystem();
    explicit TweenSystem(World& world);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// The tween system of a world (nullptr when none was added).
    static TweenSystem* of(World& world) { return world.system<TweenSystem>(); }
    /// The tween system of World::current().
    static TweenSystem* current();

    // --- scene objects ---------------------------------------------------------------------
    Tween move(SceneObject* object, Vec3 to, float duration);
    Tween localMove(SceneObject* object, Vec3 to, float duration);
    /// To world Euler angles (degrees), each axis the shortest way round.
    Tween rotate(SceneObject* object, Vec3 eulerTo, float duration);
    Tween localRotate(SceneObject* object, Vec3 eulerTo, float duration);
    Tween scale(SceneObject* object, Vec3 to, float duration);
    Tween scale(SceneObject* object, float to, float duration) {
        return scale(object, Vec3{to, to, to}, duration);
    }
    /// Shakes the local rotation around its start and ends on it. strength: degrees per axis;
    /// vibrato: swings of the whole shake, whatever its duration (at least two); randomness: 0..180
    /// degrees of spread in the swing directions (0 swings straight back and forth); fadeOut: the
    /// swings shrink toward the end. Linear ease unless set.
    Tween shakeRotation(SceneObject* object, float duration, Vec3 strength = {90, 90, 90},
                        int vibrato = 10, float randomness = 90, bool fadeOut = true);
    /// The same for the local position (strength in units per axis).
    Tween shakePosition(SceneObject* object, float duration, Vec3 strength = {1, 1, 1},
                        int vibrato = 10, float randomness = 90, bool fadeOut = true);

    // --- any value through a setter ----------------------------------------------------------
    /// getter: () -> T gives the start value; setter: (T) receives every new value.
    template <class G, class S>
    Tween to(G&& getter, S&& setter, float end, float duration) {
        return toValue<float>(std::forward<G>(getter), std::forward<S>(setter), end, duration);
    }
    template <class G, class S>
    Tween to(G&& getter, S&& setter, Vec2 end, float duration) {
        return toValue<Vec2>(std::forward<G>(getter), std::forward<S>(setter), end, duration);
    }
    template <class G, class S>
    Tween to(G&& getter, S&& setter, Vec3 end, float duration) {
        return toValue<Vec3>(std::forward<G>(getter), std::forward<S>(setter), end, duration);
    }
    template <class G, class S>
    Tween to(G&& getter, S&& setter, Color end, float duration) {
        return toValue<Color>(std::forward<G>(getter), std::forward<S>(setter), end, duration);
    }
    /// From a given start value, with no getter.
    template <class T, class S>
    Tween fromTo(T from, T end, float duration, S&& setter) {
        uint32_t i = startValue(kindOf<T>(), duration);
        float f[4], e[4];
        store(from, f);
        store(end, e);
        setFromTo(i, f, e, false);
        assignSetter(i, wrapSetter<T>(std::forward<S>(setter)));
        return tweenAt(i);
    }

    Sequence sequence();

    // --- control -------------------------------------------------------------------------------
    bool isActive(TweenHandle handle) const;
    void kill(TweenHandle handle, bool complete = false);
    void complete(TweenHandle handle) { kill(handle, true); }
    /// Kills the running tweens and sequences (not those inside sequences) whose object or
    /// link is `target`. Returns how many.
    int killTweensOf(const Object* target, bool complete = false);
    bool isTweening(const Object* target) const;
    void killAll(bool complete = false);
    /// Running tweens and sequences, not counting those inside sequences.
    size_t activeCount() const;

    void frameUpdate() override;

    // --- used by Tween / Sequence ------------------------------------------------------------
    void setEase(TweenHandle h, Ease ease, float overshoot);
    void setDelay(TweenHandle h, float seconds);
    void setLoops(TweenHandle h, int loops, LoopType type);
    void setLink(TweenHandle h, const Object* target);
    void setSpeedBased(TweenHandle h, bool speedBased);
    void setRelative(TweenHandle h, bool relative);
    /// The callback slot of a running tween, or nullptr.
    Callback* onCompleteSlot(TweenHandle h);
    void sequenceInsert(TweenHandle seq, float at, TweenHandle tween, bool append, bool join);
    void sequenceInterval(TweenHandle seq, float seconds);
    /// A new callback entry of a sequence (at the end when at < 0), or nullptr.
    Callback* sequenceCallback(TweenHandle seq, float at);
    float sequenceDuration(TweenHandle seq) const;

    enum class Kind : uint8_t {
        Float,
        Vec2,
        Vec3,
        Color,
        Position,
        LocalPosition,
        Rotation,
        LocalRotation,
        LocalScale,
        ShakeRotation,
        ShakePosition,
        Sequence,
    };

  private:
    struct Hot;
    struct Wide;
    struct Link;
    struct Cold;
    struct Entry;
    template <class T>
    class Pool;

    template <class T>
    static constexpr Kind kindOf() {
        if constexpr (std::is_same_v<T, float>)
            return Kind::Float;
        else if constexpr (std::is_same_v<T, engine::Vec2>)
            return Kind::Vec2;
        else if constexpr (std::is_same_v<T, engine::Vec3>)
            return Kind::Vec3;
        else {
            static_assert(std::is_same_v<T, engine::Color>, "tweens take float, Vec2, Vec3, Color");
            return Kind::Color;
        }
    }
    static void store(float v, float* o) { o[0] = v; }
    static void store(engine::Vec2 v, float* o) { o[0] = v.x, o[1] = v.y; }
    static void store(engine::Vec3 v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
    static void store(engine::Color v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
    template <class T>
    static T load(Vec4 v) {
        if constexpr (std::is_same_v<T, float>)
            return v.x;
        else if constexpr (std::is_same_v<T, engine::Vec2>)
            return {v.x, v.y};
        else if constexpr (std::is_same_v<T, engine::Vec3>)
            return {v.x, v.y, v.z};
        else
            return {v.x, v.y, v.z, v.w};
    }
    template <class T, class S>
    static auto wrapSetter(S&& setter) {
        return [s = std::decay_t<S>(std::forward<S>(setter))](Vec4 v) mutable { s(load<T>(v)); };
    }
    template <class T, class G, class S>
    Tween toValue(G&& getter, S&& setter, T end, float duration) {
        uint32_t i = startValue(kindOf<T>(), duration);
        float e[4] = {0, 0, 0, 0};
        store(end, e);
        setFromTo(i, e, e, true);
        getterAt(i).assign([g = std::decay_t<G>(std::forward<G>(getter))](float* out) mutable {
            store(T(g()), out);
        });
        assignSetter(i, wrapSetter<T>(std::forward<S>(setter)));
        return tweenAt(i);
    }
    template <class F>
    void assignSetter(uint32_t i, F&& fn) {
        Setter::Destroy* destroy;
        Setter& s = setterAt(i, destroy);
        s.assign(std::forward<F>(fn), *destroy);
    }

    uint32_t startValue(Kind kind, float duration);
    uint32_t startObject(Kind kind, SceneObject* object, Vec3 to, float duration);
    uint32_t startShake(Kind kind, SceneObject* object, float duration, Vec3 strength, int vibrato,
                        float randomness, bool fadeOut);
    void setFromTo(uint32_t i, const float* from, const float* to, bool readStart);
    /// The setter of record i and where its destroy call is kept.
    Setter& setterAt(uint32_t i, Setter::Destroy*& destroy);
    Getter& getterAt(uint32_t i);
    Tween tweenAt(uint32_t i);

    uint32_t allocRecord(Kind kind, float duration);
    void freeRecord(uint32_t i);
    uint32_t allocEntry();
    bool live(TweenHandle h) const;
    bool linkAlive(uint32_t i) const;
    void begin(uint32_t i);
    bool advanceTo(uint32_t i, float elapsed);
    /// The update loop's step of a plain value tween at linear progress t (0..1) that is not
    /// a float on the default ease.
    [[gnu::noinline]] void stepValue(uint32_t i, float t);
    void apply(uint32_t i, float progress);
    Vec4 fromOf(uint32_t i) const;
    Vec4 toOf(uint32_t i) const;
    void storeFrom(uint32_t i, const float* v);
    void storeTo(uint32_t i, const float* v);
    Vec4 lerpValues(uint32_t i, float progress) const;
    Vec3 shakeOffset(uint32_t i, float progress) const;
    bool advanceSequence(uint32_t i);
    void runTimeline(uint32_t seq, float local);
    void rewindTimeline(uint32_t seq);
    void completeRecord(uint32_t i);
    void finish(uint32_t i);
    float spanOf(uint32_t i) const;
    void fire(Callback& fn);
    void releaseDead();

    World* world_;
    std::unique_ptr<Pool<Hot>> hot_;
    std::unique_ptr<Pool<Wide>> wide_;
    /// Seconds since each tween began (negative during its delay): the one field the update
    /// loop writes, kept apart so the records it reads stay clean.
    std::unique_ptr<Pool<float>> elapsed_;
    std::unique_ptr<Pool<Link>> links_;
    std::unique_ptr<Pool<Cold>> cold_;
    std::unique_ptr<Pool<Entry>> entries_;
    uint32_t recordCount_ = 0;
    uint32_t entryCount_ = 0;
    std::vector<uint32_t> freeRecords_;
    std::vector<uint32_t> freeEntries_;
    /// Running top-level tweens in start order (may hold ended ones until the next update).
    std::vector<uint32_t> active_;
    /// Inside frameUpdate or a user callback: records are then only marked, never freed.
    int busy_ = 0;
};

// --- inline definitions ------------------------------------------------------------------------

template <class Self>
bool TweenControl<Self>::isActive() const {
    return system_ && system_->isActive(handle_);
}
template <class Self>
void TweenControl<Self>::kill(bool complete) {
    if (system_) system_->kill(handle_, complete);
}
template <class Self>
void TweenControl<Self>::complete() {
    if (system_) system_->kill(handle_, true);
}
template <class Self>
Self& TweenControl<Self>::setDelay(float seconds) {
    if (system_) system_->setDelay(handle_, seconds);
    return self();
}
template <class Self>
Self& TweenControl<Self>::setLoops(int loops, LoopType type) {
    if (system_) system_->setLoops(handle_, loops, type);
    return self();
}
template <class Self>
Self& TweenControl<Self>::setLink(const Object* target) {
    if (system_) system_->setLink(handle_, target);
    return self();
}
template <class Self>
template <class F>
Self& TweenControl<Self>::onComplete(F&& fn) {
    if (system_)
        if (TweenSystem::Callback* slot = system_->onCompleteSlot(handle_))
            slot->assign(std::forward<F>(fn));
    return self();
}

inline Tween& Tween::setEase(Ease ease, float overshoot) {
    if (system_) system_->setEase(handle_, ease, overshoot);
    return *this;
}
inline Tween& Tween::setSpeedBased(bool speedBased) {
    if (system_) system_->setSpeedBased(handle_, speedBased);
    return *this;
}
inline Tween& Tween::setRelative(bool relative) {
    if (system_) system_->setRelative(handle_, relative);
    return *this;
}

inline Sequence& Sequence::append(TweenHandle tween) {
    if (system_) system_->sequenceInsert(handle_, 0, tween, true, false);
    return *this;
}
inline Sequence& Sequence::join(TweenHandle tween) {
    if (system_) system_->sequenceInsert(handle_, 0, tween, false, true);
    return *this;
}
inline Sequence& Sequence::insert(float seconds, TweenHandle tween) {
    if (system_) system_->sequenceInsert(handle_, seconds, tween, false, false);
    return *this;
}
inline Sequence& Sequence::interval(float seconds) {
    if (system_) system_->sequenceInterval(handle_, seconds);
    return *this;
}
template <class F>
Sequence& Sequence::callback(F&& fn) {
    if (system_)
        if (TweenSystem::Callback* slot = system_->sequenceCallback(handle_, -1.0f))
            slot->assign(std::forward<F>(fn));
    return *this;
}
template <class F>
Sequence& Sequence::insertCallback(float seconds, F&& fn) {
    if (system_)
        if (TweenSystem::Callback* slot =
                system_->sequenceCallback(handle_, seconds < 0 ? 0 : seconds))
            slot->assign(std::forward<F>(fn));
    return *this;
}
inline float Sequence::duration() const {
    return system_ ? system_->sequenceDuration(handle_) : 0.0f;
}

}  // namespace engine
