/*
 * Runs a loading screen as a list of step routines sharing one FadeWork. Load_screen_task looks up
 * the routine for the current kind and step, calls it and yields; the routine keeps its progress
 * in sub_phase and counter and moves the step on when done. A begin step has to come first: it
 * makes both display buffers use one uncleared area, which the effects then darken. An effect
 * finishes by raising the dark fade rectangle, and an end step separates the buffers and ends the
 * task.
 */
#include "game/core/loading_screens.h"

#include "console/gpu/libgpu.h"
#include "console/gte/geom.h"
#include "game/core/core.h"

namespace {

void* host(Ps1Address a) { return ps1_to_host(a); }
DisplayBuffer& buffer(u32 i) { return ps1_rec<DisplayBuffer>(kDisplayBuffersAddr + sizeof(DisplayBuffer) * i); }
// Packs y into the high half. The mask stops the sign of a negative x from spilling into y;
// xy(320, 240) is 0x00F00140.
u32 xy(i32 x, i32 y) { return static_cast<u32>(c_sll(y, 16)) | (static_cast<u32>(x) & 0xFFFF); }
u32 grey(u32 v) { return v | v << 8 | v << 16; }

constexpr i32 kCentreX = 160, kCentreY = 120;

// The effect's primitives go in front of entry 2 of the buffer being built;
// the buffer's draw mode is linked last, so that it is drawn first.
void link(Ps1Address prim) {
  AddPrim(static_cast<u32*>(host(frame_current_buffer() + kDisplayBufferOtEntry2)), host(prim));
}
void link_draw_mode() { link(kLoadDrawModes + 12 * frame_buffer_index()); }
void set_draw_modes() {
  // The first 1 permits drawing into the displayed area, needed while share_buffers has both
  // buffers draw into what they show.
  for (u32 b = 0; b < 2; ++b) SetDrawMode(host(kLoadDrawModes + 12 * b), 1, 1, kLoadTpage, nullptr);
}

// Every effect step ends alike: the full dark fade rectangle covers the screen
// from the next frame on, and the kind's next step follows.
void covered() {
  FadeWork& f = fade_work();
  f.step = c_u8(f.step + 1);
  // Zero marks the next routine's first call. The counter is left as it stands: 0 after the bands,
  // closing ring and veil, at least 64 after the expanding ring and spin.
  f.sub_phase = 0;
  f.mode = kFadeDark;
  f.overlay = 1;
  f.intensity = 255;
}
void next_step() {
  FadeWork& f = fade_work();
  f.step = c_u8(f.step + 1);
  f.sub_phase = 0;
}

// Gouraud-shaded semi-transparent quadrilaterals (code 0x3A): colours of the
// first two vertices and of the last two.
Ps1Address shaded_quad(u32 b, u32 i) { return kLoadShadedQuads + kLoadShadedQuadsStride * b + 36 * i; }
void shade_quads(u32 count, u32 first_pair, u32 second_pair) {
  for (u32 b = 0; b < 2; ++b)
    for (u32 i = 0; i < count; ++i) {
      const Ps1Address q = shaded_quad(b, i);
      ps1_w8(q + 3, 8);
      ps1_w32(q + 4, 0x3A000000u | first_pair);
      ps1_w32(q + 12, first_pair);
      ps1_w32(q + 20, second_pair);
      ps1_w32(q + 28, second_pair);
    }
}
// Corners go in rows, not round the outline: v0 to v1 and v2 to v3 are opposite edges running the
// same way, or the quad's two triangles would cross.
void quad_vertices(Ps1Address q, u32 v0, u32 v1, u32 v2, u32 v3) {
  ps1_w32(q + 8, v0);
  ps1_w32(q + 16, v1);
  ps1_w32(q + 24, v2);
  ps1_w32(q + 32, v3);
}

// A full turn is 4096, so 32 directions lie 128 apart. Entry 8 is a quarter turn: cosine 0, sine
// 4096, where 4096 stands for 1.
void fill_directions() {
  for (u32 i = 0; i < kLoadRingQuads; ++i) {
    ps1_w16(kLoadRingDirections + 4 * i, c_u16(rcos(static_cast<i32>(128 * i))));
    ps1_w16(kLoadRingDirections + 4 * i + 2, c_u16(rsin(static_cast<i32>(128 * i))));
  }
}
// The remainder turns direction 32 back into 0, so the last quad closes the ring.
i32 dir_cos(u32 i) { return static_cast<i16>(ps1_r16(kLoadRingDirections + 4 * (i % kLoadRingQuads))); }
i32 dir_sin(u32 i) { return static_cast<i16>(ps1_r16(kLoadRingDirections + 4 * (i % kLoadRingQuads) + 2)); }
u32 ring_point(u32 i, i32 r) {
  return xy(kCentreX + c_div(c_mul(dir_cos(i), r), 4096), kCentreY + c_div(c_mul(dir_sin(i), r), 4096));
}
// The outer edge of the closing ring: the game computed radius 210 this way.
u32 ring_rim_point(u32 i) {
  return xy(kCentreX + c_sra(c_mul(dir_cos(i), 105), 11), kCentreY + c_sra(c_mul(dir_sin(i), 105), 11));
}
// A negative outer radius selects the fixed rim. Directions, colours and draw modes have to be
// prepared first; this sets the corners of the current buffer's quads alone.
void link_ring(i32 inner, i32 outer) {
  const u32 b = frame_buffer_index();
  for (u32 i = 0; i < kLoadRingQuads; ++i) {
    const Ps1Address q = shaded_quad(b, i);
    quad_vertices(q, ring_point(i, inner), ring_point(i + 1, inner),
                  outer < 0 ? ring_rim_point(i) : ring_point(i, outer),
                  outer < 0 ? ring_rim_point(i + 1) : ring_point(i + 1, outer));
    link(q);
  }
  link_draw_mode();
}

// Both buffers draw into and show one area, or each its own again.
void share_buffers() {
  for (u32 b = 0; b < 2; ++b) {
    DisplayBuffer& d = buffer(b);
    d.disp.disp.y = 0;
    d.draw.clip.y = 0;
    d.draw.offset_y = 0;
    // Without a clear the picture stays, and the subtractive primitives of successive frames add
    // up on it.
    d.draw.clear_bg = 0;
    d.draw.draw_to_display = 0;
  }
}
void give_buffers_back() {
  for (u32 b = 0; b < 2; ++b) {
    DisplayBuffer& d = buffer(b);
    d.draw.offset_y = static_cast<i16>(b == 0 ? 0 : 256);
    d.draw.clip.y = static_cast<i16>(b == 0 ? 0 : 256);
    d.disp.disp.y = static_cast<i16>(b == 0 ? 256 : 0);
    d.draw.clear_bg = 1;
    d.draw.dither = 0;
    d.draw.draw_to_display = 1;
  }
}

// Takes several calls. One on buffer 0 releases the pause; a later one on buffer 1 separates the
// areas and lets drawing resume; the next ends the task, and with it the loop in Load_screen_task.
// If the step begins on buffer 1 with the pause still set, it waits for buffer 0.
void end_step(bool clears_prim_mode) {
  FadeWork& f = fade_work();
  if (f.sub_phase == 0) {
    if (frame_buffer_index() == 0) {
      // The world is drawn again into this buffer.
      if (ps1_r32(kPauseWord) != 0) {
        ps1_w32(kPauseWord, 0);
        if (clears_prim_mode) ps1_w32(kPrimAreaMode, 0);
      }
      return;
    }
    if (ps1_r32(kPauseWord) != 0) return;
    f.sub_phase = 1;
    give_buffers_back();
    if (clears_prim_mode) ps1_w32(kPrimAreaMode, 0);
    ps1_w32(kSkipDrawWord, 0);
    return;
  }
  ps1_w32(kSkipDrawWord, 0);
  f.level = 0;
  Thread_exit();
}

}  // namespace

