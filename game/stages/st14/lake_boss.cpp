// Stage overlay 0x14: the lake ruin's boss: a heavy walker that stalks the
// player, charges at a speed set by his distance, spins when he is close,
// staggers under piled-up damage and leaps back when it strays from home.
// Only its core takes damage; a hit that also meets its armour is deflected.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/lifts.h"
#include "game/stage/objects/pickups.h"
#include "game/stages/st14/lake_ruin.h"
#include "game/stages/st14/st14.h"

namespace st14 {
using namespace stg::foe;

namespace {

// Runs the boss from its spawn to its release. The mode byte is 0 at the spawn, 1 after the set-up
// and 2 once the defeat clip is over. A combat frame reads the hits left in the volume words,
// measures distances, calls the state routine, starts or advances the clip, and then clears and
// registers the volumes again for the next frame. State routines change state through the enter
// routines, which only ask for a clip. Hits reach them as kBossHitResult, which lasts for that one
// frame.
constexpr i32 kChargeFrames = 114, kSpinFrames = 57, kStalkSpeed = 104;
// Both limits are inclusive on the calm side: a home distance of 1535 does not yet start the leap,
// and a player distance of 90000 still allows the spin.
constexpr i32 kStrayLimit = 1535, kSpinReach = 90000;
// A leap starts at a vertical speed of -1152, so 1152 / 72 = 16 frames bring it to 0 at the top.
constexpr i32 kLeapGravity = 72;
constexpr i32 kSoundDeflected = kSoundEnemyNoDamage, kSoundHurt = kSoundEnemyHit;
constexpr i32 kSoundFootfall = 408, kSoundSpin = 409, kSoundLeap = 410, kSoundLand = 411, kSoundChargeRush = 412,
              kSoundChargeStop = 413;
constexpr u32 kAttackMark = 0x1000000;     // the attack value's own class bit
constexpr u32 kPlayerTouched = 0x2000000;  // a result word's bit: the charge met the player

// The row is picked by the kind byte at +2, so the record needs its kind before this is called.
const KindParamRecord& params(Ps1Address r) {
  return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable40, b(r, 2), 0));
}
u8 clip_frame(Ps1Address r) { return b(r, 0xA4); }
bool clip_done(Ps1Address r) { return b(r, 0xA7) != 0; }
// This is only a request: St14_boss_step_combat starts the clip after the state call, and only if
// it differs from the one held at the frame's start. Asking for the running clip does not restart
// it.
void want_clip(Ps1Address r, i32 clip) { set_b(r, 0xAC, clip); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void move(Ps1Address r) { func_8002FEA4(r, h(r, 0x44), h(r, 0x46), h(r, 0x48)); }
// The move comes before the gravity, so a leap's first frame still uses the full -1152 and the
// second uses -1080.
void fall(Ps1Address r) {
  move(r);
  set_h(r, 0x46, c_add(h(r, 0x46), h(r, 0x4E)));
}
void shake(Ps1Address r, i32 far) { Camera_set_shake_from_distance(30, 100, far, r + 0x14); }
void speeds_zero(Ps1Address r) { std::memset(ps1_to_host(r + 0x44), 0, 6); }
Ps1Address attack(u32 i) { return kBossAttacks + 4 * i; }
// Results stand 8 bytes apart, while the attack words above stand 4 apart.
Ps1Address volume_hit(u32 i) { return kBossVolumeHits + 8 * i; }
void clear_attacks(Ps1Address r) { std::memset(ps1_to_host(r + kBossAttacks), 0, 4 * kBossVolumes); }
// Counts a timer down while it runs; true once it stands at 0.
bool timer_out(Ps1Address r, u32 off) {
  // The test follows the decrement: a timer set to 57 is out on the 57th call, and it stays out on
  // later calls until it is set again.
  if (h(r, off) != 0) set_h(r, off, h(r, off) - 1);
  return h(r, off) == 0;
}
// An effect slot at the boss's position (flags 5); 0 when none is free.
Ps1Address effect_at(Ps1Address r, u16 kind_word) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  auto& s = ps1_rec<EffectSlot>(e);
  s.flags = 5;
  ps1_w16(e + 0x02, kind_word);
  std::memcpy(s.pos_b, ps1_to_host(r + 0x14), 6);
  return e;
}
// Makes one limited step of the turn, so callers repeat it every frame to come round to the home
// point.
void turn_home(Ps1Address r, i32 limit) {
  set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, r + kBossHome, yaw(r), limit)));
}

}  // namespace

