/*
 * Keeps the play screen's gauges in six HUD rows held in console memory and turns them into
 * textured quads. Hud_step drives it: it runs the weapon row's handler, counts two timers down,
 * moves the slide on, then runs handlers and draws rows as their flag bits ask. The open, close,
 * hold and blink calls only change row 0, and the next step or drawing acts on that. Every drawing
 * function finds its origin with row_origin and ends in draw_quad, which links one primitive into
 * the current display buffer. Hud_reset_work has to run first, because zeroed slide state would
 * mean the start of a slide out.
 */
#include "game/render/hud.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

// The reference points into console memory, so a write through it changes the live row. n is not
// checked and must be 0 to 5.
HudRow& row_at(u32 n) { return ps1_rec<HudRow>(hud_row_addr(n)); }
HudRow& life_row() { return row_at(kHudLife); }
bool invulnerable() { return life_row().invulnerable > 0; }

// Life and maximum life of the player and of a bar's owner (i16 fields).
constexpr u32 kRecLife = 0x6E, kRecMaxLife = 0xB0;
// Sign-extended, so a life that has dropped below 0 fails the later "life > 0" tests instead of
// reading as a huge value.
i32 rec_i16(Ps1Address record, u32 field) { return static_cast<i16>(ps1_r16(record + field)); }

// Hud_draw_life_gauge reads the set at this index, then counts it down, and settles the state once
// it reaches 1. Opening therefore shows indices 28 to 2, which is 27 drawn frames.
void start_opening(HudRow& r) {
  r.state = kHudOpening;
  r.frame_index = 28;
}
// Same countdown as opening: indices 6 to 2, so 5 drawn frames before the gauge counts as closed.
void start_closing(HudRow& r) {
  r.state = kHudClosing;
  r.frame_index = 6;
}
bool open_or_opening(const HudRow& r) { return r.state == kHudOpen || r.state == kHudOpening; }

// MENDED: the console read the handler index through tables of 3, 1 and 1
// entries without a bound; an index past them named whatever word followed.
void run_handler(Ps1Address table, u32 entries, Ps1Address row, const char* what) {
  const u32 index = ps1_rec<HudRow>(row).handler;
  if (index >= entries) ps1_fatal("%s: handler index %u outside its %u entries", what, index, entries);
  game_table_fn<void(Ps1Address)>(table, index, what)(row);
}

// MENDED: removal cleared only the first 32 of the row's 36 bytes, so the
// owner word stayed and a second removal for that owner found the freed row
// again, taking the count below 0. The whole row goes, the count stops at 0.
void free_bar(u32 n) {
  HudRow& r = row_at(n);
  r = HudRow{};
  const u32 taken = ps1_r32(kHudBarsTaken);
  if (taken > 0) ps1_w32(kHudBarsTaken, taken - 1);
}

// Returns the owner when a row was taken, and the count of taken rows when none was free, so
// callers tell success by comparing with the owner. A row is free when its flags are 0. The
// handler index is not written here; a row cleared by free_bar holds 0, the one index the bar
// table has.
u32 take_bar(Ps1Address owner, i32 offset_x, i32 offset_y, i32 mode, const u32* colour) {
  const u32 taken = ps1_r32(kHudBarsTaken);
  if (taken >= kHudBars) return taken;
  for (u32 n = kHudFirstBar; n < kHudFirstBar + kHudBars; ++n) {
    HudRow& r = row_at(n);
    if (r.flags != 0) continue;
    r.offset_x = c_s16(offset_x);
    r.offset_y = c_s16(offset_y);
    r.flags = 3;
    r.state = 1;
    r.mode = c_u8(mode);
    if (colour != nullptr) r.colour = *colour;
    r.owner = owner;
    ps1_w32(kHudBarsTaken, taken + 1);
    return owner;
  }
  return taken;
}

