#include "game/render/pending.h"

// Effect drawing
void Effect_draw_queued_sprites() { GAME_PENDING(); }
PC_R4_FN(Effect_draw_queued_sprites, PLACEHOLDER)
// Follow camera
[[gnu::weak]] void Camera_set_shake_from_distance(i32, i32, i32, Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Camera_set_shake_from_distance, PLACEHOLDER)
// Lights
[[gnu::weak]] void Light_reset_defaults() { GAME_PENDING(); }
PC_R4_FN(Light_reset_defaults, PLACEHOLDER)
[[gnu::weak]] void Light_stage_models() { GAME_PENDING(); }
PC_R4_FN(Light_stage_models, PLACEHOLDER)
// Map grid queries
[[gnu::weak]] i32 Map_trigger_lookup(Ps1Address, Ps1Address, Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Map_trigger_lookup, PLACEHOLDER)