// Scans the pool for a live record of the boss kind and returns the first; the answer is 0 when
// there is none, so test it before use.
Ps1Address lake_boss() {
  for (u32 s = 0; s < kPool40.slots; ++s) {
    const Ps1Address r = kPool40.first + kPool40.size * s;
    if ((b(r, 0) & 1) && b(r, 2) == kBossKind) return r;
  }
  return 0;
}

i32 St14_spawn_scene_hud_actor() {
  const Ps1Address r = Pool_take_class40_actor();
  // With no free record the boss is simply not placed, and the result is 0 either way.
  if (r == 0) return 0;
  set_b(r, 0, 1);
  auto& a = ps1_rec<BigActorRecord>(r);
  a.pos[0] = -260;
  a.pos[1] = 0;
  a.pos[2] = -5600;
  // The 16.16 copies must agree with the whole positions above: -260 is 0xFEFC as a 16-bit word,
  // and -5600 is 0xEA20.
  a.pos_fx[0] = static_cast<i32>(0xFEFC0000u);
  a.pos_fx[1] = 0;
  a.pos_fx[2] = static_cast<i32>(0xEA200000u);
  set_b(r, 2, kBossKind);
  set_b(r, kRecSubtype, 0);
  set_b(r, kRecSlot, 0);
  set_w(r, 0x0C, 0);
  set_b(r, kRecMode, 0);
  Hud_row_take(r, 0, 0, 81, 0x7080);
  return 0;
}
PC_R4_OVL(st14, St14_spawn_scene_hud_actor, 0x801010F4)

i32 St14_dispatch_boss_combat(Ps1Address r) {
  return stg::call({kBossModes, 1}, b(r, kRecMode), r, "lake boss mode table");
}
PC_R4_OVL(st14, St14_dispatch_boss_combat, 0x8010E9DC)

i32 St14_boss_init_combat(Ps1Address r) {
  auto& a = ps1_rec<BigActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  // Fourteen bytes take in the three speeds from 0x44 and the gravity at 0x4E.
  std::memset(ps1_to_host(r + 0x44), 0, 14);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_yaw(r, 2048);
  or_b(r, 0, 2);
  put_on_ground(r, func_80048E6C(r));
  func_8002F9C4(r, 0);
  Hud_life_gauge_blink_hold();
  set_w(r, 0x78, kBossProbe);
  set_b(r, 0x74, 0);
  set_h(r, kBossStun, 0);
  set_h(r, kBossCoreClosed, 0);
  set_h(r, kBossMessageGiven, 0);
  // Life is kept at 16 times the table's hit points. The knock-back limit in St14_boss_apply_hits
  // is scaled the same way, so change both together.
  const i32 life = params(r).hit_points * 16;
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_h(r, kBossChargeTimer, kChargeFrames);
  set_h(r, kBossSpinTimer, 0);
  set_w(r, kBossContact, 0);
  const i16 home[3] = {-256, -1, -5888};
  std::memcpy(ps1_to_host(r + kBossHome), home, 6);
  // The first combat frame reads these words before it registers any volume, so they have to be
  // empty by then.
  for (u32 i = 0; i < kBossVolumes; ++i) set_w(r, volume_hit(i), 0);
  clear_attacks(r);
  want_clip(r, 0);
  // The clip is started directly here, since the set-up does not pass through the clip change in
  // St14_boss_step_combat.
  func_800322A8(r, 0, 0);
  set_w(r, kRecMode, 1);  // mode 1; state, step and sub-step 0
  return 0;
}
PC_R4_OVL(st14, St14_boss_init_combat, 0x8010EA18)