// ceil(v / 2^s) for v > 0, in 64 bits so that no sum wraps.
i32 ceil_shift(i64 v, u32 s) {
  // The mask keeps the shift within 0 to 31. Example: v 17, s 4 gives (17 + 15) >> 4 = 2, while v
  // 16 gives 1.
  s &= 31;
  return static_cast<i32>((v + (i64{1} << s) - 1) >> s);
}
// MENDED: a negative maximum made negative heights, which the size byte
// turned into tall sprites; they draw as 0.
i32 height_or_zero(i32 h) { return h < 0 ? 0 : h; }

const HudSprite& sprite(Ps1Address d) { return ps1_rec<HudSprite>(d); }
// A stretched copy of a descriptor: its own width, the given height.
u32 tall(Ps1Address d, i32 h) { return hud_size(sprite(d).width, h); }
// A stretched copy of a descriptor: the given width, its own height.
u32 wide(Ps1Address d, i32 w) { return hud_size(w, sprite(d).height); }

// Size 0 as a whole means the descriptor's own size. A size with only one byte 0 is taken
// literally, so a stretched part of height 0 collapses instead of falling back to its full height.
void draw_quad(Ps1Address descriptor, i32 x, i32 y, u32 size, u32 word) {
  const HudSprite& d = sprite(descriptor);
  const i32 w = size == 0 ? d.width : static_cast<i32>(size & 0xFF);
  const i32 h = size == 0 ? d.height : static_cast<i32>(size >> 8 & 0xFF);
  const i32 x0 = c_add(x, d.dx), y0 = c_add(y, d.dy);
  const u32 u0 = d.u, v0 = d.v;
  // The texel corners use the descriptor's size even when w or h is stretched, so the same texels
  // are scaled over the larger quad. The masks stop a carry: u 250 with width 10 gives 0, not a
  // bit that would spill into the v byte.
  const u32 u1 = (u0 + static_cast<u32>(d.width)) & 0xFF, v1 = (v0 + static_cast<u32>(d.height)) & 0xFF;
  const Ps1Address p = prim_take(40);
  u32* q = prim_words(p);
  // The tag's top byte is the packet length in words without the tag itself: 9 of the 10 words
  // taken.
  q[0] = 9u << 24;
  q[1] = word;
  q[2] = xy_word(x0, y0);
  q[3] = static_cast<u32>(d.clut) << 16 | v0 << 8 | u0;
  q[4] = xy_word(x0 + w, y0);
  q[5] = static_cast<u32>(static_cast<u16>(d.page)) << 16 | v0 << 8 | u1;
  q[6] = xy_word(x0, y0 + h);
  q[7] = v1 << 8 | u0;
  q[8] = xy_word(x0 + w, y0 + h);
  q[9] = v1 << 8 | u1;
  ot_link_after(frame_current_buffer() + kDisplayBufferOtEntry2, p);
}

// Where a row draws: its own position while the HUD slides, else its place.
void row_origin(const HudRow& r, i32 x, i32 y, i32* ox, i32* oy) {
  *ox = r.own_position != 0 ? r.x : x;
  *oy = r.own_position != 0 ? r.y : y;
}

