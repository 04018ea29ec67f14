/*
 * Runs an emitter and the sparks it releases, tied together by a count of live sparks in the
 * emitter's record. Init aims once at the player and sets 24 sparks to emit; the spawn step raises
 * the live count with each slot it gets and moves the emitter to mode 2 after the last. Each spark
 * carries the emitter's id, steps by itself until it sets its own mode 2, and its release lowers
 * the count again. The emitter may go only when that count is 0.
 */
#include "game/stage/objects/spark_emitters.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/render/render.h"

namespace stg {

namespace {

constexpr u32 kSparkColour = 0x2E808080, kSparkCommand = 0x2E000000;
constexpr u32 kSparkSphereClass = 0xA000, kSparkSphereValue = 0x68000010, kSparkSphereMark = 0x80;

WanderSpark& spark_of(Ps1Address s) { return ps1_rec<WanderSpark>(s); }

// MENDED: the console lowered the count of whatever record the id names now
// (its emitter may be gone and the slot taken again) and wrapped a count of
// 0, so that the emitter never freed itself. Only a live emitter of this
// overlay's kind with sparks to count is lowered.
bool still_my_emitter(Ps1Address e, u32 id, const SparkEmitter& k) {
  if (Pool_class_of_id(id) != 0x60) return false;
  const auto& r = ps1_rec<ObjectRecord>(e);
  if (!(r.flags & 1) || ps1_r8(e + kEmitterLive) == 0) return false;
  const Ps1Address kinds = scratch<u32>(kScratchKindTable60);
  // Comparing the kind's routine, not its number, tells this overlay's emitter from another that
  // uses the same kind. The table address is tested for 0 before it is read.
  return kinds != 0 && ps1_r32(kinds + 4 * r.kind) == k.emitter_routine;
}

}  // namespace

i32 Stg_spark_emitter_init(Ps1Address emitter) {
  auto& e = ps1_rec<ObjectRecord>(emitter);
  // The whole-number position is refreshed from the 16.16 one first, since the draw position and
  // the heading below are taken from it.
  for (int a = 0; a < 3; ++a) {
    e.pos[a] = c_s16(c_sra(e.pos_fx[a], 16));
    ps1_store<i16>(emitter + kEmitterDrawPos + 2 * a, e.pos[a]);
  }
  std::memcpy(ps1_to_host(emitter + 0x2C), ps1_to_host(emitter + 0x14), 8);
  std::memcpy(ps1_to_host(emitter + 0x34), ps1_to_host(emitter + 0x1C), 16);
  ps1_w8(emitter + kEmitterLive, 0);
  ps1_w8(emitter + kEmitterSerial, 0);
  ps1_w8(emitter + kEmitterToEmit, kEmitterSparks);
  e.mode = 1;
  e.state = 0;
  e.step = 0;
  e.sub_step = 0;
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  // With x first and z second, heading 0 points along +z, matching the step that uses rsin for x
  // and rcos for z.
  ps1_store<i32>(emitter + kEmitterHeading, ratan2(c_sub(p.pos[0], e.pos[0]), c_sub(p.pos[2], e.pos[2])));
  return 0;
}

i32 Stg_spark_emitter_spawn_step(Ps1Address emitter) {
  const Ps1Address owner = func_80036294(ps1_r8(emitter + kEmitterOwner));
  const Ps1Address s = func_80031618();
  if (s != 0) {
    auto& w = spark_of(s);
    w.flags = 1;  // the spark's init adds the drawn bit
    w.kind = kWanderSparkKind;
    w.subtype = 0;
    w.spawn[0] = ps1_r8(emitter + 1);
    w.spawn[1] = ps1_r8(emitter + kEmitterSerial);
    w.heading = ps1_load<i32>(emitter + kEmitterHeading);
    for (int a = 0; a < 3; ++a) w.sprite.pos[a] = ps1_load<i16>(owner + kEmitterOwnerPoint + 2 * a);
    // The live and remaining counts change only when a slot was taken, so a full pool lengthens
    // the emission instead of reducing the 24.
    ps1_w8(emitter + kEmitterLive, c_u8(ps1_r8(emitter + kEmitterLive) + 1));
    const u8 left = c_u8(ps1_r8(emitter + kEmitterToEmit) - 1);
    ps1_w8(emitter + kEmitterToEmit, left);
    if (left == 0) ps1_w8(emitter + kRecMode, 2);
  }
  // A frame without a free slot loses its spark but still takes a serial.
  ps1_w8(emitter + kEmitterSerial, c_u8(ps1_r8(emitter + kEmitterSerial) + 1));
  return 0;
}

i32 Stg_spark_emitter_release_when_idle(Ps1Address emitter) {
  if (ps1_r8(emitter + kEmitterLive) == 0) func_800318D8(emitter);
  return 0;
}

i32 Stg_spark_wander_step(Ps1Address spark, const SparkEmitter& k) {
  auto& w = spark_of(spark);
  const Ps1Address at = spark + 0x1C;
  // The map test and last frame's hit are checked before anything moves, so an ending spark keeps
  // its last position.
  if (func_80049C54(at, at, k.probe, w.id) != 0 || (w.hit & kSparkStopHit)) {
    w.mode = 2;
    return 0;
  }
  if (w.life > 5) {
    w.brightness = 0x80;
    w.sprite.colour = kSparkColour;
  } else {
    // Over the last five steps the grey falls from 80 to 16, 16 at a time.
    w.brightness = c_u8(w.life * 16);
    w.sprite.colour = static_cast<u32>(w.brightness) * 0x010101u | kSparkCommand;
  }
  w.cell = w.cell + 1 > 6 ? 0 : c_u8(w.cell + 1);
  w.sprite.cell[0] = ps1_r8(k.cells + 2 * w.cell);
  w.sprite.cell[1] = ps1_r8(k.cells + 2 * w.cell + 1);
  w.sprite.half_size = c_s16(w.sprite.half_size + 2);

  w.waver = c_u16(w.waver + 1);
  // The phase repeats every 64 steps. rsin reaches 4096, so the shift by 4 swings the heading by
  // up to 256 units, a sixteenth of a turn, to either side.
  const i32 heading = c_angle(c_add(w.heading, c_sra(rsin((w.waver * 64) & 0xFC0), 4)));
  w.sprite.pos[0] = c_s16(w.sprite.pos[0] + c_sra(c_mul(40, rsin(heading)), 12));
  w.sprite.pos[2] = c_s16(w.sprite.pos[2] + c_sra(c_mul(40, rcos(heading)), 12));

  w.bob = c_s16(c_angle(w.bob + 32));
  // Height is rebuilt from the base each time, up to 80 either way, so the clamp below does not
  // build up. Smaller y is higher, so a spark below the ground is lifted onto it.
  w.sprite.pos[1] = c_s16(w.base[1] + c_sra(c_mul(80, rsin(w.bob)), 12));
  const i32 ground = func_80048EA4(at, k.probe, 0, w.id);
  if (ground < w.sprite.pos[1]) w.sprite.pos[1] = c_s16(ground);

  func_800341BC(at, w.sprite.half_size, 0, kSparkSphereClass, w.id, spark + 0x30, kSparkSphereValue, 0,
                kSparkSphereMark);
  w.life = c_s16(w.life - 1);
  // Cleared after the address of this word has been passed on above, so the next call's test sees
  // only hits written in between.
  w.hit = 0;
  if (w.life == 0) w.mode = 2;
  return 0;
}

i32 Stg_spark_release_from_emitter(Ps1Address spark, const SparkEmitter& k) {
  const u32 id = ps1_r8(spark + 0x0C);
  const Ps1Address e = func_80036294(id);
  // The id is read and the count lowered before the slot is given up, because the id lives in the
  // slot.
  if (still_my_emitter(e, id, k)) ps1_w8(e + kEmitterLive, c_u8(ps1_r8(e + kEmitterLive) - 1));
  func_80031988(spark);
  return 0;
}

}  // namespace stg