i32 St14_boss_apply_hits(Ps1Address r) {
  // 0 means nothing to react to, 1 a stagger and -1 defeat.
  set_h(r, kBossHitResult, 0);
  // The piled-up damage drains by one point every fourth frame, so only hits in quick succession
  // add up to a stagger.
  if ((frame_counter() & 3) == 0 && h(r, kBossStun) != 0) set_h(r, kBossStun, h(r, kBossStun) - 1);
  // The armour is checked first: a hit on any volume but 0 cancels the core's damage of the same
  // frame. The low 24 bits hold the damage.
  for (u32 i = 1; i < kBossVolumes; ++i)
    if (w(r, volume_hit(i)) & 0xFFFFFF) {
      sound(r, kSoundDeflected);
      return 0;
    }
  const i32 damage = static_cast<i32>(w(r, volume_hit(0)) & 0xFFFFFF);
  if (damage == 0) return 0;
  if (h(r, kBossCoreClosed) != 0) {
    sound(r, kSoundDeflected);
    return 0;
  }
  set_h(r, 0x6E, c_sub(h(r, 0x6E), damage));
  set_h(r, kBossStun, c_add(h(r, kBossStun), damage));
  sound(r, kSoundHurt);
  // The flash lasts one frame, because St14_boss_step_combat puts 0x4210 back before it calls this
  // routine.
  ps1_rec<BigActorRecord>(r).colour = 0x7FFF;
  // Defeat returns at once, so the stagger test below cannot replace -1 with 1.
  if (h(r, 0x6E) <= 0) {
    set_h(r, 0x6E, 0);
    set_h(r, kBossHitResult, -1);
    return 0;
  }
  // Full life is a multiple of 16, so the quarter is exact: 1600 gives 3 * 400 = 1200. The flag
  // keeps the message to one showing.
  if (h(r, kBossMessageGiven) == 0 && h(r, 0x6E) <= c_mul(3, c_div(h(r, 0xB0), 4))) {
    set_h(r, kBossMessageGiven, 1);
    func_80053A08(0, 15);
  }
  if (h(r, kBossStun) >= params(r).knock_back * 16) set_h(r, kBossHitResult, 1);
  return 0;
}
PC_R4_OVL(st14, St14_boss_apply_hits, 0x8010ED0C)

i32 St14_boss_update_near_slots(Ps1Address r) {
  // Volume 5 widens while the spin's attack word is set. The size is written into the stage's
  // table, not into the record.
  ps1_store<i16>(kBossVolumeSizes + 2 * 5, w(r, attack(5)) != 0 ? 192 : 72);
  for (u32 i = 0; i < kBossVolumes; ++i) {
    // The old result is wiped before the volume is registered again, so a hit is counted in one
    // frame only.
    set_w(r, volume_hit(i), 0);
    const i32 joint = c_s8(ps1_r8(kBossVolumeJoints + i));
    const Ps1Address point = r + kBossVolumePoints + 8 * i;
    std::memcpy(ps1_to_host(point), ps1_to_host(static_cast<u32>(c_add(static_cast<i32>(r + 0x180), 8 * joint))), 8);
    func_800341BC(point, ps1_load<i16>(kBossVolumeSizes + 2 * i), 0, 0x8000, b(r, 1), r + volume_hit(i),
                  w(r, attack(i)) | 0x4080000u, 0, i == 0 ? 0 : 128);
  }
  return 0;
}
PC_R4_OVL(st14, St14_boss_update_near_slots, 0x8010EE98)