// The slide: the rows' places at distance d (8 pixels a step) outward.
void place_rows(i32 d) {
  // Distance 0 gives 8, 280, 288 and 0, the same resting x values the drawing functions pass to
  // row_origin; change them together or the gauges jump when a slide ends. Distance 10 moves each
  // row 80 pixels, so the life gauge sits at -72.
  const i32 step = 8 * d;
  row_at(kHudLife).x = c_s16(8 - step);
  row_at(kHudWeapon).x = c_s16(280 + step);
  for (u32 n = kHudFirstBar; n < kHudFirstBar + kHudBars; ++n) row_at(n).x = c_s16(288 + step);
  row_at(kHudStageBar).x = c_s16(-step);
  ps1_w32(kHudOffsetX, static_cast<u32>(8 - step));
}
void start_slide(HudSlide state, i32 d) {
  ps1_w32(kHudSlideState, state);
  ps1_w32(kHudSlideFrames, 10);
  place_rows(d);
  // One y per row, 0 to 5, equal to the resting y values in the drawing functions. A slide moves
  // only x, but own_position makes row_origin use both, so y must be filled in too.
  const i16 ys[6] = {136, 190, 16, 16, 16, 24};
  for (u32 n = 0; n < 6; ++n) {
    row_at(n).y = ys[n];
    row_at(n).own_position = 1;
  }
}
void start_slide_in() { start_slide(kSlidingIn, 10); }
void start_slide_out() {
  // The hidden word is set as the slide out begins, not when it ends, and slide_step clears it
  // only in the first step after a slide in has finished.
  start_slide(kSlidingOut, 0);
  ps1_w32(kHudOffsetY, 96);
  ps1_w32(kHudHidden, 1);
}

// One frame of the slide; false while the HUD is hidden (nothing drawn).
bool slide_step() {
  // The previous value of the scene byte picks the direction: a change from 0 slides out, a change
  // from anything else slides in. This comes before the state switch, so it also restarts a slide
  // that is still under way.
  const u32 active = ps1_r8(kSceneWorkAddr);
  const u32 seen = ps1_r32(kHudSeenScene);
  if (active != seen) {
    ps1_w32(kHudSeenScene, active);
    if (seen != 0)
      start_slide_in();
    else
      start_slide_out();
    return true;
  }
  switch (ps1_r32(kHudSlideState)) {
    case kSlideOutStart: start_slide_out(); break;
    case kSlidingOut: {
      // The count runs 10 to 0, so the distance is 10 - left: 1 on the first step, 10 on the last.
      // That last step still returns true and is drawn; the next one finds kSlideHidden and draws
      // nothing.
      const u32 left = ps1_r32(kHudSlideFrames) - 1;
      ps1_w32(kHudSlideFrames, left);
      place_rows(static_cast<i32>(10 - left));
      if (left == 0) ps1_w32(kHudSlideState, kSlideHidden);
      break;
    }
    case kSlideHidden: return false;
    case kSlideInStart: start_slide_in(); break;
    case kSlidingIn: {
      // Here the remaining count is itself the distance, so the rows come in from 9 to 0 after the
      // start placed them at 10.
      const u32 left = ps1_r32(kHudSlideFrames) - 1;
      ps1_w32(kHudSlideFrames, left);
      place_rows(static_cast<i32>(left));
      if (left == 0) ps1_w32(kHudSlideState, kSlideShown);
      break;
    }
    case kSlideShown:
      // Runs on every step at rest and hands the rows back to the fixed places given by the
      // drawing functions.
      for (u32 n = 0; n < 6; ++n) row_at(n).own_position = 0;
      ps1_w32(kHudHidden, 0);
      break;
    default: break;
  }
  return true;
}

void count_down(i16& timer) {
  // Stops at 0, so invulnerable() turns false and stays so until the timer is set again.
  if (timer > 0) timer = c_s16(timer - 1);
}

}  // namespace

void Hud_reset_work() {
  // The last address is the final word of the 216-byte work area, so all six rows are cleared,
  // owners included.
  for (Ps1Address a = kHudWorkAddr; a <= 0x800BBE4C; a += 4) ps1_w32(a, 0);
  row_at(kHudLife).flags = 3;
  row_at(kHudWeapon).flags = 3;
  ps1_w32(kHudBarsTaken, 0);
  // Must be written explicitly, since 0 is kSlideOutStart. The scene byte and its last seen copy
  // are both zeroed below, so the next step sees no change and starts no slide.
  ps1_w32(kHudSlideState, kSlideShown);
  ps1_w8(kSceneWorkAddr, 0);
  ps1_w32(kHudSeenScene, 0);
  ps1_w32(kHudHidden, 0);
}
PC_R4_FN(Hud_reset_work, PLACEHOLDER)