void Load_screen_task() {
  for (;;) {
    const FadeWork& f = fade_work();
    // MENDED: the step index and the routine byte indexed their tables
    // unchecked: a kind whose list does not reach an end step ran on into the
    // next kind's list and then into whatever followed the routine table.
    if (f.step >= kLoadStepsPerKind)
      ps1_fatal("Load_screen_task: loading screen kind %u has no step %u: its list at 0x%08X has %u", f.kind, f.step,
                kLoadStepLists + kLoadStepsPerKind * f.kind, kLoadStepsPerKind);
    const u8 routine = ps1_r8(kLoadStepLists + kLoadStepsPerKind * f.kind + f.step);
    if (routine >= kLoadRoutineCount)
      ps1_fatal("Load_screen_task: loading screen kind %u step %u names routine %u of the %u at 0x%08X", f.kind,
                f.step, routine, kLoadRoutineCount, kLoadRoutineTable);
    game_table_fn<void()>(kLoadRoutineTable, routine, "loading screen routine table")();
    Thread_yield_with_value(1);
  }
}
PC_R4_FN(Load_screen_task, 0x80018050)

void Load_screen_begin_step0() {
  FadeWork& f = fade_work();
  if (f.sub_phase != 0) {
    next_step();
    return;
  }
  if (frame_buffer_index() != 1) return;
  share_buffers();
  Moji_work_stop_all();
  f.sub_phase = 1;
  ps1_w32(kSkipDrawWord, 1);
  ps1_w32(kPauseWord, 1);
  ps1_w32(kPrimAreaMode, 1);
  // The spin step has no first-call set-up and relies on these texture coordinates being in place.
  Load_screen_quads_init();
}
PC_R4_FN(Load_screen_begin_step0, 0x800180D4)

