/*
 * Runs two scripted objects as state machines on console records: an item marker that the player
 * takes up, and a life refill started by a story flag. The marker's init picks the model or the
 * sprite form, the wait step offers it for selection, and the hold step then walks numbered states
 * until the record is freed. The refill returns to its waiting mode instead. Both take the player
 * with hold_player, give him back with let_go, and pace themselves on his clip and on text window
 * 0.
 */
#include "game/stage/objects/hold_marker.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/event_objects.h"

namespace {

HoldMarkerRecord& marker(Ps1Address r) { return ps1_rec<HoldMarkerRecord>(r); }
MarkerSprite& sprite(Ps1Address r) { return ps1_rec<MarkerSprite>(r + kMarkerSpriteAt); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

bool clip_ended() { return (anim_state(kPlayerRecordAddr).control & 0x80) != 0; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

// Identity with zero translation, scaled by s on each axis.
GteMatrix& scaled_identity(Ps1Address r, i32 s) {
  // The matrix is rebuilt from nothing on each call, so scale and rotation do not pile up over the
  // frames. 4096 is 1.0: s = 1024 leaves 1024 on the diagonal, a quarter of full size.
  GteMatrix& m = marker(r).matrix;
  std::memset(&m, 0, sizeof m);
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  const GteVectorLong scale{s, s, s};
  ScaleMatrix(&m, &scale);
  return m;
}

// The hold once the player is idle: scripted mode 3, action 0.
bool hold_player() {
  // Nothing is written until this answers 1, so the callers stay in their state 0 and ask again on
  // the next step.
  if (func_80042238(kPlayerRecordAddr) != 1) return false;
  ps1_w32(kPlayerRecordAddr + 0x0C, 0);
  ps1_w16(kPlayerRecordAddr + 0x08, 3);
  return true;
}
// Clearing reach_target matters because Stg_hold_marker_wait_interact compares it with its own
// record's address.
void let_go() {
  func_80042314(kPlayerRecordAddr);
  player().flags |= 2;
  player().reach_target = 0;
}

void open_text(u32 m) { func_8005382C(0, ps1_r32(kTextCallTable + 4 * m), static_cast<i32>(kMessageBare)); }

}  // namespace

namespace stg {

i32 Stg_hold_marker_init(Ps1Address r, const HoldMarker& k) {
  const u8 entry = marker(r).flags;
  marker(r).flags = c_u8(entry | 2);
  const u8 subtype = marker(r).subtype;
  if (subtype != 0) {
    const u8 stage = static_cast<u8>(game_block().stage);
    Ps1Address row = k.rows();
    for (;; row += 8) {
      // A first byte with bit 7 set ends the table. It is tested before the stage, so the search
      // stops there whatever the stage number is.
      const u8 b = ps1_r8(row);
      if (b & 0x80) {
        Pool_defer_classE0_free(r);  // no row for this stage: nothing to show
        return 0;
      }
      if (b == stage) break;
    }
    marker(r).flags = c_u8(entry | 0x2A);
    const Ps1Address cell = k.cells() + 4 * subtype;
    MarkerSprite& s = sprite(r);
    s.u = ps1_r8(cell);
    s.v = ps1_r8(cell + 1);
    s.size = ps1_r8(cell + 2);
    s.rotation = ps1_r8(cell + 3);
    s.colour = 0x808080;
    std::memcpy(s.pos, marker(r).pos, sizeof s.pos);
    // Packs colour depth, blend mode and page into one texture page word: 1, 1 and 0x0E give 0x80
    // | 0x20 | 0x0E = 0xAE.
    s.tpage = c_u16(ps1_r8(row + 1) << 7 | ps1_r8(row + 2) << 5 | ps1_r8(row + 3));
    if (subtype == 3) {
      s.clut = kMarkerRaisedClut;
      s.pos[1] = c_s16(marker(r).pos[1] - s.size);
    } else {
      const i32 x = ps1_load<i16>(row + 4), y = ps1_load<i16>(row + 6);
      // The colour table word holds x in units of 16 and y from bit 6 up: (640, 480) gives 40 |
      // 0x7800 = 0x7828.
      s.clut = c_u16(c_div(x, 16) | c_sll(y, 6));
    }
  } else {
    marker(r).flags |= 6;
    func_8002F9C4(r, r + kRecSubtype);
    // Angles run 4096 to the turn, so the model lies tilted by a quarter turn at 768 / 4096 of its
    // size.
    RotMatrixX(1024, &scaled_identity(r, 768));
    marker(r).colour = 0x808080;
  }
  HoldMarkerRecord& m = marker(r);
  m.unk_10 = static_cast<i32>(k.reach());
  m.mode = c_u8(m.mode + 1);
  m.hit = 0;
  m.hit_link = 0;
  return 0;
}

i32 Stg_hold_marker_wait_interact(Ps1Address r) {
  HoldMarkerRecord& m = marker(r);
  if (player().reach_target == r) m.mode = c_u8(m.mode + 1);
  Ps1Address at = r + offsetof(HoldMarkerRecord, pos);
  if (m.subtype != 0) {
    // The sprite's own position is used because subtype 3 is drawn higher than the record's
    // position.
    at = r + kMarkerSpriteAt + offsetof(MarkerSprite, pos);
    if (m.subtype == 1 || m.subtype == 2) Stg_hold_marker_cycle_sprite_u(r);
  }
  func_800341BC(at, 40, 0, 0x8000, marker(r).id, r + offsetof(HoldMarkerRecord, hit), 0x4000000, 0, 0x80);
  return 0;
}

i32 Stg_hold_marker_cycle_sprite_u(Ps1Address r) {
  // Bits 2 and 3 of the frame counter choose u = 0, 32, 64 or 96, each for four frames; counter 5
  // gives 40 & 0x60 = 32.
  sprite(r).u = c_u8(c_sll(scratch<u16>(kScratchFrameCounter), 3) & 0x60);
  return 0;
}

i32 Stg_hold_marker_hold_player(Ps1Address r, const HoldMarker& k) {
  HoldMarkerRecord& m = marker(r);
  switch (m.state) {
    case 0:
      if (hold_player()) marker(r).state = 1;
      break;
    case 1:
      player().scripted_clip = kMarkerTakeClip;
      m.state = 2;
      m.step = 0;
      break;
    case 2:
      // Steps 0 to 16 pass 17 frames; the 18th clears flag 0x02 and moves on.
      if (m.step <= 16) {
        m.step = c_u8(m.step + 1);
      } else {
        m.flags &= c_u8(~2u);
        ps1_w16(r + kRecState, 3);  // state 3, counter 0
      }
      break;
    case 3:
      if (!clip_ended()) break;
      Moji_start_row_message(kMarkerItemRow, 0, static_cast<i32>(ps1_r32(k.values() + 4 * m.subtype)), 0);
      if (marker(r).subtype == 0) {
        HoldMarkerRecord& s = marker(r);
        s.flags |= 2;
        s.pos[0] = player().pos[0];
        s.pos[1] = c_s16(player().pos[1] - 200);
        s.pos[2] = player().pos[2];
      }
      marker(r).state = 4;
      break;
    case 4:
      if (window0_open()) {
        if (m.subtype == 0) {
          GteMatrix& mm = scaled_identity(r, 1024);
          RotMatrixZ(0, &mm);
          RotMatrixY(c_mul(marker(r).step, 16), &mm);
          RotMatrixX(0, &mm);
        }
        // At 16 angle units a count, 256 counts are exactly one turn, so the wrap does not show:
        // 250 + 10 becomes 4, and 4 x 16 = 64 is the same angle as 260 x 16 = 4160.
        marker(r).step = c_u8(marker(r).step + 10);  // QUIRK: a byte, so the spin wraps
        break;
      }
      m.flags &= c_u8(~2u);
      if (m.subtype == 0) {
        player().scripted_clip = kMarkerDoneClip;
        m.state = 5;
      } else {
        m.state = 10;
      }
      break;
    case 5:
      if (clip_ended()) m.state = 10;
      break;
    case 10:
      // The record is freed last, since its subtype still selects the flag to set.
      func_8001DA8C(ps1_r32(k.flags() + 4 * m.subtype));
      let_go();
      Pool_defer_classE0_free(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_life_refill_wait_flag(Ps1Address r) {
  if (Sce_flag_test(kRefillFlag)) ps1_w16(r + kRecMode, 2);  // mode 2, state 0
  return 0;
}

i32 Stg_life_refill_run(Ps1Address r) {
  auto& h = ps1_rec<ObjectHeader>(r);
  switch (h.state) {
    case 0:
      if (hold_player()) ps1_rec<ObjectHeader>(r).state = 1;
      break;
    case 1:
      player().scripted_clip = kRefillStartClip;
      h.state = 2;
      break;
    case 2:
      // Both messages use window 0, so each one waits until the window is closed before it opens.
      if (window0_open()) break;
      open_text(EventText::kHealed);
      player().scripted_clip = kRefillHealClip;
      Sound_queue_command(kSoundHealDone, 0, 0);
      ps1_rec<ObjectHeader>(r).state = 3;
      break;
    case 3:
      if (!clip_ended()) break;
      Player_change_life(player().max_life, 0);
      ps1_rec<ObjectHeader>(r).state = 4;
      break;
    case 4:
      if (window0_open()) break;
      open_text(EventText::kRefreshed);
      player().scripted_clip = kRefillDoneClip;
      ps1_rec<ObjectHeader>(r).state = 5;
      break;
    case 5:
      // The player stays held until the second message is closed and the last clip has ended,
      // whichever comes later.
      if (!window0_open() && clip_ended()) h.state = 6;
      break;
    case 6:
      if (func_8003A13C() != 0) break;
      let_go();
      ps1_w16(r + kRecMode, 1);  // mode 1, state 0
      Sce_flag_clear(kRefillFlag);  // only now: a flag set again meanwhile changes nothing
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace stg