void Hud_step() {
  // The weapon handler and both timers come before the slide check, so they go on while the HUD is
  // hidden. The life and bar handlers come after it and pause. The draw mask is also zeroed first,
  // so a hidden step leaves no old bits in it.
  Hud_weapon_charge_dispatch(hud_row_addr(kHudWeapon));
  HudRow& life = life_row();
  count_down(life.invulnerable);
  count_down(life.camouflage);
  ps1_w32(kHudDrawMask, 0);
  if (!slide_step()) return;
  u32 mask = 0;
  if (life_row().flags & 1) Hud_life_gauge_dispatch(hud_row_addr(kHudLife));
  // Flags are read again after the handler, so a handler that changes the draw bit takes effect in
  // the same step.
  if (life_row().flags & 2) {
    Hud_draw_life_gauge(hud_row_addr(kHudLife));
    mask |= 1;
  }
  if (ps1_rec<PlayerRecord>(kPlayerRecordAddr).normal_weapon != 0 && (row_at(kHudWeapon).flags & 2)) {
    Hud_draw_weapon_gauge(hud_row_addr(kHudWeapon));
    mask |= 2;
  }
  for (u32 n = kHudFirstBar; n < kHudFirstBar + kHudBars; ++n) {
    if (row_at(n).flags & 1) Hud_row_update(hud_row_addr(n));
    if (row_at(n).flags & 2) {
      Hud_draw_object_bar(hud_row_addr(n));
      mask |= 4;
    }
  }
  // The stage bar's handler bit is not looked at, only its draw bit, and it shares mask bit 2 with
  // the object bars.
  if (row_at(kHudStageBar).flags & 2) {
    Hud_draw_stage_health_bar(hud_row_addr(kHudStageBar));
    mask |= 4;
  }
  // Merged with the word rather than stored over it, so bits written there during the step are
  // kept.
  ps1_w32(kHudDrawMask, ps1_r32(kHudDrawMask) | mask);
}
PC_R4_FN(Hud_step, PLACEHOLDER)

void Hud_life_gauge_open() {
  HudRow& r = life_row();
  // Only a closed gauge reacts; one that is still closing finishes first.
  if (r.state == kHudClosed) start_opening(r);
}
PC_R4_FN(Hud_life_gauge_open, PLACEHOLDER)

i32 Hud_check_or_open_life_gauge(i32 open) {
  // Returns 1 at once for a gauge already open or opening, without touching its counters, so
  // asking does not prolong its stay. With open set, a closed gauge starts opening with fresh
  // counters. A closing one just has its counters cleared and also gives 1.
  if (invulnerable()) return 0;
  HudRow& r = life_row();
  if (open_or_opening(r)) return 1;
  if (open == 0) return 0;
  if (r.state == kHudClosed) start_opening(r);
  r.blink_frames = 0;
  r.idle_frames = 0;
  r.offset_x = 0;
  return 1;
}
PC_R4_FN(Hud_check_or_open_life_gauge, PLACEHOLDER)

void Hud_hold_life_gauge_open() {
  if (invulnerable()) return;
  HudRow& r = life_row();
  // The hold is set in every state. While it is set, Hud_life_gauge_close does nothing and the
  // idle check neither counts nor closes.
  r.hold = 1;
  if (r.state == kHudClosed) start_opening(r);
}
PC_R4_FN(Hud_hold_life_gauge_open, PLACEHOLDER)

void Hud_life_gauge_close() {
  HudRow& r = life_row();
  if (r.hold == 0 && open_or_opening(r)) start_closing(r);
}
PC_R4_FN(Hud_life_gauge_close, PLACEHOLDER)

