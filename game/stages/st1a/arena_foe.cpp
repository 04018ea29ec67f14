// Stage overlay 0x1A: the floating foe of the main-gate arena, fought before
// the boss comes in: its set-up and frame, its hits and life marks, its
// weighted choice of the next state, its behaviour states and its defeat, the
// ring objects of its ring attacks, and the four limbs that follow its joints
// and that it drops, raises, throws and calls back.
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/objects/pickups.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

// Stage data.
inline constexpr Ps1Address kFoeStates = 0x80132DAC;    // 8 routine words by state
inline constexpr Ps1Address kProbeRows = 0x80132DE4;    // probe record words by +0x493
inline constexpr Ps1Address kFlagWords = 0x80132DF0;    // hit-volume flag words by +0x492
// Each row is read as five u8 weights, the weight at index i belonging to the state at index i of
// kCandidates.
inline constexpr Ps1Address kWeightsOpening = 0x80132EBC, kWeightsHigh = 0x80132EC4, kWeightsLow = 0x80132ECC;
inline constexpr Ps1Address kCandidates = 0x80132EDC;   // five u8 states
inline constexpr Ps1Address kLimbStates = 0x8013917C;   // 4 routine words by limb state
inline constexpr Ps1Address kLimbProbe = 0x8013918C;
inline constexpr Ps1Address kLifeMarks = 0x80139738;    // five i32, the last -1
inline constexpr Ps1Address kBob = kSinTable;           // 64 x i16, a turn
inline constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
inline constexpr Ps1Address kAimPoint = kPlayerRecordAddr + 0x3A8;
// Where the landing's dust shakes the camera.
inline constexpr Ps1Address kLocalShake = kGameLocalsAddr + 0x410;  // 8 bytes: i16 x, y, z

inline constexpr u32 kCandidatesN = 5;
inline constexpr i32 kCentreX = 0, kCentreY = -193, kCentreZ = 1024;

// Foe fields.
inline constexpr u32 kArrivals = 0x0C, kOrders = 0x0E, kSignals = 0x0F;
// kForward changes scale with the state that uses it: the hop attack passes it to the mover as it
// stands, while the drop multiplies it by 16 first.
inline constexpr u32 kForward = 0x4C, kVertical = 0x4E, kSpinAccel = 0x64, kSpinRate = 0x66;
inline constexpr u32 kLife = 0x6E, kMaxLife = 0xB0, kPrevLife = 0xB2;
inline constexpr u32 kClipControl = 0xA7, kClipWanted = 0xAC, kClipPlaying = 0xAD;
// kCounter and kCounter2 are scratch shared by the states: a countdown, a bob phase or a shake
// count, as the running step needs. A step must set its counter before the next step reads it, or
// it inherits the old value.
inline constexpr u32 kBehaviour = 0x440, kDraw = 0x442, kCounter = 0x444, kCounter2 = 0x446;
inline constexpr u32 kVolumeValue = 0x448, kKnockSum = 0x44A, kMoveResult = 0x44C, kVolumeCentre = 0x450;
inline constexpr u32 kHitWord = 0x458, kSight = 0x468, kWork = 0x478, kWorkFx = 0x480, kHover = 0x490;
inline constexpr u32 kFlagRow = 0x492, kProbeRow = 0x493, kDash = 0x494, kLimbWords = 0x498, kRingWords = 0x4A8;
inline constexpr u32 kRepeat = 0x4B0, kBandAges = 0x4B2, kNextMark = 0x4B4, kVoiceTimer = 0x4B8, kVoiceCode = 0x4BA;
inline constexpr u32 kLastState = 0x4BC, kInARow = 0x4BD;
// The limb words in the set-up's order, and each one's joint.
inline constexpr u32 kLimbJoints[4] = {5, 10, 6, 11};
// Joint 6 is entry 2 of kLimbJoints, so its word lies 2 * 4 = 8 bytes in. Reordering the joints
// means changing this offset too.
inline constexpr u32 kBandCentre = kLimbWords + 8;  // the joint-6 limb

// Behaviour flags (+0x440).
inline constexpr u16 kFinished = 0x0001, kVolumeOn = 0x0002, kHitsOn = 0x0004, kKnockOn = 0x0008;
inline constexpr u16 kClipsOn = 0x0020, kOpening = 0x0040, kRing0 = 0x0080, kRing1 = 0x0100;
inline constexpr u16 kBehind = 0x0400, kSaid70 = 0x0800, kSaid50 = 0x1000, kSaid20 = 0x2000;
// Signals (+0x0F) and orders (+0x0E).
inline constexpr u8 kFlashing = 0x02, kJumpUp = 0x04, kDrop = 0x08, kBack = 0x10, kLanded = 0x20;
inline constexpr u8 kDropAndWait = 0x40, kReturn = 0x80;
inline constexpr u8 kSendHigh = 0x01, kSendLow = 0x02, kCallBack = 0x04;

inline constexpr u16 kColourNormal = 0x4210, kColourHit = 0x7FFF;
inline constexpr u32 kHudColour = 0x805058;

// Limb fields.
inline constexpr u32 kLimbJoint = 0x0D, kLimbSpeed = 0x46, kLimbAccel = 0x4E, kLimbMatrix = 0x8C;
inline constexpr u32 kLimbPosCopy = 0xAC, kLimbJointCopy = 0xB2, kLimbColour = 0xB4, kLimbFlags = 0xBC;
inline constexpr u32 kLimbDraw = 0xBE, kLimbCounter = 0xC0, kLimbCountdown = 0xC6, kLimbOwner = 0xF0;
inline constexpr u32 kLimbFall = 0x104;
inline constexpr u16 kLimbFinished = 0x0001, kLimbWhole = 0x0010, kLimbFollow = 0x0040;
inline constexpr u32 kLimbLit = 0x808080, kLimbDark = 0x2E000000, kLimbBrighten = 0x080808;