i32 St14_boss_update_contact_flags(Ps1Address r) {
  set_w(r, kBossContact, map_move_ground_flags(r));
  return 0;
}
PC_R4_OVL(st14, St14_boss_update_contact_flags, 0x8010EFF8)

i32 St14_boss_step_combat(Ps1Address r) {
  stg::save_previous_pose(r);
  ps1_rec<BigActorRecord>(r).colour = 0x4210;
  // This copy of the clip number is taken before any state routine can ask for another; the
  // comparison below depends on it.
  set_b(r, 0xAD, b(r, 0xAC));
  set_b(r, 0x75, b(r, 0x74));
  St14_boss_apply_hits(r);
  // The band counts how many of six limits the distance has reached, from 0 to 6, and sets the
  // speed of the charge.
  i32 band = 0;
  for (u32 i = 0; i < 6; ++i)
    if (static_cast<i32>(ps1_r32(kBossBands + 4 * i)) <= static_cast<i32>(player_dist(r))) ++band;
  set_b(r, kBossBand, band);
  set_w(r, kBossHomeDistance, static_cast<u32>(func_800302E4(r + 0x14, r + kBossHome)));
  stg::call({kBossStates, 1}, state(r), r, "lake boss state table");
  // The defeat routine has just switched to mode 2, so the clip, volumes and drawing are left out
  // for a boss that is done.
  if (b(r, kRecMode) == 2) return 0;
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), 0);
  else
    func_80032488(r);
  St14_boss_update_contact_flags(r);
  // The volumes sit on joints, so they are registered after the state's move and the clip's
  // advance.
  St14_boss_update_near_slots(r);
  if (drawn(r)) func_8002C8CC(r, 312, 512, 0);
  return 0;
}
PC_R4_OVL(st14, St14_boss_step_combat, 0x8010EB70)

i32 St14_boss_enter_state_1(Ps1Address r) {
  want_clip(r, 1);
  set_h(r, 0x44, kStalkSpeed);
  set_h(r, 0x46, 0);
  set_h(r, 0x4E, 0);
  set_h(r, kBossChargeTimer, kChargeFrames);
  // Apart from the set-up, this is where the core opens again, so states that close it must come
  // back through this routine.
  set_h(r, kBossCoreClosed, 0);
  enter(r, 1);
  return 0;
}
PC_R4_OVL(st14, St14_boss_enter_state_1, 0x8010F888)

i32 St14_boss_enter_charge_state(Ps1Address r) {
  want_clip(r, 2);
  speeds_zero(r);
  enter(r, 2);
  return 0;
}
PC_R4_OVL(st14, St14_boss_enter_charge_state, 0x8010F8B8)

i32 St14_boss_enter_turn_cue_state(Ps1Address r) {
  want_clip(r, 3);
  // The timer runs down only while stalking, so at least 57 stalking frames separate two spins.
  set_h(r, kBossSpinTimer, kSpinFrames);
  enter(r, 3);
  return 0;
}
PC_R4_OVL(st14, St14_boss_enter_turn_cue_state, 0x8010F8E4)

i32 St14_boss_enter_state_6(Ps1Address r) {
  want_clip(r, 6);
  // The core stays shut for the whole leap home, and hits on it are deflected.
  set_h(r, kBossCoreClosed, 1);
  speeds_zero(r);
  enter(r, 6);
  return 0;
}
PC_R4_OVL(st14, St14_boss_enter_state_6, 0x8010F900)

i32 St14_boss_test_hit_and_enter_state_4_or_5(Ps1Address r) {
  const i32 result = h(r, kBossHitResult);
  if (result == 0) return 0;
  // A spin can be cut short here, so its attack words are cleared lest the volumes keep hurting.
  // The numbers cross over: a stagger is state 4 with clip 5, defeat is state 5 with clip 4.
  clear_attacks(r);
  set_h(r, kBossStun, 0);
  set_h(r, kBossCoreClosed, 1);
  const bool stagger = result == 1;
  want_clip(r, stagger ? 5 : 4);
  enter(r, stagger ? 4 : 5);
  return 1;
}
PC_R4_OVL(st14, St14_boss_test_hit_and_enter_state_4_or_5, 0x8010F934)

