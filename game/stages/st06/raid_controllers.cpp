// Stage overlay 0x06: the city hall raid's two controllers (the linked-slot
// controller that spawns, links and counts the hover machines and the actors
// they carry, and the cue controller that watches seven breakable tiles and
// raises the raid's cue flags), the plumes of rising quads, the texture-row
// scroller, the bobbing target, the path prop and the small table entries.
#include <algorithm>

#include "console/gte/geom.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st06/raid.h"

namespace st06 {
namespace {

// The matrix at 0x8C is 32 bytes long and ends where the position copy at 0xAC begins, so the two
// can be written in either order.
constexpr u32 kRecAngleX = 0x54, kRecBank = 0x58, kRecCopy = 0xAC, kRecColour = 0xB4, kRecMatrix = 0x8C;
constexpr u32 kRecProbe = 0x78;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
// Only the mode byte moves. State and step keep their old values, so a caller whose next mode
// starts from state 0 must clear the state itself or use next_mode_fresh.
void next_mode(Ps1Address r) { wb(r, kRecMode, rb(r, kRecMode) + 1); }
// Mode + 1 with state, step and sub-step 0.
void next_mode_fresh(Ps1Address r) {
  next_mode(r);
  ps1_w8(r + kRecState, 0);
  // The halfword write clears step and sub-step together.
  ps1_w16(r + kRecStep, 0);
}

// Bit s of the mask stands for linked slot s. The bit, not the table word, says whether a slot is
// in use: retire drops the bit and leaves the address in the table.
u16 live_mask() { return ps1_r16(kLinkedLiveMask); }
void set_live_mask(u32 m) { ps1_w16(kLinkedLiveMask, c_u16(static_cast<i32>(m))); }
bool slot_live(u32 s) { return (live_mask() >> s & 1) != 0; }
Ps1Address linked(u32 s) { return ps1_r32(kLinkedSlotTable + 4 * s); }
void add_count(Ps1Address a) { ps1_w8(a, c_u8(ps1_r8(a) + 1)); }

// The i16 and 16.16 position of a record from whole units.
void set_position(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(r + 0x14 + 2 * a, c_u16(v[a]));
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  }
}
// Needed after code that moves only the i16 position, so that the 16.16 copy does not hold the old
// place.
void fx_from_i16(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(h16(r + 0x14 + 2 * a), 16)));
}
void copy_position(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + kRecCopy + 2 * a, ps1_r16(r + 0x14 + 2 * a));
}
// The row's i16 x, y, z and yaw (at `at`): position, angle x and bank 0.
void place_from_row(Ps1Address r, Ps1Address at) {
  set_position(r, h16(at), h16(at + 2), h16(at + 4));
  ps1_w16(r + kRecAngleX, 0);
  ps1_w16(r + kRecYaw, ps1_r16(at + 6));
  ps1_w16(r + kRecBank, 0);
}

// ---- Linked slots -------------------------------------------------------

// The first free slot of 3-6, or 0 when all four are in use.
u32 free_linked_slot() {
  for (u32 s = kMachineSlots; s < kLinkedSlots; ++s)
    if (!slot_live(s)) return s;
  // 0 can mean "none" because slot 0 belongs to a machine and the scan starts at kMachineSlots.
  return 0;
}

// Carries out the requests a machine has raised in its request byte, in the order attach, detach,
// destroyed. Each bit is cleared before its work is done, so a request is answered once. With
// attach and detach raised together, the new actor is linked and then let go in the same call.
void answer_requests(Ps1Address m) {
  u8 req = rb(m, kMachineRequests);
  if (req & kRequestAttach) {
    req = static_cast<u8>(req & ~kRequestAttach);
    wb(m, kMachineRequests, req);
    i32 subtype = 0;
    const u8 stop = rb(m, kMachineStop);
    // Subtype 1 needs a stop from 2 to 5, kFlagTilesC still clear and a random value whose low two
    // bits are not 0, which holds for three values in four. Otherwise the subtype stays 0.
    if (stop >= 2 && stop <= 5 && (ps1_r16(m + kMachineRandom) & 3) != 0 && !flag(kFlagTilesC)) subtype = 1;
    // With no free slot the request is dropped, since its bit is already cleared. The machine has
    // to raise it again.
    if (const u32 s = free_linked_slot()) Stg_linked_slot_create(m, static_cast<i32>(s), subtype);
  }
  if (req & kRequestDetach) {
    req = static_cast<u8>(req & ~kRequestDetach);
    wb(m, kMachineRequests, req);
    if (const Ps1Address a = ps1_r32(m + kLinkPartner)) {
      // The actor goes to state 1 and the link is cleared on both sides, so neither record keeps
      // the other's address.
      wb(a, kRecState, 1);
      ps1_w32(a + kLinkPartner, 0);
      ps1_w32(m + kLinkPartner, 0);
    }
  }
  if (req & kRequestDestroyed) {
    req = static_cast<u8>(req & ~kRequestDestroyed);
    wb(m, kMachineRequests, req);
    // The actor is put in state 2 but stays linked; retire breaks the link later. The destroyed
    // count rises even when the machine has no partner.
    if (const Ps1Address a = ps1_r32(m + kLinkPartner)) wb(a, kRecState, 2);
    add_count(kLinkedDestroyedCount);
  }
}

// A record that reported its end: unlinked and out of the live mask; the
// linked actors are freed.
void retire(u32 s, Ps1Address r) {
  ps1_w8(r, 0);
  // The partner is read before the link is cleared, because its own link back must be cleared too.
  // Otherwise it would keep the address of a record that may be reused.
  const Ps1Address partner = ps1_r32(r + kLinkPartner);
  ps1_w32(r + kLinkPartner, 0);
  if (partner != 0) ps1_w32(partner + kLinkPartner, 0);
  if (rb(r, 2) == kLinkedActorKind) add_count(kLinkedEndedCount);
  // Only slots from kMachineSlots up are released here. A machine's record is just switched off
  // through its flags byte.
  if (s >= kMachineSlots) func_80031824(r);
  set_live_mask(live_mask() & ~(1u << s));
}

}  // namespace

