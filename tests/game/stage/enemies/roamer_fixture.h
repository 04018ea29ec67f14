// What the roamer tests share: the rows of both field overlays' roamer
// modules, their data blocks with the routines of their mode and state
// tables, and a class-0x60 child kind that notes how a child was let go.
#pragma once
#include <string>

#include "bind/st03.h"
#include "bind/st05.h"
#include "tests/game/stage/enemies/foe_fixture.h"

using RoamerFn = i32 (*)(Ps1Address);
struct RoamerOverlay {
  u32 stage;
  Ps1Address block;
  RoamerFn frame, modes[3], states[19];
};
#define ROAMER_OVERLAY(ns, stage, block)                                                                        \
  RoamerOverlay {                                                                                               \
    stage, block, &ns::Stg_roamer_frame, {&ns::Stg_roamer_init, &ns::Stg_roamer_step, &ns::Stg_roamer_release}, \
    {                                                                                                           \
      &ns::Stg_roamer_idle, &ns::Stg_move_arc_timed, &ns::Stg_actor_chase_player,                               \
          &ns::Stg_roamer_approach_player, &ns::Stg_roamer_spin, &ns::Stg_turn_relative_to_player,              \
          &ns::Stg_roamer_launch_child, &ns::Stg_roamer_leap_attack, &ns::Stg_roamer_defeat,                    \
          &ns::Stg_roamer_flinch, &ns::Stg_roamer_hop_forward, &ns::Stg_roamer_hop_back,                        \
          &ns::Stg_roamer_jump_off_ledge, &ns::Stg_roamer_rest, &ns::Stg_move_straight_timed,                   \
          &ns::Stg_roamer_clear_flag_02, &ns::Stg_roamer_rise_and_drop, &ns::Stg_roamer_throw_child,            \
          &ns::Stg_roamer_throw_companion                                                                       \
    }                                                                                                           \
  }
inline const RoamerOverlay kRoamerSt03 = ROAMER_OVERLAY(st03, 3, 0x80116864);
inline const RoamerOverlay kRoamerSt05 = ROAMER_OVERLAY(st05, 5, 0x80130A44);

inline constexpr Ps1Address kRoamerChildRoutine = 0x80030210;
// The child kind's routine: a child handed back in mode 0 notes its heading
// and launch values and flies on in mode 1.
inline i32 roamer_child(Ps1Address c) {
  if (ps1_r8(c + 8) != 0) return 0;
  foe_log().add("child " + std::to_string(ps1_load<i16>(c + 0x64)) + " " + std::to_string(ps1_r32(c + 0x9C)) + "/" +
                std::to_string(ps1_r32(c + 0xA0)));
  ps1_w8(c + 8, 1);
  return 0;
}