void Hud_life_gauge_release_hold() {
  HudRow& r = life_row();
  // On a held gauge this only drops the hold and leaves it open; the closing starts here only if
  // there was no hold to begin with.
  const bool held = r.hold != 0;
  r.hold = 0;
  if (!held && open_or_opening(r)) start_closing(r);
}
PC_R4_FN(Hud_life_gauge_release_hold, PLACEHOLDER)

i32 Hud_check_life_gauge_release(i32 release) {
  HudRow& r = life_row();
  // Gives 1 only if no hold was set on entry. The call that releases the hold still returns 0, so
  // a caller that polls sees 1 on its next call.
  if (r.hold == 0) return 1;
  if (release != 0) {
    r.hold = 0;
    start_closing(r);  // whatever the state: a closed gauge plays its closing again
  }
  return 0;
}
PC_R4_FN(Hud_check_life_gauge_release, PLACEHOLDER)

i32 Hud_get_life_gauge_close_inhibit() { return life_row().hold; }
PC_R4_FN(Hud_get_life_gauge_close_inhibit, PLACEHOLDER)

i32 Hud_test_inhibit_after_cooldown() { return invulnerable() ? 0 : life_row().hold; }
PC_R4_FN(Hud_test_inhibit_after_cooldown, PLACEHOLDER)

void Hud_life_gauge_blink_once() { life_row().mode = 1; }
PC_R4_FN(Hud_life_gauge_blink_once, PLACEHOLDER)
void Hud_life_gauge_blink_hold() { life_row().mode = 2; }
PC_R4_FN(Hud_life_gauge_blink_hold, PLACEHOLDER)
void Hud_life_gauge_blink_clear() { life_row().mode = 0; }
PC_R4_FN(Hud_life_gauge_blink_clear, PLACEHOLDER)

void Hud_life_gauge_dispatch(Ps1Address row) { run_handler(kHudLifeHandlers, 3, row, "HUD life gauge handler table"); }
PC_R4_FN(Hud_life_gauge_dispatch, PLACEHOLDER)
void Hud_weapon_charge_dispatch(Ps1Address row) {
  run_handler(kHudWeaponHandlers, 1, row, "HUD weapon gauge handler table");
}
PC_R4_FN(Hud_weapon_charge_dispatch, PLACEHOLDER)
void Hud_row_update(Ps1Address row) { run_handler(kHudBarHandlers, 1, row, "HUD object bar handler table"); }
PC_R4_FN(Hud_row_update, PLACEHOLDER)

void Hud_life_gauge_check_idle(Ps1Address row) {
  HudRow& r = ps1_rec<HudRow>(row);
  if (r.hold != 0 || !open_or_opening(r)) return;
  // Frames spent opening count as well. The gauge closes after 150 counted frames, after 90
  // without movement, or after 60 without movement if it has also blinked for 60. Movement resets
  // only the idle count, so it cannot put off the 150 limit.
  r.offset_x = c_s16(r.offset_x + 1);  // frames open
  r.blink_frames = r.mode != 0 ? c_u8(r.blink_frames + 1) : 0;
  const Ps1Address p = kPlayerRecordAddr;
  const bool moved = ps1_r32(p + 0x14) != ps1_r32(p + 0x2C) || ps1_r32(p + 0x18) != ps1_r32(p + 0x30);
  r.idle_frames = moved ? 0 : c_u8(r.idle_frames + 1);
  if (r.offset_x >= 150 || r.idle_frames >= 90 || (r.idle_frames >= 60 && r.blink_frames >= 60)) start_closing(r);
}
PC_R4_FN(Hud_life_gauge_check_idle, PLACEHOLDER)

void Hud_life_gauge_mode1_nop(Ps1Address) {}
PC_R4_FN(Hud_life_gauge_mode1_nop, PLACEHOLDER)
void Hud_life_gauge_mode2_nop(Ps1Address) {}
PC_R4_FN(Hud_life_gauge_mode2_nop, PLACEHOLDER)
void Hud_row_update_nop(Ps1Address) {}
PC_R4_FN(Hud_row_update_nop, PLACEHOLDER)