// State 0 takes one record for each linked slot and fills it from its spawn row. State 1 waits for
// the scene to start and state 2 for it to end, and then the controller moves to its next mode
// with state and step cleared.
i32 St06_init_city_hall_linked_slots(Ps1Address c) {
  switch (rb(c, kRecState)) {
    case 0:
      wb(c, kRecState, 1);
      for (u32 s = 0; s < kLinkedSlots; ++s) {
        // A spawn row is 16 bytes: four header bytes, four spawn bytes, then x, y, z and yaw as
        // halfwords.
        const Ps1Address row = kLinkedSpawnRows + 16 * s;
        const Ps1Address r = Pool_take_class20_actor();
        // MENDED: the console left a full pool's table entry as it was (a
        // record of an earlier raid, or of no one); 0 names no record, and
        // the placement and the step leave the slot out.
        ps1_w32(kLinkedSlotTable + 4 * s, r);
        if (r == 0) continue;
        auto& h = ps1_rec<ObjectHeader>(r);
        h.flags = rb(row, 0);
        h.kind = rb(row, 1);
        h.slot = rb(row, 2);
        h.subtype = rb(row, 3);
        ps1_w32(r + kRecMode, 0);
        wb(r, 0x0C, rb(row, 4) | 0x10);  // drop-in start
        for (u32 b = 1; b < 4; ++b) ps1_w8(r + 0x0C + b, rb(row, 4 + b));
        place_from_row(r, row + 8);
        // Slot 5 starts linked to slot 1, whose table entry is already filled because the loop
        // runs upwards. The link is one-way here: slot 1 gets no address back.
        ps1_w32(r + kLinkPartner, s == 5 ? linked(1) : 0);
      }
      break;
    case 1:
      if (ps1_r8(kSceneWorkAddr) != 0) {
        wb(c, kRecState, 2);
        ps1_w16(c + kRecStep, 0);
      }
      break;
    case 2:
      if (ps1_r8(kSceneWorkAddr) == 0) next_mode_fresh(c);
      break;
    default: break;
  }
  return 0;
}

// Puts the spawned records at their starting places. Both counts and the live mask start afresh,
// links made at spawning are cleared, and a slot without a record gets no live bit. A row here is
// 12 bytes: four spawn bytes, then x, y, z and yaw.
i32 St06_place_city_hall_linked_slots(Ps1Address c) {
  ps1_w8(kLinkedEndedCount, 0);
  ps1_w8(kLinkedDestroyedCount, 0);
  u32 mask = 0;
  for (u32 s = 0; s < kLinkedSlots; ++s) {
    const Ps1Address r = linked(s);
    if (r == 0) continue;
    const Ps1Address row = kLinkedPlaceRows + 12 * s;
    wb(r, kRecMode, 0);
    mask |= 1u << s;
    for (u32 b = 0; b < 4; ++b) ps1_w8(r + 0x0C + b, rb(row, b));
    place_from_row(r, row + 4);
    ps1_w32(r + kLinkPartner, 0);
  }
  set_live_mask(mask);
  next_mode(c);
  return 0;
}

// Chooses which machines may travel and stores them as a bit mask, bit s for slot s. Moving
// machines are counted first, then linked actors if fewer than two machines move, and that total
// decides how many more are picked. Returns 1 once 18 actors have ended, which makes the step stop
// sending machines out.
i32 Stg_select_city_hall_linked_slots(Ps1Address c) {
  u32 selection = 0, moving = 0, count = 0;
  bool standing = false;
  // A moving, dead or absent machine keeps the value 0, so it compares as the shortest distance.
  u32 value[kMachineSlots] = {0, 0, 0};
  for (u32 s = 0; s < kMachineSlots; ++s) {
    const Ps1Address m = linked(s);
    if (!slot_live(s) || m == 0) continue;
    if (ps1_r16(m + kMachineFlags) & kMachineMoving) {
      ++moving;
      selection |= 1u << s;
    } else {
      value[s] = ps1_r32(m + kMachineDistance);
      standing = true;
    }
  }
  count = moving;
  if (moving < 2)
    for (u32 s = kMachineSlots; s < kLinkedSlots; ++s) {
      // The halfword covers the mode byte and the byte after it, so an actor is left out of the
      // count only when the mode is 4 and the next byte is 0.
      const Ps1Address a = linked(s);
      if (slot_live(s) && a != 0 && ps1_r16(a + kRecMode) != 4) ++count;
    }
  // At a count of three, one more machine is added: the one with the largest distance. With slot 0
  // moving, distances 500 and 300 in slots 1 and 2, and two linked actors counted, slot 1 is added
  // and the mask becomes 0b011. Above three, only the moving machines remain selected.
  if (count == 3) {
    u32 best = value[1] >= value[0] ? 1 : 0;
    if (value[2] > value[best]) best = 2;
    selection |= 1u << best;
  } else if (count < 3) {
    // Below three, the two machines with the larger distances are taken. For 900, 400 and 600,
    // slot 2 is not below the smaller of the others, so it is taken together with slot 0, giving
    // 0b101.
    if (value[2] < std::min(value[0], value[1]))
      selection = 0b011;
    else
      selection = 0b100 | (value[0] >= value[1] ? 0b001 : 0b010);
  }
  wb(c, kControllerSelection, static_cast<i32>(selection));
  // One live machine that is not moving is enough to hold the gauge's blink.
  if (standing)
    Hud_life_gauge_blink_hold();
  else
    Hud_life_gauge_blink_clear();
  return ps1_r8(kLinkedEndedCount) > 17 ? 1 : 0;
}