u8 rb(Ps1Address r, u32 o) { return ps1_r8(r + o); }
void wb(Ps1Address r, u32 o, i32 v) { ps1_w8(r + o, c_u8(v)); }
i32 h(Ps1Address r, u32 o) { return ps1_load<i16>(r + o); }
void wh(Ps1Address r, u32 o, i32 v) { ps1_w16(r + o, c_u16(v)); }
u16 flags(Ps1Address r) { return ps1_r16(r + kBehaviour); }
void flags_on(Ps1Address r, u16 f) { ps1_w16(r + kBehaviour, flags(r) | f); }
void flags_off(Ps1Address r, u16 f) { ps1_w16(r + kBehaviour, static_cast<u16>(flags(r) & ~f)); }
void signal(Ps1Address r, u8 s) { wb(r, kSignals, rb(r, kSignals) | s); }
void order(Ps1Address r, u8 o) { wb(r, kOrders, rb(r, kOrders) | o); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
// Bit 1 of the record's first byte is the visible bit; the limbs copy it from the foe while they
// are wholly attached.
void shown(Ps1Address r, bool on) { wb(r, 0, on ? rb(r, 0) | 2 : rb(r, 0) & ~2); }
i32 yaw(Ps1Address r) { return h(r, 0x56); }
void set_yaw(Ps1Address r, i32 y) { wh(r, 0x56, y); }
bool clip_ended(Ps1Address r) { return c_s8(rb(r, kClipControl)) < 0; }
void clip(Ps1Address r, i32 n) { wb(r, kClipWanted, n); }
i32 counter(Ps1Address r) { return h(r, kCounter); }
void set_counter(Ps1Address r, i32 n) { wh(r, kCounter, n); }
// The counter lowered by 1; true once it has gone below 0.
bool count_down(Ps1Address r) {
  // A counter set to n gives true on call n + 1: from 16, sixteen calls bring it to 0 and the
  // seventeenth to -1. Steps that test for <= 0 themselves run one frame shorter.
  set_counter(r, counter(r) - 1);
  return counter(r) < 0;
}
// The bob phase runs round the 64 entries of the wave table.
void phase_on(Ps1Address r, i32 by) { set_counter(r, (counter(r) + by) & 63); }
void hover(Ps1Address r, i32 v) { wh(r, kHover, v); }
void next_step(Ps1Address r, i32 s) { wb(r, kRecStep, s); }

Ps1Address param_row(Ps1Address r) { return kind_param_row(kKindParamTable40, rb(r, 2), 0); }
u8 param(Ps1Address r, u32 byte) { return ps1_r8(param_row(r) + byte); }
void volume_value(Ps1Address r, u32 byte) { wh(r, kVolumeValue, param(r, byte)); }

// The 16 joint entries start at +0x180, 8 bytes apart, and the colour is the last halfword of
// each, hence +0x186.
void colours(Ps1Address r, i32 c) {
  for (u32 k = 0; k < 16; ++k) wh(r, 0x186 + 8 * k, c);
}
// The fade colours: level n of 31 over the hit flash's grey.
void fade_colours(Ps1Address r, i32 n) { colours(r, 0x8000 | (n & 31) * 0x421); }

i32 bob(i32 k) { return ps1_load<i16>(kBob + 2 * static_cast<u32>(k)); }
void lift(Ps1Address r, i32 forward, i32 v) {
  wh(r, kVertical, v);
  func_8002FEA4(r, forward, v, 0);
}
// The three vertical moves, in sixteenths of a unit.
void float_move(Ps1Address r) {
  const i32 v = c_add(c_sub(c_add(func_80048E6C(r), h(r, kHover)), h(r, 0x16)), c_sra(bob(counter(r)), 8));
  lift(r, 0, v);
}
// Works like float_move but measures from the height of the player's aim point instead of the
// ground, and shifts the wave by 6 instead of 8, which makes the bob four times as strong.
i32 track_v(Ps1Address r) {
  return c_add(c_sub(c_add(ps1_load<i16>(kAimPoint + 2), h(r, kHover)), h(r, 0x16)), c_sra(bob(counter(r)), 6));
}
void track_move(Ps1Address r) { lift(r, 0, track_v(r)); }
// Eases to the hover height as the counter falls from 16 to 0. The table index then runs from 48
// to 32, from the sine's trough back to zero, so the move opposes the gap, starts strong and dies
// out. The counter must stay within 0 to 31 here, or the index leaves the 64 entries.
void settle_move(Ps1Address r) {
  const i32 gap = c_sub(c_sub(h(r, 0x16), h(r, kHover)), func_80048E6C(r));
  lift(r, 0, c_sra(c_mul(bob(32 + counter(r)), gap), 12));
}

// Turns by at most limit toward the player, as seen from the given point, which may be a joint
// instead of the foe's origin. The yaw is stored unwrapped and masked to 4096 steps a turn for the
// test; 16-bit overflow does no harm to the angle, since 65536 is a whole number of turns.
i32 turn_to(Ps1Address r, Ps1Address from, i32 limit) {
  const i32 d = func_80031BEC(from, kPlayerPos, yaw(r) & 0xFFF, limit);
  set_yaw(r, c_add(yaw(r), d));
  return d;
}
// Spin rate and acceleration, signed by the way the player lies.
void spin_start(Ps1Address r, i32 rate, i32 accel) {
  // A limit of half a turn leaves the difference unclipped; its sign alone is used.
  const bool left = func_80031BEC(r + 0x14, kPlayerPos, yaw(r) & 0xFFF, 2048) < 0;
  wh(r, kSpinRate, left ? -rate : rate);
  wh(r, kSpinAccel, left ? -accel : accel);
}
// The yaw takes the current rate before the rate changes, so the first frame turns by exactly the
// starting rate. An accel_sign of -1 slows the spin and, given enough frames, reverses it.
void spin(Ps1Address r, i32 accel_sign) {
  set_yaw(r, c_add(yaw(r), h(r, kSpinRate)));
  wh(r, kSpinRate, c_add(h(r, kSpinRate), accel_sign * h(r, kSpinAccel)));
}

bool voice_idle(Ps1Address r) { return h(r, kVoiceCode) < 0; }
// Holds the voice for 60 frames under a code. The code is what others test: negative means idle,
// and a code of 3 or more also keeps the life-threshold lines from cutting in.
void voice(Ps1Address r, i32 code, i32 id) {
  wh(r, kVoiceTimer, 60);
  wh(r, kVoiceCode, code);
  sound(r, id);
}

// The position is kept twice, as whole units at +0x14 and as 16.16 at +0x1C. Both are written so
// that a later move does not start from a stale copy.
void place(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    wh(r, 0x14 + 2 * a, v[a]);
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  }
}
void set_y(Ps1Address r, i32 y) {
  wh(r, 0x16, y);
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
}
void centre_fx(Ps1Address at) {
  ps1_w32(at, static_cast<u32>(c_sll(kCentreX, 16)));
  ps1_w32(at + 4, static_cast<u32>(c_sll(kCentreY, 16)));
  ps1_w32(at + 8, static_cast<u32>(c_sll(kCentreZ, 16)));
}

// The class-0x60 screen tint: from one colour to the other over 60 frames.
void screen_tint(bool out) {
  const Ps1Address t = func_80031518();
  // With the pool full the tint is simply left out; the callers carry on without it.
  if (t == 0) return;
  auto& o = ps1_rec<ObjectHeader>(t);
  o.flags = 1;
  o.kind = 0x33;
  o.subtype = 0xFD;
  o.sub_step = 60;
  const i16 dark[4] = {0, 16, 16, 0x0500}, light[4] = {200, 200, 200, 0x0700};
  for (u32 i = 0; i < 4; ++i) {
    ps1_store<i16>(t + 0x14 + 2 * i, out ? light[i] : dark[i]);
    ps1_store<i16>(t + 0x2C + 2 * i, out ? dark[i] : light[i]);
  }
}
// A stage dust effect at (x, y, z).
void dust(u8 subtype, i32 x, i32 y, i32 z, u8 b0c, u8 b0d, u8 b0e) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  auto& s = ps1_rec<EffectSlot>(e);
  s.flags = 5;
  s.kind = 0x1D;
  s.subtype = subtype;
  s.spawn[0] = b0c, s.spawn[1] = b0d, s.spawn[2] = b0e;
  s.pos_b[0] = c_s16(x), s.pos_b[1] = c_s16(y), s.pos_b[2] = c_s16(z);
}
// A burst on the ground under a record; false when no effect slot was free.
bool burst_under(Ps1Address r) {
  const Ps1Address e = func_80031618();
  if (e == 0) return false;
  auto& s = ps1_rec<EffectSlot>(e);
  s.flags = 5;
  s.kind = 0x80;
  s.subtype = 6;
  s.spawn[3] = 2;
  s.pos_b[0] = c_s16(h(r, 0x14));
  s.pos_b[1] = c_s16(func_80048E6C(r));
  s.pos_b[2] = c_s16(h(r, 0x18));
  return true;
}
// The mask must be one less than a power of two. The result is centred on zero: 255 gives -128 to
// 127, and 511 gives -256 to 255.
i32 spread(u32 mask) { return static_cast<i32>(static_cast<u32>(psyq_rand()) & mask) - static_cast<i32>(mask + 1) / 2; }