void Load_screen_begin_step() { Load_screen_begin_step0(); }
PC_R4_FN(Load_screen_begin_step, 0x800181D4)

void Load_screen_end_step1() { end_step(true); }
PC_R4_FN(Load_screen_end_step1, 0x800182D4)

void Load_screen_end_step() { end_step(false); }
PC_R4_FN(Load_screen_end_step, 0x8001840C)

void Load_screen_bands_close() {
  FadeWork& f = fade_work();
  if (f.sub_phase == 0) {
    shade_quads(2, 0, grey(48));
    set_draw_modes();
    f.sub_phase = 1;
    f.counter = 60;
  }
  // The counter runs from 60 to 1, so the depth grows from 0 to 177. At counter 20 it is 120 and
  // the bands meet at mid-screen, then overlap. Shading subtracts 48 at the screen edge and
  // nothing at the inner edge.
  const i32 d = 180 - 3 * f.counter;
  ps1_w32(kSkipDrawWord, 0);
  const u32 b = frame_buffer_index();
  quad_vertices(shaded_quad(b, 0), xy(0, d), xy(320, d), xy(0, 0), xy(320, 0));
  quad_vertices(shaded_quad(b, 1), xy(0, 240 - d), xy(320, 240 - d), xy(0, 240), xy(320, 240));
  link(shaded_quad(b, 0));
  link(shaded_quad(b, 1));
  link_draw_mode();
  f.counter = c_u8(f.counter - 1);
  if (f.counter == 0) covered();
}
PC_R4_FN(Load_screen_bands_close, 0x80019210)