u32 Hud_row_take(Ps1Address owner, i32 offset_x, i32 offset_y, i32 mode, u32 colour) {
  return take_bar(owner, offset_x, offset_y, mode, &colour);
}
PC_R4_FN(Hud_row_take, PLACEHOLDER)

u32 Hud_row_take_keep_word(Ps1Address owner, i32 offset_x, i32 offset_y, i32 mode) {
  // The null pointer leaves the row's colour word as it is, which is 0 in a row cleared by
  // free_bar.
  return take_bar(owner, offset_x, offset_y, mode, nullptr);
}
PC_R4_FN(Hud_row_take_keep_word, PLACEHOLDER)

void Hud_row_remove_object(Ps1Address owner) {
  // Frees the first matching row only; an owner with two bars needs two calls.
  for (u32 n = kHudFirstBar; n < kHudFirstBar + kHudBars; ++n)
    if (row_at(n).owner == owner) {
      free_bar(n);
      return;
    }
}
PC_R4_FN(Hud_row_remove_object, PLACEHOLDER)

void Hud_rows_clear() {
  ps1_w32(kHudBarsTaken, 0);
  for (u32 n = kHudFirstBar; n < kHudFirstBar + kHudBars; ++n) row_at(n) = HudRow{};
}
PC_R4_FN(Hud_rows_clear, PLACEHOLDER)

void Hud_row5_setup(i32 offset_x, i32 offset_y, i32 shift) {
  HudRow& r = row_at(kHudStageBar);
  r.flags = 3;
  r.state = 1;
  r.offset_x = c_s16(offset_x);
  r.offset_y = c_s16(offset_y);
  // The whole byte is the length shift here, while an object bar splits it into shift and sprite
  // set. State 1 makes the drawing add the offsets.
  r.mode = c_u8(shift);
}
PC_R4_FN(Hud_row5_setup, PLACEHOLDER)

void Hud_row5_clear() {
  for (u32 i = 0; i < 8; ++i) ps1_w32(hud_row_addr(kHudStageBar) + 4 * i, 0);
}
PC_R4_FN(Hud_row5_clear, PLACEHOLDER)

void Hud_row1_reset_refill_counter() { row_at(kHudWeapon).hold = 0; }
PC_R4_FN(Hud_row1_reset_refill_counter, PLACEHOLDER)

void Hud_draw_sprite(Ps1Address descriptor, i32 x, i32 y, u32 size) {
  draw_quad(descriptor, x, y, size, sprite(descriptor).texture_word);
}
PC_R4_FN(Hud_draw_sprite, PLACEHOLDER)

void Hud_draw_sprite_coloured(Ps1Address descriptor, i32 x, i32 y, u32 size, u32 colour) {
  // Command 0x2C is an opaque textured quad tinted by its colour. Masking the colour to 24 bits
  // keeps its top byte from altering the command.
  draw_quad(descriptor, x, y, size, 0x2C000000u | (colour & 0x00FFFFFFu));
}
PC_R4_FN(Hud_draw_sprite_coloured, PLACEHOLDER)