Ps1Address limb(Ps1Address r, u32 i) { return ps1_r32(r + kLimbWords + 4 * i); }
// MENDED: the set-up may find the class-0x60 pool full and leave a limb's
// word 0; the waits count only the limbs that exist, or a foe short of a limb
// would wait for an arrival or a return that never comes.
u32 limbs_of(Ps1Address r, bool low, bool high) {
  u32 n = 0;
  for (u32 i = 0; i < 4; ++i)
    if (limb(r, i) != 0 && (kLimbJoints[i] < 7 ? low : high)) ++n;
  return n;
}
// Consumes the kBack signal, so one answer satisfies one wait. With no limbs at all it is true at
// once.
bool limbs_back(Ps1Address r) {
  if (limbs_of(r, true, true) != 0 && !(rb(r, kSignals) & kBack)) return false;
  wb(r, kSignals, rb(r, kSignals) & ~kBack);
  return true;
}

u16 ring_flag(u32 n) { return n == 0 ? kRing0 : kRing1; }
Ps1Address ring(Ps1Address r, u32 n) { return ps1_r32(r + kRingWords + 4 * n); }
// The ring object n taken, its flag saying whether it exists.
bool take_ring(Ps1Address r, u32 n) {
  const bool taken = Stg_foe_take_kind_30_effect(r, static_cast<i32>(n)) != 0;
  if (taken)
    flags_on(r, ring_flag(n));
  else
    flags_off(r, ring_flag(n));
  return taken;
}
void let_ring_go(Ps1Address r, u32 n) {
  if (flags(r) & ring_flag(n)) wb(ring(r, n), 0x0E, 1);
}
u8 band_age(Ps1Address r, u32 n) { return rb(r, kBandAges + n); }
void set_band_age(Ps1Address r, u32 n, i32 a) { wb(r, kBandAges + n, a); }
// MENDED: the bands circle the joint-6 limb; without it there is nothing to
// circle, and the draw would read through a 0 word.
void band(Ps1Address r, u32 n) {
  if (ps1_r32(r + kBandCentre) != 0) Stg_draw_radial_bands(r, static_cast<i32>(n));
}

// Common start of the two states that bob for one turn of the wave: phase 0, 96 units above the
// ground, clip 0.
void enter_bob(Ps1Address r) {
  flags_on(r, kClipsOn);
  hover(r, -96);
  set_counter(r, 0);
  clip(r, 0);
  wb(r, kFlagRow, 0);
  volume_value(r, 10);
}

void enter_state(Ps1Address r, i32 s) {
  wb(r, kRecState, s);
  // The halfword write clears the step and the byte after it, so the new state begins at its step
  // 0.
  wh(r, kRecStep, 0);
}

}  // namespace

// ---- The foe ----

i32 St1a_foe_apply_hit_damage(Ps1Address r) {
  const u32 hit = ps1_r32(r + kHitWord);
  const i32 d = static_cast<i32>(hit & 0xFFFFFF);
  if (d == 0) return 0;
  // A hit with none of these three kind bits set makes the no-damage sound and leaves life, voice
  // and colour alone.
  if ((hit & 0x38000000) == 0) {
    sound(r, kSoundEnemyNoDamage);
    return 0;
  }
  wh(r, kPrevLife, h(r, kLife));
  wh(r, kLife, c_sub(h(r, kLife), d));
  if (h(r, kLife) < 1) {
    // This call decides a mutual defeat: a result of 0 keeps the foe at 1 life, any other lets
    // life reach 0 and turns its hits off so that no further damage is taken.
    if (Player_disable_hits_if_alive() == 0) {
      wh(r, kLife, 1);  // the player is dead: the foe cannot be beaten
    } else {
      flags_off(r, kHitsOn | kKnockOn);
      wh(r, kLife, 0);
      wh(r, kPrevLife, 0);
    }
  }
  const i32 life = h(r, kLife);
  if (voice_idle(r)) {
    const Ps1Address mark = ps1_r32(r + kNextMark);
    // One mark is used up per hit at most, and none while a voice is held. With 1280 life the
    // marks are 1152, 768, 512 and 128: a single hit down to 700 uses the first, and a later hit
    // the second. Life is at least 0 here, so the closing -1 is never passed.
    if (life < static_cast<i32>(ps1_r32(mark))) {
      ps1_w32(r + kNextMark, mark + 4);
      voice(r, 0, 481);
    }
  }
  // Codes below 3 can be interrupted, including the line started just above for the same hit; a
  // threshold line that is still held cannot.
  if (h(r, kVoiceCode) < 3) {
    const i32 c = h(r, kMaxLife) / 10;
    const u16 f = flags(r);
    // The thresholds are tried from the highest down, one per hit. If a blow takes life from 80%
    // to 15%, the 70% line plays now and the 50% and 20% lines wait for later hits. Each flag
    // keeps its line from playing twice.
    if (life < 7 * c && !(f & kSaid70)) {
      flags_on(r, kSaid70);
      voice(r, 3, 485);
    } else if (life < 5 * c && !(f & kSaid50)) {
      flags_on(r, kSaid50);
      voice(r, 3, 486);
    } else if (life < 2 * c && !(f & kSaid20)) {
      flags_on(r, kSaid20);
      voice(r, 3, 487);
    }
  }
  if (!(flags(r) & kKnockOn)) {
    sound(r, 160);
  } else {
    wh(r, kKnockSum, c_add(h(r, kKnockSum), d));
    if ((hit & 0x20000000) || h(r, kKnockSum) >= param(r, 9)) {
      sound(r, 162);
      wh(r, kKnockSum, 0);
    }
  }
  // The flash lasts one frame, since the foe's step resets the colours to normal at the start of
  // the next. A state that fades writes its own colours over it.
  colours(r, kColourHit);
  signal(r, kFlashing);
  return 0;
}
PC_R4_OVL(st1a, St1a_foe_apply_hit_damage, 0x8011C260)

i32 St1a_choose_next_state(Ps1Address r) {
  Ps1Address row = kWeightsOpening;
  if (!(flags(r) & kOpening)) {
    flags_on(r, kOpening);
  } else {
    flags_off(r, kOpening);
    row = h(r, kLife) < (h(r, kMaxLife) >> 1) ? kWeightsLow : kWeightsHigh;
  }
  const u8 last = rb(r, kLastState);
  u32 weights[kCandidatesN], total = 0;
  bool zeroed = false;
  for (u32 i = 0; i < kCandidatesN; ++i) {
    weights[i] = ps1_r8(row + i);
    // kInARow is 0 after a state's first pick, 1 after the second and 2 after the third, so the
    // test bars a fourth pick in a row.
    if (ps1_r8(kCandidates + i) == last && rb(r, kInARow) > 1) {
      weights[i] = 0;  // three times in a row is enough
      zeroed = true;
    }
    total += weights[i];
  }
  // MENDED: a row that sums to 0 once its thrice-chosen state is out would
  // divide by zero; the stage data must not allow it, so say which row it was.
  if (total == 0) {
    if (zeroed)
      ps1_fatal("St1a_choose_next_state: the weights at 0x%08X total 0 with state %u left out (chosen three times "
                "in a row)",
                row, last);
    ps1_fatal("St1a_choose_next_state: the weights at 0x%08X total 0", row);
  }
  // pick lies in 0 to total - 1, and the first running sum above it wins. With weights 3, 1, 0, 4,
  // 2 the total is 10; a pick of 3 is not below the sum 3 but is below 4, so index 1 is chosen. A
  // weight of 0 adds nothing to the sum and cannot win before the last entry.
  const u32 pick = ps1_r16(r + kDraw) % total;
  u32 sum = 0, i = 0;
  // The last candidate is not tested: if no earlier sum exceeds pick, it is what remains.
  for (; i + 1 < kCandidatesN; ++i) {
    sum += weights[i];
    if (sum > pick) break;
  }
  const u8 s = ps1_r8(kCandidates + i);
  enter_state(r, s);
  // The foe's step lowers this count each time state 5 finishes and chooses again at 0, so 1 means
  // a single run.
  if (s == 5) wh(r, kRepeat, 1);
  wb(r, kInARow, s == last ? rb(r, kInARow) + 1 : 0);
  wb(r, kLastState, s);
  return 0;
}
PC_R4_OVL(st1a, St1a_choose_next_state, 0x8011C080)