// Creates a linked actor on top of its machine, with the same position and yaw, and ties the two
// together both ways. The slot must be a free one from 3 to 6, as its bit is set and its table
// entry overwritten. When the pool is empty nothing changes, and the machine stays without a
// partner.
void Stg_linked_slot_create(Ps1Address m, i32 slot, i32 subtype) {
  const Ps1Address a = Pool_take_class20_actor();
  if (a == 0) return;
  const u32 s = static_cast<u32>(slot);
  ps1_w32(kLinkedSlotTable + 4 * s, a);
  auto& h = ps1_rec<ObjectHeader>(a);
  h.kind = kLinkedActorKind;
  h.subtype = c_u8(subtype);
  h.slot = 0;
  h.flags = 1;
  // The second spawn byte is the actor's number among the four carried slots: slot 3 gives 0, slot
  // 6 gives 3.
  const u8 spawn[4] = {2, c_u8(slot - 3), 0, 1};
  for (u32 b = 0; b < 4; ++b) h.spawn[b] = spawn[b];
  ps1_w32(a + kLinkPartner, m);
  ps1_w32(m + kLinkPartner, a);
  set_live_mask(live_mask() | 1u << s);
  for (u32 w = 0; w < 3; ++w) {
    ps1_w16(a + 0x14 + 2 * w, ps1_r16(m + 0x14 + 2 * w));
    ps1_w32(a + 0x1C + 4 * w, ps1_r32(m + 0x1C + 4 * w));
  }
  ps1_w16(a + kRecAngleX, 0);
  ps1_w16(a + kRecYaw, ps1_r16(m + kRecYaw));
  ps1_w16(a + kRecBank, 0);
}

// The controller's running step: select, pass the choice to the machines, answer their requests,
// retire finished records, then check the end conditions. The selection must come first because
// the loop reads it back from the controller.
i32 Stg_step_city_hall_linked_slots(Ps1Address c) {
  const i32 result = Stg_select_city_hall_linked_slots(c);
  const u8 selection = rb(c, kControllerSelection);
  // The live mask is read anew for each slot, so an actor created for a machine in a lower slot is
  // already visited in this same pass.
  for (u32 s = 0; s < kLinkedSlots; ++s) {
    if (!slot_live(s)) continue;
    const Ps1Address r = linked(s);
    if (r == 0) continue;
    if (rb(r, 2) == kMachineKind) {
      u16 f = ps1_r16(r + kMachineFlags);
      // Travel and seen are kept as opposites: setting one clears the other. Once the select step
      // returns 1, every live machine gets seen, whatever its selection bit.
      if ((selection >> s & 1) != 0 && result == 0)
        f = static_cast<u16>((f | kMachineTravel) & ~kMachineSeen);
      else
        f = static_cast<u16>((f | kMachineSeen) & ~kMachineTravel);
      ps1_w16(r + kMachineFlags, f);
      answer_requests(r);
    }
    // Retire zeroes the flags byte, so testing it as well keeps a record from being retired and
    // counted twice.
    if ((rb(r, 0x0C) & kRequestFinished) != 0 && rb(r, 0) != 0) retire(s, r);
  }
  // The flag needs exactly three ended actors with at most two destroyed requests counted, so it
  // is not raised if all three were destroyed.
  if (ps1_r8(kLinkedEndedCount) == 3 && ps1_r8(kLinkedDestroyedCount) <= 2) set_flag(kFlagLinkedEnded);
  if (live_mask() == 0) {
    next_mode(c);
    // The state must be 0 here, because the music wait that also runs on this controller sets its
    // volume and timer in state 0.
    wb(c, kRecState, 0);
  }
  return 0;
}

// State 0 starts the fade and a count of 300. State 1 takes one off per call, and the call that
// reaches 0 sets kFlagSlotsGone and gives up the controller. That flag is what the cue controller
// waits for before its last cue.
i32 St06_wait_music_10_then_set_flag_628(Ps1Address c) {
  if (rb(c, kRecState) == 0) {
    ps1_w16(kCdVolumeLevel, 127);
    Sound_request_mix_fade(16);
    ps1_w32(c + kControllerTimer, 300);
    wb(c, kRecState, 1);
  } else if (rb(c, kRecState) == 1) {
    const u32 t = ps1_r32(c + kControllerTimer) - 1;
    ps1_w32(c + kControllerTimer, t);
    if (t == 0) {
      set_flag(kFlagSlotsGone);
      Pool_defer_classE0_free(c);
    }
  }
  return 0;
}

i32 St06_dispatch_city_hall_linked_slots(Ps1Address c) {
  return stg::call({kLinkedSlotModes, 1}, rb(c, kRecMode), c, "linked-slot controller mode");
}

// ---- Raid cue controller -----------------------------------------------

namespace {

// The tile is looked up in the map again on each call, so the value is the current one and no tile
// address is kept.
i32 tile_hp(u32 i) { return Stage_idx_record_hp(Map_cell_tile(kRaidTilePoints + 8 * i)); }
Ps1Address plume(u32 k) { return ps1_r32(kPlumeSlots + 4 * k); }

// A cue: flag 1569 and the cue's own flag, once the player is made immune.
bool cue(u32 n) {
  // If the player call does not return 1, no flag is set and the result is false. The caller's own
  // conditions then decide whether the cue is tried again on a later step.
  if (Player_disable_hits_if_alive() != 1) return false;
  set_flag(kFlagRaidCue);
  set_flag(n);
  return true;
}

}  // namespace

