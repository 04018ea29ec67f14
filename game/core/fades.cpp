#include "game/core/fades.h"

#include "console/gpu/libgpu.h"
#include "game/core/core.h"

namespace {

void* host(Ps1Address a) { return ps1_to_host(a); }
u32* ot_entry(Ps1Address buffer, u32 offset) { return static_cast<u32*>(host(buffer + offset)); }

// A screen-wide untextured rectangle: the tag's word count, code 0x62, (0, 0), 320 x 240.
void full_screen_rect(Ps1Address at) {
  ps1_w8(at + 3, 3);
  ps1_w8(at + 7, 0x62);
  ps1_w32(at + 8, 0);
  ps1_w16(at + 12, 320);
  ps1_w16(at + 14, 240);
}

u32 xy(i32 x, i32 y) { return static_cast<u32>(c_sll(y, 16)) | (static_cast<u32>(x) & 0xFFFF); }

// One black flat quadrilateral over the full width from row y0 to row y1.
void curtain_band(Ps1Address at, i32 y0, i32 y1) {
  ps1_w8(at + 3, 5);
  ps1_w32(at + 4, 0x28000000);
  ps1_w32(at + 8, xy(0, y0));
  ps1_w32(at + 12, xy(320, y0));
  ps1_w32(at + 16, xy(0, y1));
  ps1_w32(at + 20, xy(320, y1));
}

u16 darken(u16 c, i32 by) {
  u16 out = c & 0x8000;
  for (u32 shift = 0; shift < 15; shift += 5) {
    const i32 ch = (c >> shift) & 31;
    out |= static_cast<u16>((ch > by ? ch - by : 0) << shift);
  }
  return out;
}

}  // namespace

void Fade_start_task(i32 type) {
  FadeWork& f = fade_work();
  if (f.level != 0) return;
  const u32 t = type < 0 || type > 23 ? 4 : static_cast<u32>(type);
  if (t == 4 || t == 12 || t >= 16) {
    f.mode = kFadeLoading;
    f.kind = t >= 19 ? static_cast<u8>(t - 18) : 0;
    f.variant = t >= 16 && t <= 18 ? static_cast<u8>(t - 16) : 0;
    f.step = 0;
    ps1_w32(kFadeWorkAddr + 4, 0);
    f.level = -1;
  } else {
    f.mode = (t & 4) ? kFadeLight : kFadeDark;
    f.level = static_cast<i16>(ps1_r16(kFadeStartLevels + 2 * ((t >> 3) & 1)));
    f.speed = static_cast<i16>(ps1_r16(kFadeSpeeds + 2 * (t & 3)));
    // MENDED: a ramp that never moves kept the level set for ever, and every
    // caller polls it: a speed of 0 from the disc's table would hang the game.
    // A negative speed wraps the 16-bit intensity round and ends.
    if (f.speed == 0)
      ps1_fatal("Fade_start_task: fade type %u (mode %u) has the speed %d in the table at 0x%08X: the fade would never end",
                t, f.mode, f.speed, kFadeSpeeds);
  }
  const i32 tpage = GetTPage(2, f.mode == kFadeLight ? 1 : 2, 0, 0);
  for (u32 i = 0; i < 2; ++i) {
    full_screen_rect(kFadeRects + 16 * i);
    SetDrawMode(host(kFadeDrawModes + 12 * i), 0, 0, tpage, nullptr);
  }
  Thread_open_slot(kFadeSlot, Fade_dispatch_task);
}
PC_R4_FN(Fade_start_task, PLACEHOLDER)

void Fade_dispatch_task() { game_table_fn<void()>(kFadeModeTable, fade_work().mode, "fade mode table")(); }
PC_R4_FN(Fade_dispatch_task, PLACEHOLDER)

void Fade_task() {
  FadeWork& f = fade_work();
  if (f.level <= 0) {
    f.phase = kRampRising;
    f.intensity = 0;
  } else {
    f.phase = kRampFalling;
    f.intensity = 255;
  }
  f.overlay = 1;
  f.counter = 0;
  for (;;) {
    switch (f.phase) {
      case kRampRising:
        f.intensity = c_s16(f.intensity + f.speed);
        if (f.intensity > 255) {
          f.intensity = 255;
          f.phase = kRampHolding;
          f.speed = ps1_r8(kScratchVblankQuota);
        }
        break;
      case kRampFalling:
        f.intensity = c_s16(f.intensity - f.speed);
        if (f.intensity <= 0) {
          f.intensity = 0;
          f.phase = kRampHolding;
          f.speed = ps1_r8(kScratchVblankQuota);
        }
        break;
      default:
        if (f.speed == 0) {
          if (f.level == 1) f.overlay = 0;
          f.level = 0;
          Thread_exit();
        }
        f.speed = c_s16(f.speed - 1);
        break;
    }
    Thread_yield_with_value(1);
  }
}
PC_R4_FN(Fade_task, 0x80017ED0)

void Fade_draw_overlay() {
  const FadeWork& f = fade_work();
  if (f.overlay == 0) return;
  const u32 i = frame_buffer_index();
  const Ps1Address rect = kFadeRects + 16 * i;
  const u8 v = c_u8(f.intensity);
  ps1_w8(rect + 4, v);
  ps1_w8(rect + 5, v);
  ps1_w8(rect + 6, v);
  u32* entry = ot_entry(frame_current_buffer(), kDisplayBufferOtEntry1);
  AddPrim(entry, host(rect));
  AddPrim(entry, host(kFadeDrawModes + 12 * i));
}
PC_R4_FN(Fade_draw_overlay, PLACEHOLDER)

void Fade_build_darkened_palettes() {
  const i32 level = static_cast<i16>(ps1_r16(kLightLevelAddr));
  // A negative level counts as above 64: the copies stay as bright as the colours.
  const i32 by = level < 0 || level > 64 ? 0 : level > 32 ? 8 : 18;
  for (u32 s = 0; s < 2; ++s) {
    const u32 first = ps1_r16(kPaletteStretches + 4 * s);
    const u32 row = ps1_r16(kPaletteStretches + 4 * s + 2);
    const Ps1Address from = kPaletteBankAddr + 512 * row + 2 * first;
    for (u32 i = 0; i < 128; ++i) ps1_w16(from + kDarkCopyOffset + 2 * i, darken(ps1_r16(from + 2 * i), by));
  }
}
PC_R4_FN(Fade_build_darkened_palettes, PLACEHOLDER)

void Scene_add_fade_step(i32 n) {
  // QUIRK: the step number indexes the table unchecked; past its 30 entries
  // the heading table that follows is read as light steps, and the clamped
  // sum keeps the level sane.
  const i32 step = static_cast<i16>(ps1_r16(kFadeStepTable + 2 * static_cast<u32>(n)));
  const i32 sum = c_s16(static_cast<i16>(ps1_r16(kLightLevelAddr)) + step);
  ps1_w16(kLightLevelAddr, c_u16(sum < 0 ? 0 : sum > 255 ? 255 : sum));
  Fade_build_darkened_palettes();
}
PC_R4_FN(Scene_add_fade_step, PLACEHOLDER)

void Screen_curtain_draw() {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  ps1_w32(kScratchPrimArea, p + 80);
  const i32 opening = game_block().curtain;
  curtain_band(p, 0, 120 - opening);
  curtain_band(p + 40, 119 + opening, 240);
  u32* entry = ot_entry(frame_current_buffer(), kDisplayBufferOtEntry1);
  AddPrim(entry, host(p));
  AddPrim(entry, host(p + 40));
}
PC_R4_FN(Screen_curtain_draw, PLACEHOLDER)