i32 Stg_foe_step_combat_actor(Ps1Address r) {
  // Latched before the state runs, so that a clip requested this frame differs from it and is
  // started below, while an unchanged one is advanced.
  wb(r, kClipPlaying, rb(r, kClipWanted));
  // The previous position at +0x2C feeds the speeds computed below, and the fade state uses it to
  // recall where the foe stood before it vanished.
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 0x18);
  std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 8);
  colours(r, kColourNormal);
  // One random draw serves the whole frame: the hop attack's voice, the spin direction and the
  // choice of the next state all read it.
  wh(r, kDraw, psyq_rand());
  Hud_life_gauge_blink_once();
  // Read as a halfword, orders are the low byte and signals the high one. The mask takes down the
  // three orders and every named signal but kBack (0x10), which must outlast the frame because the
  // foe may not be waiting for it yet.
  ps1_w16(r + kOrders, ps1_r16(r + kOrders) & 0x11F8);  // the one-frame orders and signals
  if (flags(r) & kHitsOn) St1a_foe_apply_hit_damage(r);
  stg::call({kFoeStates, 0}, rb(r, kRecState), r, "arena foe state table");
  // The row is looked up after the state has run, so a change of kProbeRow counts in the same
  // frame. A 0 word means no probe, and the move result is then 0.
  const u32 probe = ps1_r32(kProbeRows + 4 * static_cast<u32>(c_s8(rb(r, kProbeRow))));
  ps1_w32(r + 0x78, probe);
  ps1_w32(r + kMoveResult, probe != 0 ? func_8004B414(r) : 0);
  // States end by raising kFinished, and the successor is picked here. State 1 leads to 2 whatever
  // the life; 2 to 6 lead to a weighted choice or, with life below 1, to 7. Defeat therefore waits
  // for the running attack to finish.
  if (flags(r) & kFinished) {
    const u8 s = rb(r, kRecState);
    if (s == 1) {
      enter_state(r, 2);
    } else if (s == 5) {
      if (h(r, kLife) < 1) {
        enter_state(r, 7);
      } else {
        wh(r, kRepeat, h(r, kRepeat) - 1);
        if (h(r, kRepeat) == 0) St1a_choose_next_state(r);
      }
    } else if (s < 7) {
      if (h(r, kLife) < 1)
        enter_state(r, 7);
      else
        St1a_choose_next_state(r);
    } else {
      enter_state(r, 0);
    }
    // Also restarts state 5 from its first step when its repeat count is not used up and no new
    // state was entered.
    wh(r, kRecStep, 0);
    flags_off(r, kFinished);
  }
  if (h(r, kKnockSum) != 0) wh(r, kKnockSum, h(r, kKnockSum) - 1);
  // The code is released on the frame after the timer has reached 0, which is when voice_idle
  // turns true again.
  if (h(r, kVoiceTimer) == 0)
    wh(r, kVoiceCode, -1);
  else
    wh(r, kVoiceTimer, h(r, kVoiceTimer) - 1);
  if (flags(r) & kClipsOn) {
    // Wanted and latched clip equal: carry on with it. Different: start the wanted one from its
    // beginning.
    if (rb(r, kClipWanted) == rb(r, kClipPlaying))
      func_80032488(r);
    else
      func_800322A8(r, rb(r, kClipWanted), 0);
  } else {
    Actor_anim_unpack_pose(r);
    Actor_pose_build_yaw(r);
  }
  // This frame's movement as a speed in sixteenths of a unit: 6 units moved gives 96.
  wh(r, 0x48, c_mul(c_sub(h(r, 0x16), h(r, 0x2E)), 16));
  wh(r, 0x44, c_mul(c_sub(h(r, 0x14), h(r, 0x2C)), 16));
  wh(r, 0x46, c_mul(c_sub(h(r, 0x18), h(r, 0x30)), 16));
  // Skipped while the foe is hidden and on frames when the flash or a fade has changed its colour.
  if ((rb(r, 0) & 2) && ps1_r16(r + 0x186) == kColourNormal) func_8002C8CC(r, 128, 512, 0);
  if ((rb(r, 0) & 1) && (flags(r) & kVolumeOn)) {
    // The volume sits 512 units in front of joint 0, or behind it while kBehind is set, turned by
    // that joint's matrix and then moved to its position.
    const GteVectorShort ahead{0, c_s16(flags(r) & kBehind ? -512 : 512), 0, 0};
    GteVectorLong d{};
    ApplyMatrix(&ps1_rec<GteMatrix>(r + 0x240), &ahead, &d);
    const i32 dv[3] = {d.vx, d.vy, d.vz};
    for (u32 a = 0; a < 3; ++a) wh(r, kVolumeCentre + 2 * a, c_add(dv[a], h(r, 0x180 + 2 * a)));
    // The low half carries the value the state took from the parameter row; the flag word of the
    // current row is merged over it.
    const u32 value = ps1_r16(r + kVolumeValue) | ps1_r32(kFlagWords + 4 * rb(r, kFlagRow));
    func_800341BC(r + kVolumeCentre, 104, 0, 0x8000, rb(r, 1), r + kHitWord, value, 0, 0);
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_foe_step_combat_actor, 0x80119714)

i32 Stg_foe_init_combat_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  func_8002F9C4(r, 0);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x158 + 2 * a, 0x200);
  colours(r, kColourNormal);
  for (const u32 o : {0x64u, 0x54u, 0x58u, 0x44u, kCounter, kDash, kRepeat}) wh(r, o, 0);
  for (const u32 o : {kHitWord, kMoveResult}) ps1_w32(r + o, 0);
  wh(r, kFlagRow, 0);  // both row bytes
  ps1_w16(r + kBehaviour, kVolumeOn | kHitsOn | kClipsOn);
  Chase_init(r + kSight, 0, -96);
  wh(r, kVoiceTimer, 0);
  wh(r, kVoiceCode, -1);
  wb(r, kLastState, 0);
  wb(r, kInARow, 0);
  for (u32 i = 0; i < 4; ++i) {
    const Ps1Address l = func_80031518();
    ps1_w32(r + kLimbWords + 4 * i, l);
    if (l == 0) continue;  // a full pool: that joint stays drawn by the foe itself
    auto& o = ps1_rec<ObjectHeader>(l);
    o.flags = 1;
    o.kind = 0x34;
    // The limb finds its foe again through this byte when its own set-up runs; spawn[1] tells it
    // which joint to follow.
    o.spawn[0] = rb(r, 1);
    o.spawn[1] = c_u8(kLimbJoints[i]);
    o.enable |= 0x20;
    // Hands the joint's drawing over to the limb. It is done only after the object was taken, so a
    // joint without a limb does not disappear.
    wb(r, 0xF8 + 4 * kLimbJoints[i] + 3, 0xFF);
  }
  // The parameter byte times 128: 10 gives 1280 life. The largest, 255, gives 32640, which still
  // fits the signed halfword.
  const i32 hp = c_sll(param(r, 8), 7);
  wh(r, kLife, hp);
  wh(r, kMaxLife, hp);
  wh(r, kPrevLife, hp);
  const u32 t = static_cast<u32>(hp) / 10;
  // 90%, 60%, 40% and 10% of full life, rounded down through t, then a -1 that life cannot fall
  // below.
  const u32 marks[5] = {9 * t, 6 * t, 4 * t, t, 0xFFFFFFFF};
  for (u32 i = 0; i < 5; ++i) ps1_w32(kLifeMarks + 4 * i, marks[i]);
  ps1_w32(r + kNextMark, kLifeMarks);
  ps1_w32(r + 0x10, 0);
  ps1_w32(r + 0x78, 0);
  // The word write sets mode 1 and clears the three bytes after it.
  ps1_w32(r + kRecMode, 1);
  func_800322A8(r, 0, 0);
  Hud_row_take(r, 0, 0, 0x81, kHudColour);
  Stg_foe_step_combat_actor(r);
  return 0;
}
PC_R4_OVL(st1a, Stg_foe_init_combat_actor, 0x80119320)