// QUIRK: neither ring step clears the skip-draw word that the begin step set,
// so the frame loop never hands their tables to the GPU: the frozen picture
// stays until the end step, and then the dark rectangle takes it.
void Load_screen_close_ring() {
  FadeWork& f = fade_work();
  if (f.sub_phase == 0) {
    fill_directions();
    shade_quads(kLoadRingQuads, 0, grey(255));
    set_draw_modes();
    f.sub_phase = 1;
    f.counter = 60;
  }
  if (f.sub_phase == 1) {
    link_ring(4 * f.counter, -1);
    if (f.counter == 1) {
      f.counter = 5;
      f.sub_phase = 2;
    } else {
      f.counter = c_u8(f.counter - 1);
    }
    return;
  }
  // Five closing calls: the counter drops to 4 before its first use, so the radii run from 16 and
  // 80 down to 0 and 16.
  f.counter = c_u8(f.counter - 1);
  const i32 m = f.counter;
  link_ring(4 * m, 16 * (m + 1));
  if (m == 0) covered();
}
PC_R4_FN(Load_screen_close_ring, 0x80018BB8)

void Load_screen_expand_ring() {
  FadeWork& f = fade_work();
  if (f.sub_phase == 0) {
    fill_directions();
    shade_quads(kLoadRingQuads, grey(255), 0);
    set_draw_modes();
    f.sub_phase = 1;
  }
  // The counter is not set here, so the radius starts from the value found on entry. From 0, the
  // 64th call draws radius 252 and finishes.
  const i32 r = 4 * f.counter;
  const u32 b = frame_buffer_index();
  const u32 centre = xy(kCentreX, kCentreY);
  for (u32 i = 0; i < kLoadRingQuads; ++i) {
    const Ps1Address q = shaded_quad(b, i);
    // Both first corners sit on the centre, so the quad folds into a triangle, darkest in the
    // middle.
    quad_vertices(q, centre, centre, ring_point(i, r), ring_point(i + 1, r));
    link(q);
  }
  link_draw_mode();
  f.counter = c_u8(f.counter + 1);
  if (f.counter >= 64) covered();
}
PC_R4_FN(Load_screen_expand_ring, 0x80018850)

void Load_screen_step_grey_overlay() {
  FadeWork& f = fade_work();
  if (f.sub_phase == 0) {
    for (u32 b = 0; b < 2; ++b) {
      const Ps1Address r = kGreyVeilRects + 16 * b;
      ps1_w8(r + 3, 3);
      // Takes 8 from each channel, one step of a 5-bit channel: 31 drawn frames bring white to
      // black, well within the 63 calls.
      ps1_w32(r + 4, 0x62000000u | grey(8));
      ps1_w32(r + 8, 0);
      ps1_w32(r + 12, xy(320, 240));
    }
    set_draw_modes();
    f.counter = 63;
    f.sub_phase = 1;
  }
  link(kGreyVeilRects + 16 * frame_buffer_index());
  link_draw_mode();
  ps1_w32(kSkipDrawWord, 0);
  f.counter = c_u8(f.counter - 1);
  if (f.counter == 0) covered();
}
PC_R4_FN(Load_screen_step_grey_overlay, 0x800194C4)

void Load_screen_spin_step() {
  FadeWork& f = fade_work();
  const u32 v = f.variant;
  const u32 n = f.counter;
  ps1_w32(kSkipDrawWord, 0);
  const u32 colour = ps1_r32(kSpinColours + 8 * v + (n % 4 == 0 ? 0 : 4));
  // At counter 0 the points are at 1/16 size, at 63 about 3.1 times full size (12856 / 4096). The
  // turn reaches 2016, just under half a circle; variant 1 does not turn.
  Load_screen_transform_points(kCentreX, kCentreY, v == 1 ? 0 : static_cast<i32>(32 * n),
                               static_cast<i32>(200 * n + 256));
  const u16 clut = GetClut(0, 496);
  const u32 page_bits = ps1_r32(kSpinPageBits + 4 * v);
  const u32 b = frame_buffer_index();
  for (u32 k = 0; k < kSpinQuadCount; ++k) {
    const Ps1Address q = kSpinQuads + kSpinQuadsStride * b + 40 * k;
    ps1_w8(q + 3, 9);
    ps1_w32(q + 4, colour);
    ps1_w16(q + 14, clut);
    // Keeps the page column from Load_screen_quads_init and drops the upper bits left by an
    // earlier call before adding this variant's.
    ps1_w16(q + 22, c_u16(static_cast<i32>((ps1_r16(q + 22) & 0x7F) | page_bits)));
    for (u32 j = 0; j < 4; ++j) {
      const u32 point = ps1_r8(kSpinQuadPoints + 4 * k + j);
      ps1_w32(q + 8 + 8 * j, ps1_r32(kSpinPoints + 4 * point));
    }
    link(q);
  }
  link_draw_mode();
  f.counter = c_u8(static_cast<i32>(n + 1));
  if (n + 1 > 63) covered();
}
PC_R4_FN(Load_screen_spin_step, 0x80018534)