// Prepares the cue controller: two helper objects, the six plumes and the first hit point reading.
// If the raid is already done it goes straight to mode 2 and spawns nothing.
i32 St06_init_city_hall_map_slots(Ps1Address c) {
  if (flag(kFlagRaidDone)) {
    wb(c, kRecMode, 2);
    return 0;
  }
  const Ps1Address e = Pool_take_classE0_object();
  if (e != 0) {
    auto& h = ps1_rec<ObjectHeader>(e);
    h.flags = 1;
    h.kind = 19;
    h.subtype = 0;
    h.slot = 0;
    for (u8& b : h.spawn) b = 0;
  }
  ps1_w32(c + kCueControllerChild, e);
  if (const Ps1Address o = func_80031518()) {
    auto& h = ps1_rec<ObjectHeader>(o);
    h.flags = 1;
    h.kind = 15;
    h.subtype = 0;
    for (u8& b : h.spawn) b = 0;
  }
  for (u32 k = 0; k < kPlumes; ++k) {
    const Ps1Address p = func_80031618();
    // MENDED: a plume the full bank could not give stays 0 (the console kept
    // the word of an earlier raid); the lighting and the release skip it.
    ps1_w32(kPlumeSlots + 4 * k, p);
    if (p == 0) continue;
    auto& h = ps1_rec<ObjectHeader>(p);
    h.flags = 1;
    h.kind = 12;
    h.subtype = 0;
    const u8 spawn[4] = {0, 0, c_u8(static_cast<i32>(k)), 0};
    for (u32 b = 0; b < 4; ++b) h.spawn[b] = spawn[b];
    // The starting states differ by two and wrap as bytes: plumes 0 to 3 get 6, 4, 2 and 0, plumes
    // 4 and 5 get 254 and 252.
    h.state = c_u8(6 - 2 * static_cast<i32>(k));
    h.step = 0;
  }
  // This first reading is the base for the sampling step, so only points lost after this moment
  // count as progress.
  for (u32 i = 0; i < kRaidTiles; ++i) ps1_w32(kRaidTileHp + 4 * i, static_cast<u32>(tile_hp(i)));
  wb(c, kRecState, 0);
  next_mode(c);
  return 0;
}

// Returns the lowest hit points among the tiles that lost some since the last call, or
// kRaidProgressIdle when none did. If one tile falls from 200 to 150 and another from 90 to 60,
// the result is 60. Each call replaces the stored values, so a loss is reported once; a second
// call in the same step would miss it.
i32 St06_sample_raid_tile_progress() {
  i32 value = kRaidProgressIdle;
  for (u32 i = 0; i < kRaidTiles; ++i) {
    const i32 hp = tile_hp(i);
    if (hp < static_cast<i32>(ps1_r32(kRaidTileHp + 4 * i))) value = std::min(value, hp);
    ps1_w32(kRaidTileHp + 4 * i, static_cast<u32>(hp));
  }
  return value;
}

// Lights the plumes one after another as the tiles weaken. The thresholds fall, so the first one
// not reached ends the search: a value of 70 enables plumes 0, 1 and 2 and stops at 61. Nothing is
// switched off here, so plumes stay lit when the next sample is idle.
void St06_update_raid_progress_effects(i32 value) {
  constexpr i32 kThresholds[kPlumes] = {155, 124, 93, 61, 30, 0};
  for (u32 k = 0; k < kPlumes; ++k) {
    if (value > kThresholds[k]) return;
    if (const Ps1Address p = plume(k)) ps1_w8(p + kPlumeEnable, 1);
  }
  // Reached only when the value is 0 or less. From then on the plumes restart their particles at
  // the height in kPlumeHeights instead of the base's own y.
  for (u32 k = 0; k < kPlumes; ++k)
    if (const Ps1Address p = plume(k)) ps1_w16(p + kPlumeAltHeight, 1);
}

// Samples the tiles once and lights the plumes even during a scene, then raises at most one cue
// per call. The three tile cues come in order, since B needs A and C needs both. A hit that leaves
// 60 points while no flag is set raises only A; B waits for a later loss that leaves 62 or less.
i32 Stg_step_raid_progress_cues(Ps1Address c) {
  const i32 value = St06_sample_raid_tile_progress();
  St06_update_raid_progress_effects(value);
  if (rb(c, kRecState) == 0) {
    if (ps1_r8(kSceneWorkAddr) != 0) return 0;
    const bool a = flag(kFlagTilesA), b = flag(kFlagTilesB), cc = flag(kFlagTilesC);
    if (flag(kFlagLinkedEnded) && !flag(kFlagThreeEnded) && cue(kFlagThreeEnded)) return 0;
    if (value <= 125 && !a && !b && !cc && cue(kFlagTilesA)) return 0;
    if (value <= 62 && a && !b && !cc && cue(kFlagTilesB)) return 0;
    if (value == 0 && a && b && !cc && cue(kFlagTilesC)) {
      if (!flag(kFlagTilesDown)) set_flag(kFlagTilesDown);
      return 0;
    }
    // After this last cue, state 1 raises no more cues. It still records a tile that reaches 0 and
    // waits for kFlagRaidDone.
    if (flag(kFlagSlotsGone) && !flag(kFlagRaidOver) && cue(kFlagRaidOver)) wb(c, kRecState, 1);
  } else if (rb(c, kRecState) == 1) {
    if (value == 0 && !flag(kFlagTilesDown)) set_flag(kFlagTilesDown);
    if (flag(kFlagRaidDone)) {
      Sound_request_mix_fade(16);
      next_mode(c);
      wb(c, kRecState, 0);
    }
  }
  return 0;
}

i32 St06_release_raid_progress_effects(Ps1Address c) {
  for (u32 k = 0; k < kPlumes; ++k)
    if (const Ps1Address p = plume(k)) func_80031988(p);
  func_800319F4(c);
  return 0;
}

i32 St06_dispatch_raid_progress_cues(Ps1Address c) {
  // The table is shared: the cue controller's modes start at entry 6, while the texture scroller
  // uses the entries from 4.
  return stg::call({kRaidCueModes, 1}, 6u + rb(c, kRecMode), c, "raid cue controller mode");
}

// ---- Plumes ---------------------------------------------------------------

namespace {

// Each plume owns 128 bytes, which hold 16 particles of 8 bytes.
Ps1Address particle(u32 k, u32 i) { return kPlumeParticles + 128 * k + 8 * i; }
Ps1Address plume_base(u32 k) { return kPlumeBases + 8 * k; }
void particle_at(Ps1Address q, Ps1Address base, i32 y) {
  ps1_w16(q, c_u16(c_sub(h16(base), psyq_rand() & 0x7F)));
  ps1_w16(q + 2, c_u16(y));
  ps1_w16(q + 4, c_u16(c_sub(h16(base + 4), psyq_rand() & 0x7F)));
}

}  // namespace