i32 St1a_defer_class40_free_9AF8(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_class40_free_9AF8, 0x80119AF8)

i32 Stg_foe_take_kind_30_effect(Ps1Address r, i32 n) {
  // MENDED: the ring takes its owner from the joint-6 limb (or the record
  // after it); with that limb missing there is no owner to name.
  const Ps1Address centre = ps1_r32(r + kBandCentre);
  if (centre == 0) return 0;
  const Ps1Address o = func_80031518();
  if (o == 0) return 0;
  auto& g = ps1_rec<ObjectHeader>(o);
  g.flags = 1;
  g.kind = 0x30;
  g.subtype = 0;
  g.slot = 0;
  // QUIRK: ring 1's owner is whatever record follows the limb in the pool.
  g.spawn[0] = ps1_r8(c_add(centre, c_mul(268, n)) + 1);
  g.spawn[1] = c_u8(n);
  g.spawn[2] = 0;
  g.spawn[3] = 0;
  ps1_w32(r + kRingWords + 4 * static_cast<u32>(n), o);
  return 1;
}
PC_R4_OVL(st1a, Stg_foe_take_kind_30_effect, 0x8011BD08)

i32 Stg_foe_step_idle_bob(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    enter_bob(r);
    screen_tint(false);
    next_step(r, 1);
  }
  float_move(r);
  set_counter(r, counter(r) + 1);
  // The phase starts at 0, so this comes true on the 64th frame, after one full turn of the wave.
  if (counter(r) > 63) flags_on(r, kFinished);
  return 0;
}
PC_R4_OVL(st1a, Stg_foe_step_idle_bob, 0x80119B18)

i32 Stg_foe_step_hop_attack(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      flags_on(r, kClipsOn);
      set_counter(r, 0);
      clip(r, 13);
      wb(r, kProbeRow, 1);
      volume_value(r, 11);
      // One chance in four, and only if no voice is held.
      if (voice_idle(r) && (ps1_r16(r + kDraw) & 3) == 0) voice(r, 1, 484);
      next_step(r, 1);
      break;
    case 1:
      if (clip_ended(r)) {
        clip(r, 14);
        set_counter(r, 16);
        hover(r, -256);
        wb(r, kFlagRow, 1);
        next_step(r, 2);
      }
      break;
    case 2:
      turn_to(r, r + 0x14, 256);
      settle_move(r);
      if (count_down(r)) {
        // Upper bound of the dash: it ends after 120 frames even if the probe reports nothing.
        wh(r, kDash, 120);
        clip(r, 15);
        hover(r, 192);
        set_counter(r, 0);
        wh(r, kCounter2, 0);
        wb(r, kFlagRow, 1);
        sound(r, 467);
        flags_on(r, kBehind);
        next_step(r, 3);
      }
      break;
    case 3: {
      // The small limit of 8 per frame, against 256 in the step before, makes the dash curve only
      // slightly, so the player can sidestep it.
      turn_to(r, r + 0x14, 8);
      lift(r, h(r, kForward), track_v(r));
      // Speeds up by 96 a frame until 1536, which is 96 units a frame in sixteenths. The move
      // above still used the old speed.
      if (h(r, kForward) < 1536) wh(r, kForward, h(r, kForward) + 96);
      phase_on(r, 2);
      if (h(r, kCounter2) < 64) wh(r, kCounter2, h(r, kCounter2) + 4);
      wh(r, kDash, h(r, kDash) - 1);
      // This is the result of last frame's probe, since the step probes after the state has run.
      if ((ps1_r32(r + kMoveResult) & 0xF00) != 0 || h(r, kDash) <= 0) {
        set_counter(r, 16);
        hover(r, -384);
        clip(r, 16);
        wb(r, kFlagRow, 0);
        volume_value(r, 10);
        sound(r, 468);
        next_step(r, 4);
      }
      break;
    }
    case 4:
      settle_move(r);
      if (count_down(r)) {
        flags_off(r, kBehind);
        flags_on(r, kFinished);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_foe_step_hop_attack, 0x80119CA0)

i32 Stg_foe_step_fade_reappear(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      clip(r, 13);
      spin_start(r, 64, 16);
      flags_on(r, kClipsOn);
      hover(r, 96);
      set_counter(r, 16);
      flags_off(r, kVolumeOn);
      wb(r, kProbeRow, 2);
      volume_value(r, 10);
      sound(r, 476);
      next_step(r, 1);
      return 0;
    case 1:
      spin(r, 1);
      float_move(r);
      // Drawn before the countdown, so the levels run from 16 to 0 and the foe is fully dark when
      // it is hidden.
      fade_colours(r, counter(r));
      signal(r, kFlashing);
      if (count_down(r)) {
        shown(r, false);
        set_counter(r, 15);
        next_step(r, 2);
      }
      return 0;
    case 2: {
      if (!count_down(r)) return 0;
      shown(r, true);
      set_counter(r, 16);
      hover(r, -96);
      clip(r, 0);
      next_step(r, 3);
      // Back 768 units out from the arena's centre, on the side it left.
      wh(r, kWork, kCentreX);
      wh(r, kWork + 2, kCentreY);
      wh(r, kWork + 4, kCentreZ);
      // Reads last frame's saved position, so the bearing points from the centre to where the foe
      // vanished. The distance 0x3000 below is 768 in sixteenths.
      const i32 out = Bearing_between_svec(r + kWork, r + 0x2C);
      centre_fx(r + 0x1C);
      Position_add_rotated_offset(r + 0x14, r + 0x1C, out, 0x3000, 0, 0);
      // Must follow the move: the bearing is taken from the new place.
      set_yaw(r, Bearing_between_svec(r + 0x14, kPlayerPos));
      sound(r, 523);
      [[fallthrough]];
    }
    case 3:
      float_move(r);
      // The reverse of the fade-out: as the counter falls from 16 to 0 the level climbs from 0 to
      // 16, the normal grey.
      fade_colours(r, 16 - counter(r));
      if (count_down(r)) flags_on(r, kFinished | kVolumeOn);
      return 0;
    default: return 0;
  }
}
PC_R4_OVL(st1a, Stg_foe_step_fade_reappear, 0x8011A080)

i32 Stg_foe_step_spinning_rings(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      flags_on(r, kClipsOn);
      hover(r, 96);
      set_counter(r, 0);
      clip(r, 6);
      wb(r, kFlagRow, 0);
      set_band_age(r, 0, 0);
      set_band_age(r, 1, 0);
      volume_value(r, 10);
      sound(r, 471);
      if (voice_idle(r)) voice(r, 1, 483);
      next_step(r, 1);
      break;
    case 1:
      turn_to(r, r + 0x14, 128);
      track_move(r);
      phase_on(r, 2);
      for (u32 n = 0; n < 2; ++n) {
        band(r, n);
        set_band_age(r, n, band_age(r, n) + 1);
      }
      if (clip_ended(r)) {
        clip(r, 7);
        // Both takes are made before the test; joined directly with ||, a successful first one
        // would skip the second.
        const bool first = take_ring(r, 0), second = take_ring(r, 1);
        if (first || second) sound(r, 472);
        wh(r, kSpinRate, 0);
        signal(r, kDropAndWait);
        // The draw's lowest bit picks the direction. The rate starts at 0 and gains 2 a frame, so
        // the spin builds up gradually.
        wh(r, kSpinAccel, (ps1_r16(r + kDraw) & 1) ? 2 : -2);
        next_step(r, 2);
      }
      break;
    case 2:
      spin(r, 1);
      for (u32 n = 0; n < 2; ++n) {
        // The age counts back down from what step 1 reached, and an age of 0 means the band is
        // gone.
        if (band_age(r, n) == 0) continue;
        band(r, n);
        set_band_age(r, n, band_age(r, n) - 1);
      }
      if (clip_ended(r)) {
        let_ring_go(r, 0);
        let_ring_go(r, 1);
        // The mask takes down kBack before kReturn goes up, so step 3 waits for a new answer and
        // not for one left from earlier.
        wb(r, kSignals, (rb(r, kSignals) & 0x6F) | kReturn);
        next_step(r, 3);
      }
      break;
    case 3:
      if (limbs_back(r)) {
        clip(r, 8);
        set_counter(r, 16);
        hover(r, -384);
        next_step(r, 4);
      }
      break;
    case 4:
      settle_move(r);
      if (count_down(r)) flags_on(r, kFinished);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_foe_step_spinning_rings, 0x8011A488)