void Hud_draw_life_gauge(Ps1Address row) {
  HudRow& r = ps1_rec<HudRow>(row);
  i32 x, y;
  row_origin(r, 8, 136, &x, &y);
  // The step cycles 0 to 11 even without a blink. Mode 1 shows a single step and clears itself
  // below; mode 2 goes on until the mode is changed.
  r.blink_step = r.blink_step >= 11 ? 0 : c_u8(r.blink_step + 1);
  if (r.mode != 0) {
    Hud_draw_sprite(hud_sprite_addr(kHudBlinkSprite + r.blink_step), x, y, 0);
    if (r.mode == 1) r.mode = 0;
  }
  u32 set = kHudLifeClosedSet;
  if (r.state == kHudOpen) {
    set = kHudLifeOpenSet;
  } else if (r.state == kHudOpening || r.state == kHudClosing) {
    // The animation advances here, not in a handler, so it stands still while the gauge is not
    // drawn.
    const bool opening = r.state == kHudOpening;
    set = ps1_r8((opening ? kHudOpeningSets : kHudClosingSets) + r.frame_index);
    r.frame_index = c_u8(r.frame_index - 1);
    if (r.frame_index <= 1) r.state = opening ? kHudOpen : kHudClosed;
  }
  auto part = [set](HudLifePart k) { return hud_sprite_addr(set * kHudLifeSetSprites + k); };
  const i32 life = rec_i16(kPlayerRecordAddr, kRecLife);
  // Each 16 points of life make a 5-pixel segment, stacked upward from y. Example: maximum 100
  // gives 6 * 5 = 30 pixels; life 40 at y 136 draws full segments at 136 and 131 and, for the
  // remaining 8 points, the partial one at 126.
  const i32 height = height_or_zero(c_mul(c_sra(rec_i16(kPlayerRecordAddr, kRecMaxLife), 4), 5));
  const i32 top = y - height + 10;
  Hud_draw_sprite(part(kLifeTopCap), x, top, 0);
  Hud_draw_sprite(part(kLifeBottomCap), x, y, 0);
  Hud_draw_sprite(part(kLifeBody), x, top, tall(part(kLifeBody), height_or_zero(height - 10)));
  Hud_draw_sprite(part(kLifeFrame), x, y, 0);
  if (life > 0) {
    const i32 segments = life >> 4;
    for (i32 i = 0; i < segments; ++i) Hud_draw_sprite(part(kLifeSegment), x, y - 5 * i, 0);
    if ((life & 15) != 0) Hud_draw_sprite(part(kLifePartial), x, y - 5 * segments, 0);
  }
  Hud_draw_sprite(part(kLifeTop), x, y - (height + 6), 0);
}
PC_R4_FN(Hud_draw_life_gauge, PLACEHOLDER)

void Hud_draw_weapon_gauge(Ps1Address row) {
  const HudRow& r = ps1_rec<HudRow>(row);
  i32 x, y;
  row_origin(r, 280, 190, &x, &y);
  if (r.state != 0) y = c_add(y, r.offset_y);
  const PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  // MENDED: the weapon id indexed the 16-weapon tables unchecked.
  const i32 w = p.special_weapon;
  if (w < 0 || w >= static_cast<i32>(kWeaponCount))
    ps1_fatal("HUD weapon gauge: special weapon id %d outside the %u weapons", w, kWeaponCount);
  const WeaponSlot& slot = p.weapons[w];
  const Ps1Address levels = ps1_r32(kWeaponLevelTables + 4 * static_cast<u32>(w));
  // The weapon's table has 8 bytes per level, with the maximum in the second i16: level 3 reads at
  // offset 26. A maximum of 0x7FFF draws the endless sprite instead of a gauge.
  const i32 maximum = static_cast<i16>(ps1_r16(levels + 8 * static_cast<u32>(slot.levels[1]) + 2));
  const u32 s = ps1_r8(kWeaponGaugeShifts + 12 * static_cast<u32>(w));
  if (maximum == 0x7FFF) {
    Hud_draw_sprite(hud_sprite_addr(kHudWeaponEndlessSprite), x, y, 0);
    return;
  }
  const Ps1Address fill = hud_sprite_addr(kHudWeaponFillSprite), frame = hud_sprite_addr(kHudWeaponFrameSprite);
  // Multiplying by 65536 makes the net divisor 2^(s - 16). With s 18, energy 10 gives 2.5, rounded
  // up to 3 pixels, so a little energy still shows; the frame rounds down. Both are drawn from y
  // minus their height, so they grow upward.
  const i32 fill_h = slot.energy > 0 ? ceil_shift(i64{slot.energy} * 65536, s) : 0;
  const i32 frame_h = height_or_zero(static_cast<i32>((i64{maximum} * 65536) >> (s & 31)));
  Hud_draw_sprite(fill, x, y - fill_h, tall(fill, fill_h));
  Hud_draw_sprite(frame, x, y - frame_h, tall(frame, frame_h));
}
PC_R4_FN(Hud_draw_weapon_gauge, PLACEHOLDER)

