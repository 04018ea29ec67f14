// The primitives the screen routines linked at the current display buffer's
// entry +0x74, in the order the GPU meets them.
#pragma once
#include <vector>

#include "game/core/core.h"

inline std::vector<Ps1Address> screen_chain() {
  std::vector<Ps1Address> out;
  u32 at = ps1_r32(frame_current_buffer() + kDisplayBufferOtEntry1) & 0xFFFFFF;
  while (at != 0xFFFFFF && at != 0 && out.size() < 64) {
    out.push_back(0x80000000u | at);
    at = ps1_r32(0x80000000u | at) & 0xFFFFFF;
  }
  return out;
}
// An empty entry before a routine draws.
inline void screen_chain_clear() { ps1_w32(frame_current_buffer() + kDisplayBufferOtEntry1, 0x00FFFFFF); }