i32 Stg_foe_step_spin_and_fade(Ps1Address r) {
  // The quake under the hidden foe: shakes every third frame, dust on the
  // frames the shake count allows.
  const auto quake = [&](u32 dust_mask) {
    // kCounter2 counts the shakes and is also handed to the camera as their first argument. The 65
    // hidden frames give 22 shakes and the fade-in 6 more, and the count carries on between the
    // two, reaching 28.
    if (counter(r) % 3 == 0) {
      wh(r, kCounter2, h(r, kCounter2) + 1);
      Camera_set_shake_from_distance(h(r, kCounter2), 2048, 3072, r + 0x14);
    }
    // The count holds for three frames, so dust comes in short runs: with mask 1 during every
    // other count, with mask 3 during every fourth.
    if ((h(r, kCounter2) & static_cast<i32>(dust_mask)) == 0) {
      const i32 x = c_add(h(r, 0x14), spread(255)), z = c_add(h(r, 0x18), spread(255));
      dust(0x42, x, func_80048E6C(r), z, 1, 1, 0);
    }
  };
  switch (rb(r, kRecStep)) {
    case 0:
      set_counter(r, 16);
      flags_on(r, kClipsOn);
      hover(r, -384);
      clip(r, 0);
      volume_value(r, 14);
      wb(r, kFlagRow, 0);
      next_step(r, 1);
      return 0;
    case 1:
      settle_move(r);
      if (count_down(r)) {
        clip(r, 13);
        flags_off(r, kVolumeOn);
        wb(r, kProbeRow, 2);
        set_counter(r, 16);
        hover(r, 96);
        spin_start(r, 64, 16);
        sound(r, 476);
        next_step(r, 2);
      }
      return 0;
    case 2:
      spin(r, 1);
      float_move(r);
      fade_colours(r, counter(r));
      signal(r, kFlashing);
      if (count_down(r)) {
        shown(r, false);
        set_counter(r, 64);
        wh(r, kCounter2, 0);
        // Moved while hidden; the quake and its dust are centred on the new position from here on.
        place(r, kCentreX, -65, kCentreZ);
        sound(r, 477);
        next_step(r, 3);
      }
      return 0;
    case 3:
      quake(1);
      if (!count_down(r)) return 0;
      shown(r, true);
      set_counter(r, 16);
      hover(r, -256);
      clip(r, 11);
      // Goes out as the fade-in starts, 17 frames ahead of kDrop: it lifts the limbs 1024 units
      // and puts them in the state that waits, hidden, for that signal.
      signal(r, kJumpUp);
      set_yaw(r, Bearing_between_svec(r + 0x14, kPlayerPos));
      // Starting at 128 and losing 16 a frame, the 17 spins run from 128 down to -128 and add up
      // to zero. The foe swings out and back and ends on the bearing to the player set just above.
      spin_start(r, 128, 16);
      sound(r, 522);
      sound(r, 478);
      next_step(r, 4);
      [[fallthrough]];
    case 4:
      quake(3);
      spin(r, -1);
      float_move(r);
      fade_colours(r, 16 - counter(r));
      if (count_down(r)) {
        flags_on(r, kVolumeOn);
        // Takes down any old kBack along with kDrop before raising kDrop, so the next step waits
        // for this drop's answer.
        wb(r, kSignals, (rb(r, kSignals) & 0xE7) | kDrop);
        sound(r, 479);
        next_step(r, 5);
      }
      return 0;
    case 5:
      // The limbs answer as they begin their climb, so the closing clip starts while they are
      // still on their way up.
      if (limbs_back(r)) {
        clip(r, 12);
        next_step(r, 6);
        if (voice_idle(r)) voice(r, 1, 488);
      }
      return 0;
    case 6:
      if (clip_ended(r)) flags_on(r, kFinished);
      return 0;
    default: return 0;
  }
}
PC_R4_OVL(st1a, Stg_foe_step_spin_and_fade, 0x8011A8A8)

i32 Stg_foe_step_drop_to_ground(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0: {
      flags_on(r, kClipsOn);
      hover(r, -96);
      set_counter(r, 30);
      clip(r, 1);
      wb(r, kFlagRow, 0);
      volume_value(r, 10);
      if (St1a_pos_in_octagon_inner(kPlayerPos) != 0) {
        std::memcpy(ps1_to_host(r + kWork), ps1_to_host(kPlayerPos), 6);
      } else {
        // Short of the player by 256 on the line out from the arena's centre.
        wh(r, kWork, kCentreX);
        wh(r, kWork + 2, kCentreY);
        wh(r, kWork + 4, kCentreZ);
        const i32 out = Bearing_between_svec(r + kWork, kPlayerPos);
        // For a player 2000 units from the centre the landing point is 1744 out, passed on as
        // 27904 sixteenths.
        const i32 reach = c_sub(Math_horizontal_distance(r + kWork, kPlayerPos), 256);
        centre_fx(r + kWorkFx);
        Position_add_rotated_offset(r + kWork, r + kWorkFx, out, c_mul(reach, 16), 0, 0);
      }
      set_yaw(r, Bearing_between_svec(r + 0x14, r + kWork));
      // A thirty-second of the way per frame, since the leap from hover height lasts about that
      // long.
      wh(r, kForward, Math_horizontal_distance(r + 0x14, r + kWork) / 32);
      sound(r, 469);
      next_step(r, 1);
      break;
    }
    case 1: {
      const i32 c = counter(r);
      set_counter(r, c - 1);
      // The arc in whole units per frame; the call below passes the same curve in sixteenths. At c
      // = 30 it is -56, upward; at 16 it is 0, the top; after that it falls ever faster. From 96
      // above level ground it lands on frame 31.
      wh(r, kVertical, 64 - 4 * c);
      func_8002FEA4(r, c_mul(h(r, kForward), 16), c_sub(1024, c_mul(64, c)), 0);
      // Chains clips 1 to 4, each started when the one before ends. On reaching clip 4 the hit
      // volume switches to the stronger-flagged row and its own value.
      if (clip_ended(r) && rb(r, kClipWanted) < 4) {
        clip(r, rb(r, kClipWanted) + 1);
        if (rb(r, kClipWanted) == 4) {
          wb(r, kFlagRow, 1);
          volume_value(r, 12);
        }
      }
      const i32 g = func_80048E6C(r);
      // Y grows downward, so a ground height smaller than the foe's means it has gone through. It
      // is set exactly on the ground before the landing begins.
      if (g < h(r, 0x16)) {
        next_step(r, 2);
        set_counter(r, 0);
        set_y(r, g);
        clip(r, 5);
        volume_value(r, 10);
        wb(r, kFlagRow, 0);
        // The landing sounds depend on the burst having found an effect slot.
        if (burst_under(r)) {
          sound(r, 480);
          sound(r, 470);
        }
      }
      break;
    }
    case 2:
      // A dust puff and a shake every fourth frame, at a random spot within 256 units of the foe;
      // the shake's distance is measured from that spot, not from the foe.
      if ((counter(r) & 3) == 0) {
        const i32 x = c_add(h(r, 0x14), spread(511)), z = c_add(h(r, 0x18), spread(511));
        const i32 y = func_80048E6C(r);
        dust(0x41, x, y, z, 1, 2, 0);
        wh(kLocalShake, 0, x);
        wh(kLocalShake, 2, y);
        wh(kLocalShake, 4, z);
        Camera_set_shake_from_distance(30, 2048, 3072, kLocalShake);
      }
      set_counter(r, counter(r) + 1);
      if (clip_ended(r)) {
        set_counter(r, 10);
        next_step(r, 3);
      }
      break;
    case 3:
      set_counter(r, counter(r) - 1);
      if (counter(r) <= 0) flags_on(r, kFinished);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_foe_step_drop_to_ground, 0x8011B000)

