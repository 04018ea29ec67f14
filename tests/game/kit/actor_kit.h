// Test kit for the object layer: records written at their pool slots and kind
// tables laid out in RAM as the disc and the stage overlay lay them.
#pragma once
#include <initializer_list>
#include <string>

#include "game/actors/actors.h"
#include "tests/game/kit/game_kit.h"

// The record of a pool slot, marked taken, with its flags, kind and enable
// byte written as a creator would.
inline Ps1Address kit_place(const ObjectPool& p, u32 slot, u8 flags, u8 kind = 0, u8 enable = 3) {
  ps1_w32(p.occupancy, ps1_r32(p.occupancy) | pool_bit(slot));
  const Ps1Address rec = p.first + slot * p.size;
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.flags = flags;
  h.kind = kind;
  h.enable = enable;
  return rec;
}

// A flat stage kind table at `at` (one routine address per kind), with its
// pointer written into the scratchpad word the overlay fills.
inline void kit_stage_table(Ps1Address scratch_word, Ps1Address at, std::initializer_list<u32> routines) {
  kit_words(at, routines);
  ps1_w32(scratch_word, at);
}

// The frame's queued shadows as "x,ground,z size/spread/shape height" each, space-separated.
inline std::string kit_shadows() {
  std::string out;
  for (u32 i = 0; i < ps1_r32(kShadowCountAddr); ++i) {
    const ShadowEntry& e = ps1_rec<ShadowEntry>(kShadowQueueAddr + 12 * i);
    if (!out.empty()) out += ' ';
    out += std::to_string(e.x) + "," + std::to_string(e.ground_y) + "," + std::to_string(e.z) + " " +
           std::to_string(e.size & 0x3FFF) + "/" + std::to_string((e.turn >> 12) * 64) + "/" +
           std::to_string(e.size >> 14) + " " + std::to_string(e.height);
  }
  return out;
}