i32 St14_boss_turn_to_target_pos(Ps1Address r) {
  turn_home(r, 128);
  return 0;
}
PC_R4_OVL(st14, St14_boss_turn_to_target_pos, 0x8010F9AC)

i32 St14_boss_enter_state_1_F0F0(Ps1Address r) { return St14_boss_enter_state_1(r); }
PC_R4_OVL(st14, St14_boss_enter_state_1_F0F0, 0x8010F0F0)

i32 St14_boss_step_close_turn(Ps1Address r) {
  if (St14_boss_test_hit_and_enter_state_4_or_5(r)) return 0;
  turn_to_player(r, 16);
  // Straying outranks both attacks.
  if (static_cast<i32>(w(r, kBossHomeDistance)) > kStrayLimit) return St14_boss_enter_state_6(r);
  // timer_out stands first so that the spin timer runs down even while the player is out of reach.
  if (timer_out(r, kBossSpinTimer) && static_cast<i32>(player_dist(r)) <= kSpinReach)
    return St14_boss_enter_turn_cue_state(r);
  // With no life left the charge is put off by another 114 frames instead of begun.
  if (timer_out(r, kBossChargeTimer)) {
    // The charge starts with its speeds at 0: the footfall and the move
    // below still run this frame.
    if (h(r, 0x6E) > 0)
      St14_boss_enter_charge_state(r);
    else
      set_h(r, kBossChargeTimer, kChargeFrames);
  }
  if (clip_frame(r) == 42 || clip_frame(r) == 12) {
    Camera_set_shake_from_distance(30, 100, 4000, r + 0x14);
    sound(r, kSoundFootfall);
  }
  move(r);
  return 0;
}
PC_R4_OVL(st14, St14_boss_step_close_turn, 0x8010F110)

i32 St14_boss_step_charge(Ps1Address r) {
  if (clip_done(r)) return St14_boss_enter_state_1(r);
  const u8 f = clip_frame(r);
  if (f == 18) set_h(r, 0x44, 1024);
  if (f == 21) {
    sound(r, kSoundChargeRush);
    // The farther the player, the faster the rush: band 0 gives 320 and band 6 gives 320 * 7 =
    // 2240.
    set_h(r, 0x44, c_mul(320, b(r, kBossBand) + 1));
    const u32 value = params(r).family[0] | kAttackMark;
    set_w(r, attack(0), value);
    set_w(r, attack(1), value);
  }
  if (f == 32) {
    sound(r, kSoundChargeStop);
    shake(r, 5000);
  }
  bool touched = false;
  // These words still hold last frame's results, since St14_boss_update_near_slots wipes them
  // after the state call.
  for (u32 i = 0; i < kBossVolumes; ++i) touched = touched || (w(r, volume_hit(i)) & kPlayerTouched) != 0;
  // Meeting the player or reaching frame 40 disarms and halts the boss; the clip then plays out
  // before stalking resumes.
  if (touched || f == 40) {
    set_w(r, attack(0), 0);
    set_w(r, attack(1), 0);
    set_h(r, 0x44, 0);
  } else if (h(r, 0x44) != 0) {
    turn_to_player(r, 48);
    move(r);
  }
  return 0;
}
PC_R4_OVL(st14, St14_boss_step_charge, 0x8010F268)