void Load_screen_quads_init() {
  for (u32 b = 0; b < 2; ++b)
    for (u32 k = 0; k < kSpinQuadCount; ++k) {
      const Ps1Address q = kSpinQuads + kSpinQuadsStride * b + 40 * k;
      // Five columns of 64 pixels by two rows. Quad 7 is column 2, row 1: page 2, u 0 to 64, v 119
      // to 239.
      const u32 column = k % 5, row = k / 5;
      // The last column stops at 63 because 64 there would be x 320, past the picture.
      const u8 u1 = column == 4 ? 63 : 64;
      const u8 v0 = row == 0 ? 0 : 119, v1 = row == 0 ? 120 : 239;
      const u8 uv[4][2] = {{0, v0}, {u1, v0}, {0, v1}, {u1, v1}};
      for (u32 j = 0; j < 4; ++j) {
        ps1_w8(q + 12 + 8 * j, uv[j][0]);
        ps1_w8(q + 13 + 8 * j, uv[j][1]);
      }
      ps1_w16(q + 22, static_cast<u16>(column));
    }
}
PC_R4_FN(Load_screen_quads_init, PLACEHOLDER)

void Load_screen_transform_points(i32 cx, i32 cy, i32 angle, i32 scale) {
  const i32 s = rsin(angle), c = rcos(angle);
  for (u32 i = 0; i < kSpinPointCount; ++i) {
    const i32 dx = c_sub(static_cast<i16>(ps1_r16(kSpinSourcePoints + 4 * i)), cx);
    const i32 dy = c_sub(static_cast<i16>(ps1_r16(kSpinSourcePoints + 4 * i + 2)), cy);
    // Scale 4096 means full size. At angle 0, dx 160 and scale 256 give 655360, then 2560 after
    // the first shift, then 10. Shifting by 8 early keeps the second product within 32 bits, which
    // 655360 * 12856 would exceed.
    const i32 rx = c_sra(c_mul(c_sra(c_sub(c_mul(c, dx), c_mul(s, dy)), 8), scale), 16);
    const i32 ry = c_sra(c_mul(c_sra(c_add(c_mul(s, dx), c_mul(c, dy)), 8), scale), 16);
    ps1_w16(kSpinPoints + 4 * i, c_u16(c_add(cx, rx)));
    ps1_w16(kSpinPoints + 4 * i + 2, c_u16(c_add(cy, ry)));
  }
}
PC_R4_FN(Load_screen_transform_points, PLACEHOLDER)

i32 Load_copy_halfword(Ps1Address address) {
  // Byte reads work at an odd address too. Bytes 0x34, 0x12 give 0x1234; the result is never
  // negative.
  const u8 lo = ps1_r8(address), hi = ps1_r8(address + 1);
  ps1_w8(kLoadCopiedBytes, lo);
  ps1_w8(kLoadCopiedBytes + 1, hi);
  return lo | hi << 8;
}
PC_R4_FN(Load_copy_halfword, PLACEHOLDER)

i32 Load_read_stream_halfword() {
  const Ps1Address at = ps1_r32(kLoadStreamPointer);
  const i32 v = Load_copy_halfword(at);
  ps1_w32(kLoadStreamPointer, at + 2);
  return v;
}
PC_R4_FN(Load_read_stream_halfword, PLACEHOLDER)