void Hud_draw_object_bar(Ps1Address row) {
  const HudRow& r = ps1_rec<HudRow>(row);
  i32 x, y;
  row_origin(r, 288, 16, &x, &y);
  if (r.state != 0) {
    x = c_add(x, r.offset_x);
    y = c_add(y, r.offset_y);
  }
  // Example: mode 0x21 means shift 2 and sprite set 1.
  const u32 s = r.mode >> 4, set = r.mode & 15u;
  // Set 2 is the stage bar's sprites, still descriptors. MENDED: a higher set
  // read the handler tables and what follows as descriptors; it draws nothing.
  const Ps1Address base = kHudBarSetsAddr + kHudBarSetBytes * set;
  if (base + kHudBarSetBytes > kHudSpritesEnd) return;
  auto part = [base](HudBarPart k) { return base + static_cast<u32>(sizeof(HudSprite)) * k; };
  // Life is read from the owner's record at every drawing, so the owner must stay valid until its
  // bar is removed.
  const i32 life = rec_i16(r.owner, kRecLife);
  const i32 maximum = rec_i16(r.owner, kRecMaxLife);
  // The bar grows leftward from x. With shift 2, maximum 160 and life 100, the track starts at x -
  // 40 and the fill at x - 25. The fill rounds up, so life 1 still shows one pixel.
  const i32 track = c_sra(maximum, s);
  Hud_draw_sprite(part(kBarFrame), x, y, 0);
  Hud_draw_sprite(part(kBarEndCap), x - track, y, 0);
  if (life > 0) {
    const i32 fill = ceil_shift(life, s);
    Hud_draw_sprite_coloured(part(kBarFill), x - fill, y, wide(part(kBarFill), fill), r.colour);
    Hud_draw_sprite_coloured(part(kBarFillTip), x - fill, y, 0, r.colour);
  }
  Hud_draw_sprite(part(kBarTrack), x - track, y, wide(part(kBarTrack), track));
}
PC_R4_FN(Hud_draw_object_bar, PLACEHOLDER)

void Hud_draw_stage_health_bar(Ps1Address row) {
  const HudRow& r = ps1_rec<HudRow>(row);
  i32 x, y;
  row_origin(r, 0, 24, &x, &y);
  if (r.state != 0) {
    x = c_add(x, r.offset_x);
    y = c_add(y, r.offset_y);
  }
  const u32 s = r.mode & 31u;
  // Current and maximum come from a fixed pair of console words rather than an owner record.
  // Unlike the object bars, this one grows rightward, so fill and track both start at x and the
  // end cap sits at x + track.
  const i32 current = static_cast<i16>(ps1_r16(kStageHealthBarAddr));
  const i32 maximum = static_cast<i16>(ps1_r16(kStageHealthBarAddr + 2));
  const i32 track = c_sra(maximum, s);
  auto part = [](HudBarPart k) { return kHudStageBarSprites + static_cast<u32>(sizeof(HudSprite)) * k; };
  Hud_draw_sprite(part(kBarFrame), x, y, 0);
  Hud_draw_sprite(part(kBarEndCap), x + track, y, 0);
  if (current > 0) {
    const i32 fill = ceil_shift(current, s);
    Hud_draw_sprite(part(kBarFill), x, y, wide(part(kBarFill), fill));
  }
  Hud_draw_sprite(part(kBarTrack), x, y, wide(part(kBarTrack), track));
}
PC_R4_FN(Hud_draw_stage_health_bar, PLACEHOLDER)