// Does nothing until the plume is enabled. It then spreads the particles into a ready column, each
// 40 units of y further from the base, so particle 15 starts 600 away. Setting the selector hands
// over to the step.
i32 Stg_init_jittered_quad_effect(Ps1Address e) {
  if (rb(e, kPlumeEnable) != 1) return 0;
  const u32 k = rb(e, kPlumeColumn);
  const Ps1Address base = plume_base(k);
  for (u32 i = 0; i < kPlumeParticleCount; ++i) {
    const Ps1Address q = particle(k, i);
    ps1_w16(q, c_u16(c_sub(h16(base), psyq_rand() & 0x7F)));
    ps1_w16(q + 2, c_u16(c_sub(h16(base + 2), 40 * static_cast<i32>(i))));
    ps1_w16(q + 4, c_u16(c_sub(h16(base + 4), psyq_rand() & 0x7F)));
  }
  wb(e, kPlumeSelector, 1);
  return 0;
}

// Moves, draws and recycles a plume's particles. Counter and phase together make a cycle of 512
// steps, and each particle has an age n from 0 to 15 that rises every 32 steps, so one particle
// restarts every 32 steps.
i32 Stg_step_jittered_quad_effect(Ps1Address e) {
  if (rb(e, kPlumeEnable) != 1) return 0;
  const u32 k = rb(e, kPlumeColumn);
  const i32 counter = rb(e, kPlumeCounter), phase = rb(e, kPlumePhase) & 1;
  const i32 b = counter / 32, fine = counter & 31;
  // Particles below split are the older group. At phase 0 and counter 40, b is 1 and split is 15,
  // so particles 0 to 14 have ages 1 to 15 and particle 15 has just restarted at age 0.
  const i32 split = phase == 1 ? 8 - b : (counter < 32 ? 0 : 16 - b);
  const Ps1Address base = plume_base(k);
  for (i32 i = 0; i < static_cast<i32>(kPlumeParticleCount); ++i) {
    const i32 n = i < split ? b + i + 8 * phase : i - split;
    const Ps1Address p = Effect_take_sprite_primitive();
    const Ps1Address q = particle(k, static_cast<u32>(i));
    // The sideways drift happens on even counts only, while y falls by 0 to 7 on every step.
    if ((counter & 1) == 0) {
      ps1_w16(q, c_u16(c_sub(h16(q), psyq_rand() & 7)));
      ps1_w16(q + 4, c_u16(c_sub(h16(q + 4), psyq_rand() & 3)));
    }
    ps1_w16(q + 2, c_u16(c_sub(h16(q + 2), psyq_rand() & 7)));
    // A full sprite queue gives no primitive: the particle still moves.
    if (p != 0) {
      // Each colour byte fades from 0x40 at birth to 1 at the end: 64 less 3 for the fine part and
      // 60 for age 15. It cannot drop below 0, so no borrow spoils the neighbouring bytes.
      ps1_w32(p + 0x04, 0x2E404040u - static_cast<u32>(fine >> 3) * 0x010101u - static_cast<u32>(n) * 0x040404u);
      ps1_w16(p + 0x08, ps1_r16(q));
      ps1_w16(p + 0x0A, ps1_r16(q + 2));
      ps1_w32(p + 0x0C, 0x3D48001Fu);
      ps1_w32(p + 0x10, static_cast<u32>(static_cast<i32>(h16(q + 4))));
      ps1_w32(p + 0x14, 0x004E003Fu);
      // Over the same life this value grows from 256 to 511.
      ps1_w32(p + 0x18, static_cast<u32>(n * 16 + (fine >> 1) + 256));
      ps1_w32(p + 0x1C, 0x201F);
      ps1_w32(p + 0x20, 0);
      ps1_w16(p + 0x24, 0x203F);
    }
    // True for the particle of age 15 on the last of its 32 steps. It is moved back after its
    // primitive is filled, so this step still shows the old place.
    if (fine == 31 && (i == split - 1 || (split == 0 && i == 15))) {
      const i32 y = ps1_r16(e + kPlumeAltHeight) == 1 ? h16(kPlumeHeights + 2 * k) : h16(base + 2);
      particle_at(q, base, y);
    }
  }
  const u8 next = c_u8(counter + 1);
  wb(e, kPlumeCounter, next);
  // The counter is a byte, so it returns to 0 after 255, and the phase flips there to keep the
  // ages continuous across the two halves.
  if (next == 0) wb(e, kPlumePhase, phase ^ 1);
  return 0;
}

// ---- Texture-row scroller -------------------------------------------------

i32 St06_init_texture_u_scroll(Ps1Address r) {
  // For this record the word at 0x1C holds the model's address, not a 16.16 position. The step
  // reads it from there.
  ps1_w32(r + 0x1C, func_8003AC24(kTextureScrollId));
  next_mode(r);
  return 0;
}

// Shifts the texture u bytes of eight rows in section 0 and four in section 1 by the same amount.
// The bytes between them are left alone.
i32 St06_step_texture_u_scroll(Ps1Address r) {
  const Ps1Address model = ps1_r32(r + 0x1C);
  constexpr Ps1Address kPair = kGameLocalsAddr + 0x5E0;  // the node pair read's four words
  i32 delta = 1;
  const u32 rows[2] = {8, 4};
  for (u32 section = 0; section < 2; ++section) {
    Stage_node_pair_read(kPair, model, section, 2);
    const Ps1Address table = ps1_r32(kPair + 8);
    for (u32 row = 0; row < rows[section]; ++row) {
      const Ps1Address at = table + 8 * row;
      // The very first byte, read before it is changed, decides for both sections. At 160 the
      // shift becomes -31, giving 129, so the value then runs from 129 to 160 in a loop of 32
      // steps.
      if (section == 0 && row == 0 && ps1_r8(at) >= 160) delta = -31;
      for (u32 c = 0; c < 4; ++c) ps1_w8(at + 2 * c, c_u8(ps1_r8(at + 2 * c) + delta));
    }
  }
  return 0;
}

i32 St06_dispatch_texture_u_scroll(Ps1Address r) {
  return stg::call({kRaidCueModes, 1}, 4u + rb(r, kRecMode), r, "texture scroller mode");
}

i32 St06_dispatch_slot0_follower(Ps1Address r) {
  return stg::call({kSlot0FollowerModes, 1}, rb(r, kRecMode), r, "slot-0 follower mode");
}