i32 Stg_foe_step_sequential_rings(Ps1Address r) {
  // Steps 2-3 and 5-6: band n and the joint that turns toward the player.
  const auto turn_joint = [&](u32 joint_pos) {
    // The turn is measured from the firing joint, so that this arm and not the foe's middle lines
    // up with the player. Its limit starts at 0 and grows by 16 to 128.
    turn_to(r, r + joint_pos, h(r, kSpinRate));
    if (h(r, kSpinRate) < 128) wh(r, kSpinRate, h(r, kSpinRate) + 16);
  };
  const auto grow_band = [&](u32 n) {  // true once it has grown its 22 frames
    // A delay before the band appears. Step 1 sets it to 7 for the first band; it has run down to
    // 0 by the second, which starts at once.
    if (h(r, kCounter2) > 0) {
      wh(r, kCounter2, h(r, kCounter2) - 1);
      return false;
    }
    band(r, n);
    set_band_age(r, n, band_age(r, n) + 1);
    if (!count_down(r)) return false;
    set_counter(r, 6);
    set_band_age(r, n, (band_age(r, n) + 1) & ~1);
    return true;
  };
  const auto shrink_band = [&](u32 n) {  // true once the counter has run out
    if (band_age(r, n) >= 128) {
      band(r, n);
      set_band_age(r, n, band_age(r, n) - 4);
    }
    return count_down(r);
  };
  switch (rb(r, kRecStep)) {
    case 0:
      flags_on(r, kClipsOn);
      clip(r, 0);
      hover(r, -384);
      set_counter(r, 0);
      wh(r, kCounter2, 16);
      volume_value(r, 13);
      wb(r, kArrivals, 0);
      wb(r, kFlagRow, 0);
      if (voice_idle(r)) voice(r, 1, 482);
      next_step(r, 1);
      break;
    case 1:
      track_move(r);
      phase_on(r, 2);
      wh(r, kCounter2, h(r, kCounter2) - 1);
      if (h(r, kCounter2) < 0) {
        sound(r, 473);
        clip(r, 9);
        set_counter(r, 21);
        wh(r, kCounter2, 7);
        set_band_age(r, 0, 0);
        set_band_age(r, 1, 0);
        wh(r, kSpinRate, 0);
        next_step(r, 2);
      }
      break;
    case 2:
    case 5: {
      // Band 0 and joint 5 for the first pair, band 1 and joint 10 for the second.
      const u32 n = rb(r, kRecStep) == 2 ? 0 : 1;
      // Joint positions from +0x180 in steps of 8: joint 5 is at 0x1A8, joint 10 at 0x1D0.
      turn_joint(n == 0 ? 0x1A8 : 0x1D0);
      if (grow_band(n)) {
        if (n == 1) clip(r, 10);
        next_step(r, rb(r, kRecStep) + 1);
      }
      break;
    }
    case 3:
    case 6: {
      const u32 n = rb(r, kRecStep) == 3 ? 0 : 1;
      turn_joint(n == 0 ? 0x1A8 : 0x1D0);
      if (shrink_band(n)) {
        // The low order reaches joints 5 and 6, the high one joints 10 and 11.
        order(r, n == 0 ? kSendLow : kSendHigh);
        if (take_ring(r, n)) sound(r, 472);
        next_step(r, rb(r, kRecStep) + 1);
      }
      break;
    }
    case 4:
      // Counts arrivals since the state began. With four limbs this wait wants 2 and the one in
      // step 7 wants 4, because the count is not reset in between.
      if (rb(r, kArrivals) == limbs_of(r, true, false)) {
        sound(r, 473);
        let_ring_go(r, 0);
        set_counter(r, 21);
        wh(r, kSpinRate, 0);
        next_step(r, 5);
      }
      break;
    case 7:
      if (rb(r, kArrivals) == limbs_of(r, true, true)) {
        let_ring_go(r, 1);
        order(r, kCallBack);
        clip(r, 0);
        set_counter(r, 8);
        next_step(r, 8);
      }
      break;
    case 8:
      set_counter(r, counter(r) - 1);
      if (counter(r) <= 0) {
        // Nothing in this state waits for kBack, so it is taken down here; left up, it would
        // satisfy the next state's limbs_back too early.
        wb(r, kSignals, rb(r, kSignals) & ~kBack);
        flags_on(r, kFinished);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_foe_step_sequential_rings, 0x8011B4B4)

i32 St1a_bob_one_cycle_then_set_flag_58(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    enter_bob(r);
    screen_tint(true);
    Sound_request_mix_fade(16);
    next_step(r, 1);
  }
  float_move(r);
  if (counter(r) < 63) {
    set_counter(r, counter(r) + 1);
    return 0;
  }
  let_ring_go(r, 0);
  let_ring_go(r, 1);
  flags_off(r, kRing0 | kRing1);
  Pool_defer_class40_free(r);
  // The limbs go together with the foe because their frame reads it through the owner word.
  for (u32 i = 0; i < 4; ++i)
    if (const Ps1Address l = limb(r, i)) func_800318D8(l);
  func_8001DA8C(88);
  return 0;
}
PC_R4_OVL(st1a, St1a_bob_one_cycle_then_set_flag_58, 0x8011BA74)

// ---- The limbs ----

namespace {

u16 limb_flags(Ps1Address l) { return ps1_r16(l + kLimbFlags); }
void set_limb_flags(Ps1Address l, u16 f) { ps1_w16(l + kLimbFlags, f); }
i32 joint_of(Ps1Address l) { return c_s8(rb(l, kLimbJoint)); }
Ps1Address joint_entry(Ps1Address foe, Ps1Address l) { return foe + 0x180 + 8 * static_cast<u32>(joint_of(l)); }
void limb_state(Ps1Address l, i32 s) {
  wb(l, kRecState, s);
  wb(l, kRecStep, 0);
}
void limb_y(Ps1Address l, i32 y) {
  wh(l, 0x16, y);
  ps1_w32(l + 0x20, static_cast<u32>(c_sll(y, 16)));
}

// The foe's joint-0 colour (5-5-5) as the limb's 24-bit colour word, marked
// semi-transparent while the foe fades.
u32 limb_colour(Ps1Address foe) {
  const u16 c = ps1_r16(foe + 0x186);
  u32 w = static_cast<u32>(c & 31) << 3 | static_cast<u32>((c >> 5) & 31) << 11 |
          static_cast<u32>((c >> 10) & 31) << 19;
  if ((rb(foe, kSignals) & kFlashing) && (c & 0x8000)) w |= 0x2E000000;
  return w;
}

// Runs a limb's frame: follow the joint, let the foe's signals and orders override the state, run
// the state, then refresh the matrix. Signals come before the dispatch, so an order acts on the
// frame it is seen.
void limb_frame(Ps1Address l) {
  const Ps1Address foe = ps1_r32(l + kLimbOwner);
  wh(l, kLimbDraw, psyq_rand());
  u16 f = limb_flags(l);
  if (f & kLimbFollow) {
    const Ps1Address j = joint_entry(foe, l);
    // A wholly attached limb takes position, visibility and colour from the foe. With kLimbWhole
    // off it takes x and z alone, which leaves its height free for the drop and the climb.
    if (f & kLimbWhole) {
      std::memcpy(ps1_to_host(l + 0x14), ps1_to_host(j), 8);
      shown(l, (rb(foe, 0) & 2) != 0);
      ps1_w32(l + kLimbColour, limb_colour(foe));
    } else {
      wh(l, 0x14, h(j, 0));
      wh(l, 0x18, h(j, 4));
    }
  }
  const u8 sig = rb(foe, kSignals), ord = rb(foe, kOrders);
  if (sig & kJumpUp) {
    limb_state(l, 1);
    f &= static_cast<u16>(~kLimbWhole);
    limb_y(l, h(l, 0x16) - 1024);
    // Every limb measures its fall from joint 6 and not from its own joint, so they share one
    // distance and land together. With that joint at y -200 the fall is 1224.
    const i32 fall = h(foe, 0x180 + 8 * 6 + 2) - 1024;
    wh(l, kLimbFall, fall < 0 ? -fall : fall);
  }
  if (sig & kDropAndWait) {
    f &= static_cast<u16>(~kLimbWhole);
    limb_state(l, 2);
  }
  if (((ord & kSendLow) && joint_of(l) < 7) || ((ord & kSendHigh) && joint_of(l) > 7)) {
    // Without kLimbFollow the limb no longer takes position or matrix from the foe, so a sent limb
    // keeps its own.
    f &= static_cast<u16>(~(kLimbWhole | kLimbFollow));
    limb_state(l, 3);
  }
  // Written back before the dispatch, because the state routine reads and changes the stored
  // flags.
  set_limb_flags(l, f);
  stg::call({kLimbStates, 0}, rb(l, kRecState), l, "arena foe limb state table");
  if (limb_flags(l) & kLimbFollow)
    std::memcpy(ps1_to_host(l + kLimbMatrix), ps1_to_host(foe + 0x240 + 32 * static_cast<u32>(joint_of(l))), 32);
  std::memcpy(ps1_to_host(l + kLimbPosCopy), ps1_to_host(l + 0x14), 6);
  wh(l, kLimbJointCopy, joint_of(l));
  // The state's end returns the limb to state 0 from the next frame on.
  if (limb_flags(l) & kLimbFinished) {
    set_limb_flags(l, limb_flags(l) & ~kLimbFinished);
    limb_state(l, 0);
  }
  if (h(l, kLimbCountdown) != 0) wh(l, kLimbCountdown, h(l, kLimbCountdown) - 1);
}

}  // namespace

i32 Stg_step_owner_driven_part(Ps1Address l) {
  limb_frame(l);
  return 0;
}
PC_R4_OVL(st1a, Stg_step_owner_driven_part, 0x80123260)

i32 Stg_init_owner_driven_part(Ps1Address l) {
  const Ps1Address foe = func_80036294(rb(l, 0x0C));
  wb(l, 0, rb(l, 0) | 0x26);
  wh(l, kLife, 0x400);
  ps1_w32(l + 0x78, kLimbProbe);
  ps1_w32(l + 0x88, ps1_r32(foe + 0x88));
  ps1_w32(l + kLimbColour, kLimbLit);
  set_limb_flags(l, kLimbWhole | kLimbFollow);
  // The owner must be stored before limb_frame runs below, which reads the foe through it.
  ps1_w32(l + kLimbOwner, foe);
  for (const u32 o : {0xF4u, 0xF8u, 0xFCu}) ps1_w32(l + o, 0x1000);
  std::memcpy(ps1_to_host(l + 0x2C), ps1_to_host(l + 0x14), 0x18);
  std::memcpy(ps1_to_host(l + 0x5C), ps1_to_host(l + 0x54), 8);
  wb(l, kRecMode, 1);
  limb_frame(l);
  return 0;
}
PC_R4_OVL(st1a, Stg_init_owner_driven_part, 0x801231A0)

i32 St1a_defer_record_10C_free_367C(Ps1Address l) {
  func_800318D8(l);
  return 0;
}
PC_R4_OVL(st1a, St1a_defer_record_10C_free_367C, 0x8012367C)

i32 Stg_step_part_drop_and_rise(Ps1Address l) {
  const Ps1Address foe = ps1_r32(l + kLimbOwner);
  i16& counter = ps1_rec<i16>(l + kLimbCounter);
  i16& speed = ps1_rec<i16>(l + kLimbSpeed);
  u32& colour = ps1_rec<u32>(l + kLimbColour);
  // False only on the frame the drop begins, which skips the fall, brightening and dust of a
  // normal frame.
  bool whole_step = true;
  switch (rb(l, kRecStep)) {
    case 0:
      shown(l, false);
      if (!(rb(foe, kSignals) & kDrop)) return 0;
      shown(l, true);
      colour = kLimbDark;
      wh(l, kLimbAccel, 8);
      speed = 0;
      counter = 0;
      wb(l, kRecStep, 1);
      whole_step = false;
      [[fallthrough]];
    case 1:
      if (whole_step) {
        wh(l, kLimbFall, h(l, kLimbFall) - speed);
        // Brightened out of the dark until the grey is full.
        if ((colour >> 24) == 0x2E) {
          // Sixteen steps of 8 per channel lead from black to 0x2E808080, which passes the limit
          // and becomes the plain lit colour.
          colour += kLimbBrighten;
          if (colour > 0x2E80807F) colour = kLimbLit;
        }
        const i32 x = c_add(h(l, 0x14), spread(255));
        const i32 y = c_add(h(l, 0x16), spread(255));
        const i32 z = c_add(h(l, 0x18), spread(255));
        dust(0x42, x, y, z, 0, 3, 0);
        counter = c_s16(counter + 1);
      }
      if (h(l, kLimbFall) < 0) {
        // The first limb down does the shake and raises kLanded on the foe, so the others landing
        // in the same frame stay quiet.
        if (!(rb(foe, kSignals) & kLanded)) {
          signal(foe, kLanded);
          Camera_set_shake_from_distance(16, 1024, 8192, l + 0x14);
          if (joint_of(l) == 5 && burst_under(foe)) sound(foe, 480);
        }
        counter = 16;
        wb(l, kRecStep, 2);
      } else {
        limb_y(l, c_add(h(l, 0x16), speed));
        speed = c_s16(speed + h(l, kLimbAccel));
      }
      return 0;
    case 2:
      counter = c_s16(counter - 1);
      if (counter <= 0) {
        // Whole units per frame over 60 frames, rounded toward zero: a climb of 200 gives -3 a
        // frame and covers 180.
        speed = c_s16(c_div(c_sub(h(joint_entry(foe, l), 2), h(l, 0x16)), 60));
        counter = 60;
        signal(foe, kBack);
        wb(l, kRecStep, 3);
      }
      return 0;
    case 3:
      limb_y(l, c_add(h(l, 0x16), speed));
      counter = c_s16(counter - 1);
      if (counter <= 0) {
        // Closes what the rounding left, and any movement of the joint during the climb, before
        // the limb is attached again.
        limb_y(l, h(joint_entry(foe, l), 2));
        set_limb_flags(l, limb_flags(l) | kLimbFinished | kLimbWhole);
      }
      return 0;
    default: return 0;
  }
}
PC_R4_OVL(st1a, Stg_step_part_drop_and_rise, 0x801236A4)

}  // namespace st1a
