/*
 * Runs timed changes of plain values and scene objects, and sequences built from them. Starting a
 * tween takes a record whose index names the same slot in several parallel pools, split by how
 * often the data is read. Settings then reach it through a handle of index and generation. Once
 * per frame frameUpdate moves elapsed time on, begin captures start values when the delay is over,
 * and apply writes the eased value; sequences drive their children through the same advanceTo.
 * Ending a tween marks it Dead and a later sweep over active_ frees it, so callbacks may end
 * tweens in mid-update.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/random.h"

namespace engine {

namespace {
// One sentinel for every index: no record, no owner, no child, end of an entry list.
constexpr uint32_t kNone = UINT32_MAX;
/// Slack when deciding that accumulated time has reached an end, so ten 0.1 s steps end a
/// 1 s tween whichever way the float sum rounds.
constexpr float kEps = 1e-5f;

// kBegun is the dividing line: begin consumes kReadStart, kSpeedBased and kRelative once, so the
// setters for delay, speed and relative do nothing after it.
enum Flags : uint16_t {
    kBegun = 1 << 0,
    kHasObject = 1 << 1,
    kLinked = 1 << 2,
    kReadStart = 1 << 3,
    kSpeedBased = 1 << 4,
    kRelative = 1 << 5,
    kFadeOut = 1 << 6,
    kYoyo = 1 << 7,
    /// Driven by a sequence (owner is set).
    kOwned = 1 << 8,
    /// loops != 1.
    kLooping = 1 << 9,
};
// A record goes Running, Dead, Free. Dead keeps the callables intact, so a setter or callback can
// kill its own tween while it is still executing.
enum class State : uint8_t { Free, Running, Dead };

// The update loop tells a plain value tween with one look at the word made of flags, kind and
// state: begun, running, no object or link, not in a sequence, no loops, kind Float..Color.
constexpr uint32_t kFastMask =
    uint32_t(kBegun | kHasObject | kLinked | kOwned | kLooping) | (0xFCu << 16) | (0xFFu << 24);
// Begun sits in bit 0 and Running in the top byte, so a plain tween masks to 0x01000001. kYoyo is
// left out of the mask on purpose: without loops it changes nothing.
constexpr uint32_t kFastBits = uint32_t(kBegun) | (uint32_t(State::Running) << 24);

// Stateless noise: the same seed, point and axis give the same bits, so a shake can be evaluated
// at any progress without storing its swing points.
uint32_t hashPoint(uint32_t seed, uint32_t point, uint32_t axis) {
    uint32_t x = seed ^ (point * 0x9E3779B9u) ^ (axis * 0x85EBCA6Bu);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
}  // namespace

// --- storage ---------------------------------------------------------------------------------

/// Records live in fixed chunks, so they never move while a setter or callback runs.
template <class T>
class TweenSystem::Pool {
  public:
    // The shift and the mask split an index: 2500 is chunk 2 (2500 >> 10), slot 452 (2500 - 2048).
    static constexpr uint32_t kShift = 10;
    static constexpr uint32_t kChunk = 1u << kShift;
    T& operator[](uint32_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    const T& operator[](uint32_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    /// The first of the kChunk records of chunk c (stays put until the pool goes).
    T* chunk(uint32_t c) { return chunks_[c].get(); }
    // Growing the vector moves only the chunk pointers, so references to records survive. A count
    // of 1025 gives two chunks.
    void ensure(uint32_t count) {
        while (chunks_.size() * kChunk < count) chunks_.push_back(std::make_unique<T[]>(kChunk));
    }

  private:
    std::vector<std::unique_ptr<T[]>> chunks_;
};

/// What the per-frame loop reads for every running value tween, and does not write (the elapsed
/// time is kept apart). The first component of the start and end values lives here (all a
/// float tween needs), the other three in Wide; loops, overshoot and start frame in Link.
struct alignas(16) TweenSystem::Hot {
    // Length of one pass in seconds, or of the whole timeline for a sequence. A speed-based tween
    // has its real length only after begin.
    float duration = 0;
    // 0 when duration is 0, so no division by zero happens; the zero-length cases are decided
    // before it matters.
    float invDuration = 0;
    // flags, kind and state form the word the update loop checks (little-endian order).
    uint16_t flags = 0;
    Kind kind = Kind::Float;
    State state = State::Free;
    Ease ease = kDefaultEase;
    uint8_t spare[3] = {0, 0, 0};
    /// x of the start and end values (for shakes `to` holds the strength).
    float from0 = 0;
    float to0 = 0;
    /// Value tweens: receives each new value (its destroy call is in Wide).
    Setter setter;
};

/// y, z, w of the start and end values, and how to destroy the setter's captures (written
/// with the values when a tween starts).
struct alignas(32) TweenSystem::Wide {
    float from[3] = {0, 0, 0};
    float to[3] = {0, 0, 0};
    Setter::Destroy setterDestroy = nullptr;
};

/// What the slower paths read: the object and link, and the timing fields the plain value
/// path does without.
struct TweenSystem::Link {
    // The object the tween writes to. The slot and generation below are tested before it is used,
    // as the pointer alone cannot tell that the object is gone.
    SceneObject* object = nullptr;
    // Kept only for comparing addresses in killTweensOf and isTweening; liveness goes through
    // linkSlot and linkGeneration.
    const Object* target = nullptr;
    uint32_t objectSlot = 0, objectGeneration = 0;
    uint32_t linkSlot = 0, linkGeneration = 0;
    float overshoot = kDefaultOvershoot;
    uint32_t startFrame = 0;
    /// -1 = forever.
    int16_t loops = 1;
};

struct TweenSystem::Cold {
    // Raised when the record is freed, which makes every older handle to this index fail in
    // live().
    uint32_t generation = 1;
    /// The sequence driving this tween, or kNone.
    uint32_t owner = kNone;
    // Elapsed time starts at minus this value, so a tween is still waiting while its elapsed time
    // is negative.
    float delay = 0;
    /// Units per second of a speed-based tween.
    float speed = 0;
    // Sequences: the timeline as a list of entries, where the last insertion went (for join)
    // and the pass being played.
    uint32_t head = kNone, tail = kNone;
    float lastInsert = 0;
    // The pass whose entries have their done marks set now; advanceSequence catches up from here.
    int32_t loop = 0;
    // Shakes.
    uint32_t seed = 0;
    uint32_t segments = 2;
    float randomness = 0;
    Getter getter;
    Callback onComplete;
};

// One item of a sequence. The list keeps insertion order, not time order: if an entry at 2 s was
// added before one at 1 s and a single step passes both, the 2 s entry runs first.
struct TweenSystem::Entry {
    uint32_t next = kNone;
    /// The tween placed here, or kNone for a callback.
    uint32_t child = kNone;
    float at = 0;
    // Played in the current pass; rewindTimeline clears it for the next one.
    bool done = false;
    Callback fn;
};

// Needs a current world, since it is dereferenced here.
TweenSystem::TweenSystem() : TweenSystem(*World::current()) {}

TweenSystem::TweenSystem(World& world)
    : world_(&world),
      hot_(std::make_unique<Pool<Hot>>()),
      wide_(std::make_unique<Pool<Wide>>()),
      elapsed_(std::make_unique<Pool<float>>()),
      links_(std::make_unique<Pool<Link>>()),
      cold_(std::make_unique<Pool<Cold>>()),
      entries_(std::make_unique<Pool<Entry>>()) {
    static_assert(sizeof(Hot) == 48, "what the update loop reads per tween");
    static_assert(sizeof(Wide) == 32);
    static_assert(offsetof(Hot, kind) == offsetof(Hot, flags) + 2 &&
                  offsetof(Hot, state) == offsetof(Hot, flags) + 3);
    // frameUpdate copies flags, kind and state into one uint32_t. The masks expect flags in the
    // low 16 bits, kind above them and state on top, which holds only in this byte order.
    static_assert(std::endian::native == std::endian::little);
}

// A setter does not know how to destroy its captures; that function sits in Wide, so the two must
// be brought together before the pools go.
TweenSystem::~TweenSystem() {
    for (uint32_t i = 0; i < recordCount_; ++i) (*hot_)[i].setter.reset((*wide_)[i].setterDestroy);
}

TweenSystem* TweenSystem::current() {
    World* w = World::current();
    return w ? of(*w) : nullptr;
}

// Hands out both halves of a setter, which live in different pools. Whoever stores a callable must
// fill in both.
TweenSystem::Setter& TweenSystem::setterAt(uint32_t i, Setter::Destroy*& destroy) {
    destroy = &(*wide_)[i].setterDestroy;
    return (*hot_)[i].setter;
}
TweenSystem::Getter& TweenSystem::getterAt(uint32_t i) {
    return (*cold_)[i].getter;
}

// startObject gives kNone for a null object; that becomes a Tween with a default handle instead of
// an index into the pools.
Tween TweenSystem::tweenAt(uint32_t i) {
    if (i == kNone) return Tween{this, {}};
    return Tween{this, {i, (*cold_)[i].generation}};
}

// Reuses the most recently freed record, else adds one to every pool, so an index is valid in all
// of them. Generation is deliberately not reset. Values in Wide and the link slots stay stale
// until written; cleared flags keep the link slots from being read.
uint32_t TweenSystem::allocRecord(Kind kind, float duration) {
    uint32_t i;
    if (!freeRecords_.empty()) {
        i = freeRecords_.back();
        freeRecords_.pop_back();
    } else {
        i = recordCount_++;
        hot_->ensure(recordCount_);
        wide_->ensure(recordCount_);
        elapsed_->ensure(recordCount_);
        links_->ensure(recordCount_);
        cold_->ensure(recordCount_);
        // Both lists get room for every record here, so returning a record to freeRecords_ later
        // needs no allocation.
        if (active_.capacity() < recordCount_) {
            size_t cap = std::max<size_t>(recordCount_, active_.capacity() * 2);
            active_.reserve(cap);
            freeRecords_.reserve(cap);
        }
    }
    Hot& h = (*hot_)[i];
    // Written so that a negative or NaN duration also becomes 0.
    duration = duration > 0 ? duration : 0;
    (*elapsed_)[i] = 0;
    h.duration = duration;
    h.invDuration = duration > 0 ? 1.0f / duration : 0.0f;
    h.kind = kind;
    // Shakes run linearly by default so that their swings are evenly spaced in time.
    h.ease = (kind == Kind::Sequence || kind == Kind::ShakeRotation || kind == Kind::ShakePosition)
                 ? Ease::Linear
                 : kDefaultEase;
    h.state = State::Running;
    h.flags = 0;
    Cold& c = (*cold_)[i];
    c.owner = kNone;
    c.delay = 0;
    c.speed = 0;
    c.head = c.tail = kNone;
    c.lastInsert = 0;
    c.loop = 0;
    Link& l = (*links_)[i];
    l.object = nullptr;
    l.target = nullptr;
    l.overshoot = kDefaultOvershoot;
    // frameUpdate skips a tween whose start frame is the current one, so its first step comes in
    // the next frame.
    l.startFrame = uint32_t(world_->time().frameCount);
    l.loops = 1;
    active_.push_back(i);
    return i;
}

// Frees a record with everything it owns: a sequence takes its children, nested sequences
// included, and its entries with it. The flags are left alone, so a freed child still reads as
// kOwned.
void TweenSystem::freeRecord(uint32_t i) {
    Cold& c = (*cold_)[i];
    for (uint32_t e = c.head; e != kNone;) {
        Entry& en = (*entries_)[e];
        // Read before the entry is handed back to the free list.
        uint32_t next = en.next;
        if (en.child != kNone) freeRecord(en.child);
        en.fn.reset();
        freeEntries_.push_back(e);
        e = next;
    }
    c.head = c.tail = kNone;
    c.getter.reset();
    c.onComplete.reset();
    (*hot_)[i].setter.reset((*wide_)[i].setterDestroy);
    ++c.generation;
    (*hot_)[i].state = State::Free;
    freeRecords_.push_back(i);
}

uint32_t TweenSystem::allocEntry() {
    uint32_t e;
    if (!freeEntries_.empty()) {
        e = freeEntries_.back();
        freeEntries_.pop_back();
    } else {
        e = entryCount_++;
        entries_->ensure(entryCount_);
        if (freeEntries_.capacity() < entryCount_)
            freeEntries_.reserve(std::max<size_t>(entryCount_, freeEntries_.capacity() * 2));
    }
    Entry& en = (*entries_)[e];
    en.next = kNone;
    en.child = kNone;
    en.at = 0;
    en.done = false;
    return e;
}

bool TweenSystem::live(TweenHandle h) const {
    // The range test must come first, as the pools have no record beyond recordCount_. The state
    // test matters too: a Dead record keeps its generation until it is freed.
    return h.index < recordCount_ && (*cold_)[h.index].generation == h.generation &&
           (*hot_)[h.index].state == State::Running;
}

bool TweenSystem::isActive(TweenHandle handle) const {
    return live(handle);
}

// Both the driven object and the linked one must be alive, each checked only if its flag is set.
// Neither pointer is followed.
bool TweenSystem::linkAlive(uint32_t i) const {
    const uint16_t flags = (*hot_)[i].flags;
    const Link& l = (*links_)[i];
    if ((flags & kHasObject) && !Object::isAlive(l.objectSlot, l.objectGeneration)) return false;
    if ((flags & kLinked) && !Object::isAlive(l.linkSlot, l.linkGeneration)) return false;
    return true;
}

// --- starting --------------------------------------------------------------------------------

uint32_t TweenSystem::startValue(Kind kind, float duration) {
    return allocRecord(kind, duration);
}

Vec4 TweenSystem::fromOf(uint32_t i) const {
    const Wide& w = (*wide_)[i];
    return {(*hot_)[i].from0, w.from[0], w.from[1], w.from[2]};
}
Vec4 TweenSystem::toOf(uint32_t i) const {
    const Wide& w = (*wide_)[i];
    return {(*hot_)[i].to0, w.to[0], w.to[1], w.to[2]};
}
void TweenSystem::storeFrom(uint32_t i, const float* v) {
    (*hot_)[i].from0 = v[0];
    Wide& w = (*wide_)[i];
    w.from[0] = v[1], w.from[1] = v[2], w.from[2] = v[3];
}
void TweenSystem::storeTo(uint32_t i, const float* v) {
    (*hot_)[i].to0 = v[0];
    Wide& w = (*wide_)[i];
    w.to[0] = v[1], w.to[1] = v[2], w.to[2] = v[3];
}

// With readStart the given start is a placeholder: begin replaces it with what the getter returns,
// so a delayed tween starts from the value at the end of its delay.
void TweenSystem::setFromTo(uint32_t i, const float* from, const float* to, bool readStart) {
    storeFrom(i, from);
    storeTo(i, to);
    if (readStart) (*hot_)[i].flags |= kReadStart;
}

uint32_t TweenSystem::startObject(Kind kind, SceneObject* object, Vec3 to, float duration) {
    if (!object) return kNone;
    uint32_t i = allocRecord(kind, duration);
    // The fourth component is 0 here and in the start value that begin reads, so it adds nothing
    // to the distance of a speed-based tween.
    const float t[4] = {to.x, to.y, to.z, 0};
    storeTo(i, t);
    Link& l = (*links_)[i];
    l.object = object;
    l.objectSlot = object->slot();
    l.objectGeneration = object->generation();
    (*hot_)[i].flags |= kHasObject;
    return i;
}

Tween TweenSystem::move(SceneObject* object, Vec3 to, float duration) {
    return tweenAt(startObject(Kind::Position, object, to, duration));
}
Tween TweenSystem::localMove(SceneObject* object, Vec3 to, float duration) {
    return tweenAt(startObject(Kind::LocalPosition, object, to, duration));
}
Tween TweenSystem::rotate(SceneObject* object, Vec3 eulerTo, float duration) {
    return tweenAt(startObject(Kind::Rotation, object, eulerTo, duration));
}
Tween TweenSystem::localRotate(SceneObject* object, Vec3 eulerTo, float duration) {
    return tweenAt(startObject(Kind::LocalRotation, object, eulerTo, duration));
}
Tween TweenSystem::scale(SceneObject* object, Vec3 to, float duration) {
    return tweenAt(startObject(Kind::LocalScale, object, to, duration));
}

// The strength travels in the target slot, since a shake has no end value: it returns to where it
// began.
uint32_t TweenSystem::startShake(Kind kind, SceneObject* object, float duration, Vec3 strength,
                                 int vibrato, float randomness, bool fadeOut) {
    uint32_t i = startObject(kind, object, strength, duration);
    if (i == kNone) return i;
    Cold& c = (*cold_)[i];
    c.seed = uint32_t(Random::range(0, 1 << 30));
    // vibrato counts the swings of the whole shake, however long it lasts.
    const float swings = float(std::max(vibrato, 0));
    // At least 2 swings and at most 100000: vibrato 1 becomes 2, 10 stays 10.
    c.segments = uint32_t(std::clamp(swings, 2.0f, 100000.0f));
    c.randomness = std::clamp(randomness, 0.0f, 180.0f);
    if (fadeOut) (*hot_)[i].flags |= kFadeOut;
    return i;
}

Tween TweenSystem::shakeRotation(SceneObject* object, float duration, Vec3 strength, int vibrato,
                                 float randomness, bool fadeOut) {
    return tweenAt(
        startShake(Kind::ShakeRotation, object, duration, strength, vibrato, randomness, fadeOut));
}
Tween TweenSystem::shakePosition(SceneObject* object, float duration, Vec3 strength, int vibrato,
                                 float randomness, bool fadeOut) {
    return tweenAt(
        startShake(Kind::ShakePosition, object, duration, strength, vibrato, randomness, fadeOut));
}

// Starts with length 0; each insertion, interval or callback extends it as needed.
Sequence TweenSystem::sequence() {
    uint32_t i = allocRecord(Kind::Sequence, 0);
    return Sequence{this, {i, (*cold_)[i].generation}};
}

// --- settings --------------------------------------------------------------------------------

void TweenSystem::setEase(TweenHandle h, Ease ease, float overshoot) {
    if (!live(h)) return;
    Hot& hot = (*hot_)[h.index];
    hot.ease = ease;
    (*links_)[h.index].overshoot = overshoot;
}

// Replaces any earlier delay instead of adding to it.
void TweenSystem::setDelay(TweenHandle h, float seconds) {
    if (!live(h)) return;
    Hot& hot = (*hot_)[h.index];
    if (hot.flags & kBegun) return;
    const float delay = seconds > 0 ? seconds : 0;
    (*cold_)[h.index].delay = delay;
    (*elapsed_)[h.index] = -delay;
}

void TweenSystem::setLoops(TweenHandle h, int loops, LoopType type) {
    if (!live(h)) return;
    Hot& hot = (*hot_)[h.index];
    int16_t& n = (*links_)[h.index].loops;
    // Any negative count means forever and is stored as -1; 0 becomes 1, and 40000 is cut to 32767
    // to fit the field.
    n = int16_t(loops < 0 ? -1 : std::clamp(loops, 1, 32767));
    if (n != 1)
        hot.flags |= kLooping;
    else
        hot.flags &= uint16_t(~kLooping);
    if (type == LoopType::Yoyo)
        hot.flags |= kYoyo;
    else
        hot.flags &= uint16_t(~kYoyo);
}

// Ties the tween's life to target: once target is gone, the next step past the delay ends the
// tween without onComplete. Null removes the tie.
void TweenSystem::setLink(TweenHandle h, const Object* target) {
    if (!live(h)) return;
    Hot& hot = (*hot_)[h.index];
    Link& l = (*links_)[h.index];
    l.target = target;
    if (!target) {
        hot.flags &= uint16_t(~kLinked);
        return;
    }
    l.linkSlot = target->slot();
    l.linkGeneration = target->generation();
    hot.flags |= kLinked;
}

// Reinterprets the duration as units per second. begin later divides the distance by it: 6 units
// at speed 3 take 2 s. Turning it off puts the original number back as seconds.
void TweenSystem::setSpeedBased(TweenHandle h, bool speedBased) {
    if (!live(h)) return;
    Hot& hot = (*hot_)[h.index];
    if ((hot.flags & kBegun) || hot.kind == Kind::Sequence) return;
    if (bool(hot.flags & kSpeedBased) == speedBased) return;
    Cold& c = (*cold_)[h.index];
    if (speedBased) {
        c.speed = hot.duration;
        hot.flags |= kSpeedBased;
    } else {
        hot.duration = c.speed;
        hot.invDuration = c.speed > 0 ? 1.0f / c.speed : 0.0f;
        hot.flags &= uint16_t(~kSpeedBased);
    }
}

// No effect once begun, because begin has already turned the offset into an absolute end value.
void TweenSystem::setRelative(TweenHandle h, bool relative) {
    if (!live(h)) return;
    Hot& hot = (*hot_)[h.index];
    if (hot.flags & kBegun) return;
    if (relative)
        hot.flags |= kRelative;
    else
        hot.flags &= uint16_t(~kRelative);
}

// The pointer goes straight into the record, which stays in place; null means the handle is no
// longer live.
TweenSystem::Callback* TweenSystem::onCompleteSlot(TweenHandle h) {
    return live(h) ? &(*cold_)[h.index].onComplete : nullptr;
}

// --- sequences -------------------------------------------------------------------------------

float TweenSystem::spanOf(uint32_t i) const {
    const Hot& h = (*hot_)[i];
    const int loops = (*links_)[i].loops;
    return (*cold_)[i].delay + h.duration * float(loops > 0 ? loops : 1);
}

// Places a tween in a sequence, which from then on drives and frees it; frameUpdate drops it from
// active_. A tween can have one owner only, so one already placed is ignored.
void TweenSystem::sequenceInsert(TweenHandle seq, float at, TweenHandle tween, bool append,
                                 bool join) {
    if (!live(seq) || !live(tween) || seq.index == tween.index) return;
    Hot& sh = (*hot_)[seq.index];
    Hot& th = (*hot_)[tween.index];
    if (sh.kind != Kind::Sequence || (th.flags & kOwned)) return;
    // A sequence cannot go inside itself, however deep.
    for (uint32_t o = seq.index; o != kNone; o = (*cold_)[o].owner)
        if (o == tween.index) return;
    // A speed-based tween takes its length from where its target is now.
    if ((th.flags & kSpeedBased) && !(th.flags & kBegun)) begin(tween.index);

    Cold& sc = (*cold_)[seq.index];
    // Append 2 s, then 3 s: they start at 0 and 2, length 5. Joining a 4 s tween then starts it at
    // 2 as well and the length becomes 6. A negative position counts as 0.
    const float start = append ? sh.duration : (join ? sc.lastInsert : std::max(at, 0.0f));
    sc.lastInsert = start;
    uint32_t e = allocEntry();
    Entry& en = (*entries_)[e];
    en.child = tween.index;
    en.at = start;
    if (sc.tail == kNone)
        sc.head = e;
    else
        (*entries_)[sc.tail].next = e;
    sc.tail = e;
    (*cold_)[tween.index].owner = seq.index;
    th.flags |= kOwned;
    sh.duration = std::max(sh.duration, start + spanOf(tween.index));
    sh.invDuration = sh.duration > 0 ? 1.0f / sh.duration : 0.0f;
}

void TweenSystem::sequenceInterval(TweenHandle seq, float seconds) {
    if (!live(seq)) return;
    Hot& sh = (*hot_)[seq.index];
    if (sh.kind != Kind::Sequence) return;
    (*cold_)[seq.index].lastInsert = sh.duration;
    sh.duration += std::max(seconds, 0.0f);
    sh.invDuration = sh.duration > 0 ? 1.0f / sh.duration : 0.0f;
}

// Adds an empty callback entry and returns its slot for the caller to fill. A negative time means
// the current end. lastInsert is untouched, so a later join still lines up with the last tween or
// interval.
TweenSystem::Callback* TweenSystem::sequenceCallback(TweenHandle seq, float at) {
    if (!live(seq)) return nullptr;
    Hot& sh = (*hot_)[seq.index];
    if (sh.kind != Kind::Sequence) return nullptr;
    Cold& sc = (*cold_)[seq.index];
    uint32_t e = allocEntry();
    Entry& en = (*entries_)[e];
    en.at = at < 0 ? sh.duration : at;
    if (sc.tail == kNone)
        sc.head = e;
    else
        (*entries_)[sc.tail].next = e;
    sc.tail = e;
    sh.duration = std::max(sh.duration, en.at);
    sh.invDuration = sh.duration > 0 ? 1.0f / sh.duration : 0.0f;
    return &en.fn;
}

// Does not ask for Running, so a finished sequence still reports its length until its record is
// freed; a stale handle gives 0.
float TweenSystem::sequenceDuration(TweenHandle seq) const {
    if (seq.index >= recordCount_ || (*cold_)[seq.index].generation != seq.generation) return 0;
    return (*hot_)[seq.index].duration;
}

// --- stepping --------------------------------------------------------------------------------

void TweenSystem::fire(Callback& fn) {
    if (!fn) return;
    // While busy_ is above 0, killAll only marks tweens. Freeing at once would destroy the
    // callback being run and reorder active_ under the loop walking it.
    ++busy_;
    fn();
    --busy_;
}

// Resolves the tween once, when its delay is over: reads the start, turns the target into an
// absolute value, then derives the length if speed-based. That order matters, as the distance
// needs both final ends. A sequence has no values and only gets the flag.
void TweenSystem::begin(uint32_t i) {
    Hot& h = (*hot_)[i];
    h.flags |= kBegun;
    SceneObject* o = (*links_)[i].object;
    struct Values {
        float from[4];
        float to[4];
    } v;
    {
        const Vec4 f = fromOf(i), t = toOf(i);
        v = {{f.x, f.y, f.z, f.w}, {t.x, t.y, t.z, t.w}};
    }
    auto put = [&v](Vec3 p) { v.from[0] = p.x, v.from[1] = p.y, v.from[2] = p.z, v.from[3] = 0; };
    switch (h.kind) {
        case Kind::Float:
        case Kind::Vec2:
        case Kind::Vec3:
        case Kind::Color:
            if (h.flags & kReadStart) {
                (*cold_)[i].getter(v.from);
                // The getter may have started tweens (new records; this one stays put).
                storeFrom(i, v.from);
            }
            break;
        case Kind::Position:
            put(o->position());
            break;
        case Kind::LocalPosition:
        case Kind::ShakePosition:
            put(o->localPosition());
            break;
        case Kind::Rotation:
            put(o->eulerAngles());
            break;
        case Kind::LocalRotation:
        case Kind::ShakeRotation:
            put(o->localEulerAngles());
            break;
        case Kind::LocalScale:
            put(o->localScale());
            break;
        case Kind::Sequence:
            return;
    }
    // Only the rest pose is stored for a shake; its target slot must keep the strength.
    if (h.kind == Kind::ShakeRotation || h.kind == Kind::ShakePosition) {
        storeFrom(i, v.from);
        return;
    }
    // A relative rotation keeps its full offset, so adding 720 stays 720. An absolute one is
    // rebuilt as the start plus deltaAngle on each axis.
    if (h.flags & kRelative) {
        for (int k = 0; k < 4; ++k) v.to[k] += v.from[k];
    } else if (h.kind == Kind::Rotation || h.kind == Kind::LocalRotation) {
        for (int k = 0; k < 3; ++k) v.to[k] = v.from[k] + deltaAngle(v.from[k], v.to[k]);
    }
    if (h.flags & kSpeedBased) {
        float d2 = 0;
        for (int k = 0; k < 4; ++k) d2 += (v.to[k] - v.from[k]) * (v.to[k] - v.from[k]);
        const float speed = (*cold_)[i].speed;
        h.duration = speed > 0 ? std::sqrt(d2) / speed : 0.0f;
        h.invDuration = h.duration > 0 ? 1.0f / h.duration : 0.0f;
    }
    storeFrom(i, v.from);
    storeTo(i, v.to);
}

inline Vec4 TweenSystem::lerpValues(uint32_t i, float p) const {
    const Hot& h = (*hot_)[i];
    const Wide& w = (*wide_)[i];
    return {h.from0 + (h.to0 - h.from0) * p, w.from[0] + (w.to[0] - w.from[0]) * p,
            w.from[1] + (w.to[1] - w.from[1]) * p, w.from[2] + (w.to[2] - w.from[2]) * p};
}

Vec3 TweenSystem::shakeOffset(uint32_t i, float progress) const {
    const Cold& c = (*cold_)[i];
    const Vec4 s4 = toOf(i);
    const Vec3 strength{s4.x, s4.y, s4.z};
    const bool fade = (*hot_)[i].flags & kFadeOut;
    const int n = int(c.segments);
    // n swing points between a start and an end at rest: n + 1 straight runs.
    auto point = [&](int j) {
        Vec3 p{};
        if (j < 0 || j >= n) return p;
        const float sign = (j & 1) ? -1.0f : 1.0f;
        // With fading and 4 swings the sizes are 1, 0.75, 0.5 and 0.25.
        const float size = fade ? float(n - j) / float(n) : 1.0f;
        for (int a = 0; a < 3; ++a) {
            // Dropping 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives 0 up
            // to just below 1.
            const float r = float(hashPoint(c.seed, uint32_t(j), uint32_t(a)) >> 8) / 16777216.0f;
            // An angle within plus or minus randomness, whose cosine scales the swing: 0 keeps
            // full strength, 90 can shrink a swing to nothing, above 90 can reverse it.
            const float spread = c.randomness * (2.0f * r - 1.0f) * kDegToRad;
            p[a] = sign * std::cos(spread) * strength[a] * size;
        }
        return p;
    };
    const float x = clamp01(progress) * float(n + 1);
    // At progress 1 x is n + 1; the cap keeps k at n, and the last run then ends exactly on the
    // zero point.
    const int k = std::min(int(x), n);
    return lerp(point(k - 1), point(k), x - float(k));
}

// Writes the value at eased progress p. Kinds up to Color go through the setter and have no
// object; this relies on their order in Kind. Rotations blend Euler angles rather than
// quaternions, so turns beyond 360 degrees survive.
inline void TweenSystem::apply(uint32_t i, float p) {
    Hot& h = (*hot_)[i];
    if (h.kind <= Kind::Color) {
        h.setter(lerpValues(i, p));
        return;
    }
    const Vec4 f = fromOf(i), t = toOf(i);
    const Vec3 a{f.x, f.y, f.z};
    const Vec3 b{t.x, t.y, t.z};
    SceneObject* o = (*links_)[i].object;
    switch (h.kind) {
        case Kind::Position:
            o->setPosition(a + (b - a) * p);
            break;
        case Kind::LocalPosition:
            o->setLocalPosition(a + (b - a) * p);
            break;
        case Kind::Rotation:
            o->setRotation(Quat::euler(a + (b - a) * p));
            break;
        case Kind::LocalRotation:
            o->setLocalRotation(Quat::euler(a + (b - a) * p));
            break;
        case Kind::LocalScale:
            o->setLocalScale(a + (b - a) * p);
            break;
        case Kind::ShakeRotation:
            o->setLocalRotation(Quat::euler(a + shakeOffset(i, p)));
            break;
        case Kind::ShakePosition:
            o->setLocalPosition(a + shakeOffset(i, p));
            break;
        default:
            break;
    }
}

void TweenSystem::finish(uint32_t i) {
    Hot& h = (*hot_)[i];
    // A child stays Running, because its sequence may rewind and play it again. A top-level tween
    // is marked first, so its own callback already sees it as inactive.
    if (!(h.flags & kOwned)) h.state = State::Dead;
    fire((*cold_)[i].onComplete);
}

// Sets the elapsed time to e (delay already subtracted) and applies the matching value. Returns
// true once there is nothing more to play, also for a tween that was killed or lost its object, so
// that a sequence can tick it off.
bool TweenSystem::advanceTo(uint32_t i, float e) {
    Hot& h = (*hot_)[i];
    if (h.state != State::Running) return true;
    float& elapsed = (*elapsed_)[i];
    elapsed = e;
    // Still in the delay: neither the object nor the start value has been looked at.
    if (e < 0) return false;
    if ((h.flags & (kHasObject | kLinked)) && !linkAlive(i)) {
        h.state = State::Dead;
        return true;
    }
    if (!(h.flags & kBegun)) begin(i);
    if (h.kind == Kind::Sequence) return advanceSequence(i);

    const Link& l = (*links_)[i];
    const float d = h.duration;
    const bool yoyo = h.flags & kYoyo;
    const int loops = l.loops;
    bool done;
    float t;
    if (loops == 1) {
        done = e >= d - kEps;
        t = done ? 1.0f : e * h.invDuration;
    } else if (d <= 0 || (loops > 0 && e >= d * float(loops) - kEps)) {
        done = true;
        // An even number of yoyo passes ends where it began: 2 loops finish at 0, 3 at 1.
        t = (yoyo && loops > 0 && loops % 2 == 0) ? 0.0f : 1.0f;
    } else {
        done = false;
        if (loops < 0 && e >= 2 * d) {
            // Folding by two passes instead of one keeps odd passes odd, which yoyo depends on,
            // and stops an endless tween's time from growing until float steps get coarse.
            e = std::fmod(e, 2 * d);
            elapsed = e;
        }
        const float passes = e * h.invDuration;
        // With d = 2 and e = 2.5, passes is 1.25: pass 1, t = 0.25, or 0.75 when yoyo runs it
        // backwards.
        const int k = int(passes);
        t = passes - float(k);
        if (yoyo && (k & 1)) t = 1.0f - t;
    }
    // The last step bypasses the ease, so the value lands exactly on an end.
    apply(i, done ? t : evaluateEase(h.ease, t, l.overshoot));
    // The setter may have killed the tween; then onComplete must not run.
    if (done && h.state == State::Running) finish(i);
    return done;
}

bool TweenSystem::advanceSequence(uint32_t i) {
    Hot& h = (*hot_)[i];
    Cold& c = (*cold_)[i];
    float& elapsed = (*elapsed_)[i];
    const float d = h.duration;
    // Too short to divide by: play everything once and finish, whatever the loop count, or an
    // endless sequence would never leave the loop below.
    if (d <= kEps) {
        runTimeline(i, d);
        if (h.state == State::Running) finish(i);
        return true;
    }
    const int loops = (*links_)[i].loops;
    const bool done = loops > 0 && elapsed >= d * float(loops) - kEps;
    const int pass = done ? loops - 1 : int(elapsed / d);
    // Plays skipped passes in full so that no callback is lost. With d = 2, 3 loops and time
    // jumping from 1.5 to 4.5, pass 0 is finished, pass 1 is played whole, and pass 2 runs to 0.5.
    while (c.loop < pass) {
        runTimeline(i, d);
        if (h.state != State::Running) return true;
        rewindTimeline(i);
        ++c.loop;
    }
    runTimeline(i, done ? d : std::clamp(elapsed - float(c.loop) * d, 0.0f, d));
    if (h.state != State::Running) return true;
    // An endless sequence drops its completed passes, which keeps both the time and the counter
    // small.
    if ((*links_)[i].loops < 0 && c.loop > 0) {
        elapsed -= float(c.loop) * d;
        c.loop = 0;
    }
    if (done) finish(i);
    return done;
}

// Brings each due entry to the given time within the pass. The whole list is walked, since it is
// not sorted by time.
void TweenSystem::runTimeline(uint32_t seq, float local) {
    for (uint32_t e = (*cold_)[seq].head; e != kNone; e = (*entries_)[e].next) {
        Entry& en = (*entries_)[e];
        if (en.done || en.at > local + kEps) continue;
        if (en.child == kNone) {
            en.done = true;
            fire(en.fn);
        } else {
            const uint32_t child = en.child;
            const float span = spanOf(child);
            const float into = local - en.at;
            const bool last = into >= span - kEps;
            // A child placed at 1 with delay 0.5 and duration 2 spans 2.5. At local 2 it gets 1 -
            // 0.5 = 0.5; at local 4 it is past its span and gets 2.5 - 0.5 = 2, exactly its end,
            // however large the step.
            const bool finished = advanceTo(child, (last ? span : into) - (*cold_)[child].delay);
            if (finished || last) en.done = true;
        }
        // A callback or setter may have killed the sequence; the remaining entries must then stay
        // unplayed.
        if ((*hot_)[seq].state != State::Running) return;
    }
}

// Prepares the next pass, nested sequences included, without writing any values. Children keep
// kBegun, so every pass replays from the start values captured the first time.
void TweenSystem::rewindTimeline(uint32_t seq) {
    for (uint32_t e = (*cold_)[seq].head; e != kNone; e = (*entries_)[e].next) {
        Entry& en = (*entries_)[e];
        en.done = false;
        if (en.child == kNone) continue;
        (*elapsed_)[en.child] = -(*cold_)[en.child].delay;
        if ((*hot_)[en.child].kind == Kind::Sequence) {
            (*cold_)[en.child].loop = 0;
            rewindTimeline(en.child);
        }
    }
}

// Jumps to the end: a remaining delay is skipped and a sequence plays what is left of its current
// pass. If the object is gone, the tween just ends with no callback.
void TweenSystem::completeRecord(uint32_t i) {
    Hot& h = (*hot_)[i];
    if (h.state != State::Running) return;
    if ((h.flags & (kHasObject | kLinked)) && !linkAlive(i)) {
        h.state = State::Dead;
        return;
    }
    if ((*elapsed_)[i] < 0) (*elapsed_)[i] = 0;
    if (!(h.flags & kBegun)) begin(i);
    if (h.kind == Kind::Sequence) {
        runTimeline(i, h.duration);
        if (h.state != State::Running) return;
    } else {
        const int loops = (*links_)[i].loops;
        const bool back = (h.flags & kYoyo) && loops > 0 && loops % 2 == 0;
        apply(i, back ? 0.0f : 1.0f);
    }
    // Marked before the callback, so a kill from inside it finds no live tween and cannot complete
    // it twice.
    h.state = State::Dead;
    fire((*cold_)[i].onComplete);
}

void TweenSystem::stepValue(uint32_t i, float t) {
    Hot& h = (*hot_)[i];
    const float p = ease_detail::curve(h.ease, t, (*links_)[i].overshoot);
    if (h.kind == Kind::Float)
        h.setter(Vec4{h.from0 + (h.to0 - h.from0) * p, 0, 0, 0});
    else
        h.setter(lerpValues(i, p));
}

// Steps every top-level tween and compacts active_ in the same walk. Since w never passes k, an
// entry is written only where it has already been read. Setters may append to active_ and make it
// reallocate, hence the access by index and the length fixed up front.
void TweenSystem::frameUpdate() {
    const float dt = world_->time().deltaTime;
    // Also true for NaN. Killed tweens are still freed while paused.
    if (!(dt > 0)) {  // time stands still
        releaseDead();
        return;
    }
    ++busy_;
    const uint32_t frame = uint32_t(world_->time().frameCount);
    Pool<Hot>& hot = *hot_;
    constexpr uint32_t kKeepMask = uint32_t(kOwned) | (0xFFu << 24);
    constexpr uint32_t kKeepBits = uint32_t(State::Running) << 24;
    Pool<float>& elapsedPool = *elapsed_;
    constexpr uint32_t kShift = Pool<Hot>::kShift, kMask = Pool<Hot>::kChunk - 1;
    // Chunks never move, so their addresses hold across setter calls; tweens started in start
    // order mostly sit one after another in the same chunk.
    uint32_t chunk = UINT32_MAX;
    Hot* hotChunk = nullptr;
    float* elapsedChunk = nullptr;
    const size_t n = active_.size();
    size_t w = 0;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = active_[k];
        if ((i >> kShift) != chunk) {
            chunk = i >> kShift;
            hotChunk = hot.chunk(chunk);
            elapsedChunk = elapsedPool.chunk(chunk);
        }
        Hot& h = hotChunk[i & kMask];
        // Records of tweens started one after another follow each other; a prefetch never
        // faults, so no need to check that the guess lands inside the chunk.
        __builtin_prefetch(
            reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&h) + 12 * sizeof(Hot)));
        uint32_t word;
        std::memcpy(&word, &h.flags, sizeof word);
        if ((word & kFastMask) == kFastBits) {
            // A plain value tween that has begun (so it started before this frame).
            float& elapsed = elapsedChunk[i & kMask];
            const float e = elapsed + dt;
            if (e < h.duration - kEps) {
                elapsed = e;
                const float t = e * h.invDuration;
                if (h.kind == Kind::Float && h.ease == kDefaultEase) {
                    const float u = 1.0f - t;
                    // The default ease written out, sparing the common case a call: t = 0.5 gives
                    // 1 - 0.25 = 0.75, so a tween from 0 to 10 stands at 7.5.
                    const float p = 1.0f - u * u;
                    h.setter(Vec4{h.from0 + (h.to0 - h.from0) * p, 0, 0, 0});
                } else {
                    stepValue(i, t);
                }
            } else {
                // The last step takes the general path, which sets the exact end value and fires
                // onComplete.
                advanceTo(i, e);
            }
        } else if (h.state == State::Running && !(h.flags & kOwned) &&
                   (*links_)[i].startFrame != frame) {
            advanceTo(i, elapsedChunk[i & kMask] + dt);
        }
        // Keep it if still running; drop it if a sequence took it; free it if it ended.
        std::memcpy(&word, &h.flags, sizeof word);
        if ((word & kKeepMask) == kKeepBits) {
            if (w != k) active_[w] = i;
            ++w;
        } else if (!(word & kOwned))
            freeRecord(i);
    }
    // Tweens started by callbacks during this update.
    for (size_t k = n; k < active_.size(); ++k) {
        // These are not stepped, only kept or freed, and moved down to close the gap left by
        // dropped entries.
        const uint32_t i = active_[k];
        const Hot& h = hot[i];
        if (h.flags & kOwned) continue;
        if (h.state == State::Running)
            active_[w++] = i;
        else
            freeRecord(i);
    }
    active_.resize(w);
    --busy_;
}

void TweenSystem::releaseDead() {
    size_t w = 0;
    for (size_t k = 0; k < active_.size(); ++k) {
        const uint32_t i = active_[k];
        const Hot& h = (*hot_)[i];
        // A sequence owns and frees this one. If the sequence came earlier in this walk, the child
        // is already free, and its remaining kOwned flag prevents a second release.
        if ((h.flags & kOwned)) continue;
        if (h.state == State::Running)
            active_[w++] = i;
        else
            freeRecord(i);
    }
    active_.resize(w);
}

// --- control ---------------------------------------------------------------------------------

void TweenSystem::kill(TweenHandle handle, bool complete) {
    if (!live(handle)) return;
    if (complete)
        completeRecord(handle.index);
    else
        (*hot_)[handle.index].state = State::Dead;
}

// Matches tweens that drive target or are linked to it and returns how many it ended. Children of
// a sequence are passed over; they end with their sequence.
int TweenSystem::killTweensOf(const Object* target, bool complete) {
    if (!target) return 0;
    int count = 0;
    // Fixed up front, so tweens started by the completion callbacks are left running.
    const size_t n = active_.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = active_[k];
        Hot& h = (*hot_)[i];
        if (h.state != State::Running || (h.flags & kOwned)) continue;
        const Link& l = (*links_)[i];
        const bool match = ((h.flags & kHasObject) && l.object == target) ||
                           ((h.flags & kLinked) && l.target == target);
        if (!match) continue;
        ++count;
        if (complete)
            completeRecord(i);
        else
            h.state = State::Dead;
    }
    return count;
}

bool TweenSystem::isTweening(const Object* target) const {
    if (!target) return false;
    for (uint32_t i : active_) {
        const Hot& h = (*hot_)[i];
        if (h.state != State::Running || (h.flags & kOwned)) continue;
        const Link& l = (*links_)[i];
        if (((h.flags & kHasObject) && l.object == target) ||
            ((h.flags & kLinked) && l.target == target))
            return true;
    }
    return false;
}

void TweenSystem::killAll(bool complete) {
    const size_t n = active_.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = active_[k];
        Hot& h = (*hot_)[i];
        if (h.state != State::Running || (h.flags & kOwned)) continue;
        if (complete)
            completeRecord(i);
        else
            h.state = State::Dead;
    }
    // Outside an update or callback the records can be freed right away; otherwise the running
    // update does it.
    if (busy_ == 0) releaseDead();
}

// A sequence counts as one, whatever it contains; tweens that are Dead but not yet freed are left
// out.
size_t TweenSystem::activeCount() const {
    size_t count = 0;
    for (uint32_t i : active_) {
        const Hot& h = (*hot_)[i];
        count += h.state == State::Running && !(h.flags & kOwned);
    }
    return count;
}

}  // namespace engine