// ---- Bobbing target -------------------------------------------------------

namespace {

// The damage block at +0xCC.
constexpr u32 kDmgFlags = 0x00, kDmgCircle = 0x02, kDmgBob = 0x04, kDmgHp = 0x08, kDmgPrevHp = 0x0C, kDmgHit = 0x10;
// These bytes lie in the record itself, not in the damage block. Death phase 0 is alive, 1 the run
// of bursts, 2 the lasting effect.
constexpr u32 kDeathPhase = 0x0A, kDeathCounter = 0x0C, kBankIndex = 0x0D;
constexpr Ps1Address kLocalOffset = kGameLocalsAddr + 0xAC0;  // Offset_rotate_y's result, then its i16 form

// The bob of the current phase: the sine entry's high byte, signed.
i32 bob(Ps1Address d) { return c_sra(h16(kSinTable + 2 * (ps1_r16(d + kDmgBob) & 63)), 8); }
// Must run before the step changes anything, or the previous pose would equal the new one.
void save_previous(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(r + 0x2C + 2 * a, ps1_r16(r + 0x14 + 2 * a));
    ps1_w32(r + 0x34 + 4 * a, ps1_r32(r + 0x1C + 4 * a));
    ps1_w16(r + 0x5C + 2 * a, ps1_r16(r + kRecAngleX + 2 * a));
  }
}
// Writes only the i16 height; finish_frame brings the 16.16 copy into line afterwards.
void set_y(Ps1Address r, i32 y) { ps1_w16(r + 0x16, c_u16(y)); }
void set_angles(Ps1Address r, i32 x, i32 yaw, i32 z) {
  ps1_w16(r + kRecAngleX, c_u16(x));
  ps1_w16(r + kRecYaw, c_u16(yaw));
  ps1_w16(r + kRecBank, c_u16(z));
}
void finish_frame(Ps1Address r) {
  fx_from_i16(r);
  St06_update_bobbing_actor_matrix(r);
  copy_position(r);
}
// The circle: angle and yaw + 2, x and z on a circle of radius 11/16 of
// sine's unit round (0, centre z).
void circle_step(Ps1Address r, Ps1Address d, i32 centre_z) {
  const i32 angle = c_angle(c_add(ps1_r16(d + kDmgCircle), 2));
  ps1_w16(d + kDmgCircle, c_u16(angle));
  ps1_w16(r + kRecYaw, c_u16(c_angle(c_add(h16(r + kRecYaw), 2))));
  ps1_w16(r + 0x14, c_u16(c_sra(c_mul(rsin(angle), 11), 4)));
  ps1_w16(r + 0x18, c_u16(c_add(c_sra(c_mul(rcos(angle), 11), 4), centre_z)));
  set_y(r, bob(d) - 3072);
}
// The point 0xE000 ahead of the target along its yaw, as i16 at kLocalOffset + 16.
void ahead_point(Ps1Address r) {
  Offset_rotate_y(kLocalOffset, h16(r + kRecYaw), 0xE000, 0, 0);
  func_80030150(kLocalOffset, kLocalOffset + 16);
  for (u32 a = 0; a < 3; ++a)
    ps1_w16(kLocalOffset + 16 + 2 * a, c_u16(c_add(h16(kLocalOffset + 16 + 2 * a), h16(r + 0x14 + 2 * a))));
}

}  // namespace

// While the target is dying, the bank angle comes from a table, one entry per call. The index byte
// keeps counting and only the lookup is reduced, so index 40 reads entry 4.
void St06_update_bobbing_actor_matrix(Ps1Address r) {
  if (rb(r, kDeathPhase) != 0) {
    const u8 i = rb(r, kBankIndex);
    ps1_w16(r + kRecBank, ps1_r16(kBobbingBanks + 2 * (i % 36u)));
    wb(r, kBankIndex, i + 1);
  }
  GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  const GteVectorLong scale = ps1_rec<GteVectorLong>(kBobbingScale);
  ScaleMatrix(&m, &scale);
  RotMatrixY(h16(r + kRecYaw), &m);
  RotMatrixZ(h16(r + kRecBank), &m);
  ps1_rec<GteMatrix>(r + kRecMatrix) = m;
}

// Takes the hit recorded for the target and then runs the death effects. The low 24 bits of the
// hit word are the damage, and a hit counts only if one of the bits in 0x38000000 is also set.
void St06_step_damage_and_death_fx(Ps1Address r, Ps1Address d) {
  const u32 hit = ps1_r32(d + kDmgHit);
  const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
  if (damage != 0 && (hit & 0x38000000u) != 0) {
    if (ps1_r16(d + kDmgFlags) & 1) {
      const i32 hp = static_cast<i32>(ps1_r32(d + kDmgHp));
      ps1_w32(d + kDmgPrevHp, static_cast<u32>(hp));
      const i32 left = c_sub(hp, damage);
      ps1_w32(d + kDmgHp, static_cast<u32>(left));
      func_8001A050(160, r + 0x14);
      ps1_w32(r + kRecColour, 0xFFFFFF);
      if (left <= 0) {
        // Clearing the flag stops further damage, so death starts once; later hits only play the
        // other sound. The switch below runs in the same call, so the first burst appears at once.
        ps1_w16(d + kDmgFlags, c_u16(ps1_r16(d + kDmgFlags) & ~1));
        wb(r, kDeathCounter, 0);
        wb(r, kDeathPhase, 1);
        Scene_add_fade_step(27);
      }
    } else {
      func_8001A050(155, r + 0x14);
    }
  }
  switch (rb(r, kDeathPhase)) {
    case 1: {
      const u8 n = rb(r, kDeathCounter);
      // The phase lasts for counts 0 to 20, with bursts at 0, 5, 10, 15 and 20. An empty pool
      // skips a burst but the count goes on.
      if (n % 5 == 0) {
        if (const Ps1Address e = func_80031618()) {
          auto& h = ps1_rec<ObjectHeader>(e);
          h.flags = 5;
          h.kind = 0x80;
          h.subtype = 0x41;
          h.spawn[1] = 1;
          ahead_point(r);
          // One random number feeds the three offsets through different bits: up to 15 either way
          // in x, and 0 to 15 in y and z.
          const i32 rnd = psyq_rand();
          const i32 dx = (rnd >> 2) & 15;
          const i32 at[3] = {c_add(h16(kLocalOffset + 16), (rnd & 1) ? -dx : dx),
                             c_add(h16(kLocalOffset + 18), (rnd >> 8) & 15),
                             c_add(h16(kLocalOffset + 20), (rnd >> 6) & 15)};
          for (u32 a = 0; a < 3; ++a) ps1_w16(e + 0x38 + 2 * a, c_u16(at[a]));
        }
      }
      wb(r, kDeathCounter, n + 1);
      if (n + 1 >= 21) wb(r, kDeathPhase, 2);
      break;
    }
    // This phase has no exit here, so a new effect is requested on every call.
    case 2:
      if (const Ps1Address e = func_80031618()) {
        auto& h = ps1_rec<ObjectHeader>(e);
        h.flags = 1;
        h.kind = 11;
        h.subtype = 3;
        const u8 spawn[4] = {0, 0, 0x28, 0x0C};
        for (u32 b = 0; b < 4; ++b) h.spawn[b] = spawn[b];
        ahead_point(r);
        for (u32 a = 0; a < 3; ++a) ps1_w16(e + 0x1C + 2 * a, ps1_r16(kLocalOffset + 16 + 2 * a));
        h.state = c_u8(psyq_rand() & 15);
      }
      break;
    default: break;
  }
}