i32 Stg_step_boss_turn_and_sound_cue(Ps1Address r) {
  if (St14_boss_test_hit_and_enter_state_4_or_5(r)) return 0;
  set_yaw(r, c_add(yaw(r), 8));
  if (clip_frame(r) == 13) {
    sound(r, kSoundSpin);
    // Setting this word also widens volume 5 in the same frame, because the volumes are registered
    // later.
    set_w(r, attack(5), c_add(params(r).family[1], static_cast<i32>(kAttackMark)));
  }
  if (clip_done(r)) {
    set_w(r, attack(5), 0);
    St14_boss_enter_state_1(r);
  }
  return 0;
}
PC_R4_OVL(st14, Stg_step_boss_turn_and_sound_cue, 0x8010F424)

i32 St14_boss_state_4_return_on_fA7(Ps1Address r) {
  if (clip_done(r)) St14_boss_enter_state_1(r);
  return 0;
}
PC_R4_OVL(st14, St14_boss_state_4_return_on_fA7, 0x8010F4C4)

i32 St14_boss_finish_defeat_clip(Ps1Address r) {
  if (!clip_done(r)) return 0;
  // Without a free effect slot the defeat carries on, just without the effect.
  if (const Ps1Address e = effect_at(r, 0x0080)) set_b(e, 0x0D, 2);
  Stage_pickup_drop_first(r, r + 0x14);
  Hud_life_gauge_blink_clear();
  Hud_row_remove_object(r);
  clr_b(r, 0, 2);
  set_b(r, kRecMode, 2);
  enter(r, 0);
  return 0;
}
PC_R4_OVL(st14, St14_boss_finish_defeat_clip, 0x8010F4F4)

i32 St14_boss_finish_and_set_flag_50(Ps1Address r) {
  // One test guards both steps: no fade is asked for while the byte is set, and the flag and the
  // release wait until it is 0 again.
  if (ps1_r8(kMixerFadeByte) != 0) return 0;
  if (state(r) == 0) {
    Sound_request_mix_fade(16);
    set_b(r, kRecState, 1);
  } else if (state(r) == 1) {
    func_8001DA8C(kFlagBossBeaten);
    Sound_queue_command(39, 0, 0);
    // The release comes last, so nothing here touches the record after it.
    Pool_defer_class40_free(r);
  }
  return 0;
}
PC_R4_OVL(st14, St14_boss_finish_and_set_flag_50, 0x8010F9F8)

i32 St14_boss_start_jump(Ps1Address r) {
  turn_home(r, 128);
  if (!clip_done(r)) return 0;
  // The landing step keeps falling for as long as this byte is not 0.
  set_b(r, 0x74, 1);
  want_clip(r, 7);
  set_h(r, 0x44, 768);
  set_h(r, 0x46, -1152);
  set_h(r, 0x4E, kLeapGravity);
  sound(r, kSoundLeap);
  set_step(r, 1);
  return 0;
}
PC_R4_OVL(st14, St14_boss_start_jump, 0x8010F5E8)

i32 St14_boss_step_jump_to_clip_08(Ps1Address r) {
  turn_home(r, 128);
  fall(r);
  // The fall goes on through the clip change, whatever height the boss has reached.
  if (clip_done(r)) {
    set_step(r, 2);
    want_clip(r, 8);
  }
  return 0;
}
PC_R4_OVL(st14, St14_boss_step_jump_to_clip_08, 0x8010F660)

i32 St14_boss_step_landing_and_spawn_gate(Ps1Address r) {
  turn_home(r, 128);
  if (b(r, 0x74) != 0) {
    fall(r);
    return 0;
  }
  want_clip(r, 9);
  set_h(r, kBossLandingTimer, 0);
  set_h(r, kBossShakes, 3);
  sound(r, kSoundLand);
  const Ps1Address e = effect_at(r, 0x0680);
  if (e != 0) set_w(e, 0x0C, 0x01000000);
  // The effect's address is stored even when it is 0, so a reader has to test it.
  set_w(r, kBossLandingEffect, e);
  set_step(r, 3);
  return 0;
}
PC_R4_OVL(st14, St14_boss_step_landing_and_spawn_gate, 0x8010F6C8)

}  // namespace st14