// State 0 sets up the target with 384 hit points. State 1 lets it bob in place until the scene is
// over, then hands it to the flight path with state and step cleared.
i32 Stg_wait_city_hall_bobbing_path(Ps1Address r, Ps1Address d) {
  if (rb(r, kRecState) == 0) {
    set_position(r, 2160, -1552, -808);
    set_angles(r, 0, 1024, 0);
    ps1_w8(r, rb(r, 0) | 6);
    copy_position(r);
    func_8002F9C4(r, 0);
    ps1_w32(r + kRecColour, 0x808080);
    ps1_w32(r + kRecProbe, kBobbingProbe);
    // Clears the death counter and the bank index, which share this halfword.
    ps1_w16(r + 0x0C, 0);
    ps1_w16(d + kDmgFlags, 1);
    ps1_w16(d + kDmgBob, 0);
    ps1_w32(d + kDmgHp, 384);
    ps1_w32(d + kDmgPrevHp, 384);
    wb(r, kDeathPhase, 0);
    wb(r, kRecState, 1);
  } else if (rb(r, kRecState) == 1) {
    save_previous(r);
    set_y(r, bob(d) - 1552);
    if (ps1_r8(kSceneWorkAddr) == 0) {
      next_mode(r);
      wb(r, kRecState, 0);
      wb(r, kRecStep, 0);
    }
  }
  finish_frame(r);
  func_8002C8CC(r, 300, 512, 0);
  return 0;
}

// Flies the target from its waiting place to the large circle: straight along x, a quarter turn,
// then straight along z. The clamps at each change put it where the next part begins, so it does
// not jump.
i32 Stg_step_city_hall_bobbing_path(Ps1Address r, Ps1Address d) {
  save_previous(r);
  St06_step_damage_and_death_fx(r, d);
  switch (rb(r, kRecState)) {
    case 0:
      set_y(r, -3072);
      wb(r, kRecState, 1);
      break;
    case 1: {
      const i32 x = c_sub(h16(r + 0x14), 12);
      ps1_w16(r + 0x14, c_u16(x));
      set_y(r, bob(d) - 3072);
      if (c_s16(x) < 0) {
        ps1_w16(r + 0x14, 0);
        // At angle 2048 the circle around z 2008 gives x 0 and z 2008 - 2816 = -808, which is the
        // z of the straight flight.
        ps1_w16(d + kDmgCircle, 2048);
        wb(r, kRecState, 2);
      }
      break;
    }
    case 2:
      circle_step(r, d, 2008);
      // The exact test works because yaw starts at 1024 and rises by 2, reaching 2048 after 512
      // steps. The target is then at x -2816, z 2008.
      if (ps1_r16(r + kRecYaw) == 2048) wb(r, kRecState, 3);
      break;
    case 3: {
      const i32 z = c_add(h16(r + 0x18), 12);
      ps1_w16(r + 0x18, c_u16(z));
      set_y(r, bob(d) - 3072);
      if (c_s16(z) > 4096) {
        // These values are the point at angle 3072 on the circle around z 4096, so the next path
        // continues from here.
        ps1_w16(r + 0x14, c_u16(-2816));
        set_y(r, -3072);
        ps1_w16(r + 0x18, 4096);
        set_angles(r, 0, 2048, 0);
        ps1_w16(d + kDmgCircle, 3072);
        next_mode(r);
        wb(r, kRecState, 0);
      }
      break;
    }
    default: break;
  }
  finish_frame(r);
  return 0;
}

// Repeats the circle around z 4096 without an end of its own; damage and death effects go on along
// the way.
i32 St06_step_bobbing_circle_path(Ps1Address r, Ps1Address d) {
  save_previous(r);
  St06_step_damage_and_death_fx(r, d);
  circle_step(r, d, 4096);
  finish_frame(r);
  return 0;
}

i32 St06_step_bobbing_path_actor_and_register_near(Ps1Address r) {
  // The colour is reset before the mode runs, so the white set by a hit lasts for one step.
  ps1_w32(r + kRecColour, 0x808080);
  const Ps1Address d = r + 0xCC;
  game_fn<void(Ps1Address, Ps1Address)>(ps1_r32(kBobbingModes + 4 * rb(r, kRecMode)), "bobbing target mode")(r, d);
  func_800341BC(r + 0x14, 512, 0, 0x8000, rb(r, 1), d + kDmgHit, 0x4880000, 0, 128);
  // Cleared after the mode has had its chance to read it, so the same hit is not taken twice.
  ps1_w32(d + kDmgHit, 0);
  ps1_w16(d + kDmgBob, c_u16((ps1_r16(d + kDmgBob) + 1) & 63));
  return 0;
}

// ---- Path prop --------------------------------------------------------------

namespace {

void path_matrix(Ps1Address r) {
  GteMatrix m{};
  const GteVectorShort angles = ps1_rec<GteVectorShort>(r + kRecAngleX);
  RotMatrixYXZ(&angles, &m);
  // 4096 is full size, so 512 draws the prop at one eighth.
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
  ps1_rec<GteMatrix>(r + kRecMatrix) = m;
}
// A row is two halfwords: the turn added to yaw on each turning step, then the coordinate at which
// the row ends. The row number is the byte at 0x0C.
Ps1Address path_row(Ps1Address r) { return kPathRows + static_cast<u32>(4 * static_cast<i8>(rb(r, 0x0C))); }

}  // namespace

i32 Stg_step_city_hall_kind29_path(Ps1Address r) {
  switch (rb(r, kRecMode)) {
    case 0:
      ps1_w32(r + 0x64, 0);
      ps1_w32(r + 0x70, 0);
      ps1_w16(r + kRecAngleX, 0);
      ps1_w16(r + 0x0C, 0);
      ps1_w8(r, rb(r, 0) | 6);
      ps1_w16(r + kRecBank, 0);
      copy_position(r);
      ps1_w32(r + kRecColour, 0x808080);
      path_matrix(r);
      // Kind 4 and subtype 8 are in place for the call below. The kind is then set to 41, while
      // the subtype stays 8.
      wb(r, 2, 4);
      wb(r, kRecSubtype, 8);
      func_8002F9C4(r, r + kRecSubtype);
      next_mode(r);
      wb(r, 2, 41);
      break;
    // While the byte at 0x0D counts down, the prop turns by the current row's amount. Eight steps
    // of -128, for example, take yaw from 2048 to 1024. It keeps moving forward during the turn.
    case 1: {
      const u8 turns = rb(r, 0x0D);
      if (turns != 0) {
        wb(r, 0x0D, turns - 1);
        ps1_w16(r + kRecYaw, c_u16(c_add(h16(r + kRecYaw), h16(path_row(r)))));
      } else {
        const Ps1Address row = path_row(r);
        const i32 yaw = h16(r + kRecYaw), limit = h16(row + 2);
        // The end of a straight is tested by heading: z rising at yaw 2048, x falling at yaw 1024.
        // With any other yaw the row does not advance.
        if ((yaw == 2048 && h16(r + 0x18) >= limit) || (yaw == 1024 && limit >= h16(r + 0x14))) {
          wb(r, 0x0D, 8);
          // row + 4 is the next row's turn. A 0 there marks the end of the path, so the prop is
          // released and the call returns before moving it.
          if (h16(row + 4) == 0) {
            func_800318D8(r);
            return 0;
          }
          wb(r, 0x0C, rb(r, 0x0C) + 1);
        }
      }
      func_8002FEA4(r, h16(r + kRecSpeed), 0, 0);
      // The height is taken after the move so that it belongs to the new place, and it is written
      // to both position forms.
      const i32 y = func_80048E6C(r);
      ps1_w16(r + 0x16, c_u16(y));
      ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
      copy_position(r);
      path_matrix(r);
      break;
    }
    default: break;
  }
  return 0;
}

// ---- Small entries ----------------------------------------------------------

i32 St06_defer_record_10C_free_C5B8(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St06_defer_record_10C_free_E2D8(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St06_defer_record_10C_free_F968(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
// These two states do nothing and leave the record as it is.
i32 Stg_step_route_group_state_03_idle(Ps1Address) { return 0; }
i32 Stg_step_track_actor_state_03_idle(Ps1Address) { return 0; }

}  // namespace st06

// The entries are registered by name for overlay st06. The last two lines have no body above: both
// names lead to stg::Stg_fx_spawn_kind5_at_pos.
PC_R4_OVL(st06, St06_init_city_hall_linked_slots, PLACEHOLDER)
PC_R4_OVL(st06, St06_place_city_hall_linked_slots, PLACEHOLDER)
PC_R4_OVL(st06, Stg_select_city_hall_linked_slots, PLACEHOLDER)
PC_R4_OVL(st06, Stg_linked_slot_create, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_city_hall_linked_slots, PLACEHOLDER)
PC_R4_OVL(st06, St06_wait_music_10_then_set_flag_628, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_city_hall_linked_slots, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_city_hall_map_slots, PLACEHOLDER)
PC_R4_OVL(st06, St06_sample_raid_tile_progress, PLACEHOLDER)
PC_R4_OVL(st06, St06_update_raid_progress_effects, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_raid_progress_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_release_raid_progress_effects, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_raid_progress_cues, PLACEHOLDER)
PC_R4_OVL(st06, Stg_init_jittered_quad_effect, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_jittered_quad_effect, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_texture_u_scroll, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_texture_u_scroll, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_texture_u_scroll, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_slot0_follower, PLACEHOLDER)
PC_R4_OVL(st06, St06_update_bobbing_actor_matrix, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_damage_and_death_fx, PLACEHOLDER)
PC_R4_OVL(st06, Stg_wait_city_hall_bobbing_path, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_city_hall_bobbing_path, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_bobbing_circle_path, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_bobbing_path_actor_and_register_near, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_city_hall_kind29_path, PLACEHOLDER)
PC_R4_OVL(st06, St06_defer_record_10C_free_C5B8, PLACEHOLDER)
PC_R4_OVL(st06, St06_defer_record_10C_free_E2D8, PLACEHOLDER)
PC_R4_OVL(st06, St06_defer_record_10C_free_F968, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_route_group_state_03_idle, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_track_actor_state_03_idle, PLACEHOLDER)
PC_R4_OVL_REC(st06, St06_spawn_kind5_effect_at_pos_BEC8, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_pos)
PC_R4_OVL_REC(st06, St06_spawn_kind5_effect_at_pos_BEE8, PLACEHOLDER, stg::Stg_fx_spawn_kind5_at_pos)
