// Stage overlay 0x05: the title task's talk scene (its set-up and the cue
// handlers that pose the player, open its messages and animate an actor's face
// cells), the loading scene that spans a data-pack and stream load (its two
// cue scripts, darkening tint, camera shake, the player's arc and the close
// that places him in area 1 beside a new actor with a HUD bar), and the area
// routine that fades out and leaves for stage 15.
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

// Two tint records 16 bytes apart, one per display buffer, start at kTintRects; each holds its
// colour from +4 and its rectangle from +8.
constexpr Ps1Address kTitlePlayerWord = 0x80137DA0, kArcSpeed = 0x80137DA8;
constexpr Ps1Address kTintFlag = 0x80137DBC, kTintRects = 0x80137DC0, kShakeByte = 0x80137DF8;
constexpr Ps1Address kShakeTable = 0x8012EF00;  // four i16
// Twelve bytes, read mostly as pairs: 0 and 1 for message 8, 2 and 3 at frame 172 of the turn cue,
// 4 to 11 by the glyph cue. The glyph list starts right behind them, so the array cannot grow in
// place.
constexpr Ps1Address kAtlasBytes = 0x8012E45C, kGlyphList = 0x8012E468;
constexpr Ps1Address kLinkedActors = 0x80138088;  // slot 0's and slot 1's records

constexpr Ps1Address kTalkCameraSeen = 0x8012E4DC, kTalkCuesSeen = 0x8012E740;
constexpr Ps1Address kTalkCamera = 0x8012E60C, kTalkCues = 0x8012E790;
constexpr Ps1Address kLoaderCamera = 0x8012E8E8, kLoaderCues = 0x8012EE38, kCloseCamera = 0x8012EDE0;
constexpr Ps1Address kLoaderSpawns[] = {0x8012E7E8, 0x8012E810, 0x8012E824, 0x8012E838, 0x8012E84C, 0x8012E860};
constexpr u32 kTalkSeenFlag = 1601;
constexpr u32 kLoaderPack = 85, kLoaderStream = 0x20000000;
constexpr u32 kRowsA = 0x10000F, kRowsB = 0x120011;

// Read afresh on each call, so a handler follows the word if it changes between two cues.
Ps1Address player() { return ps1_r32(kTitlePlayerWord); }
// The handlers below key their work to exact values of this counter. A one-time action tested with
// == is lost if its frame is never presented to the handler.
u32 frames(Ps1Address scene) { return ps1_r32(scene + 0x10); }
// Slot n's record address, 0 when the slot is empty: slot 0 is at scene +0x24 and slot 6 at +0x3C.
Ps1Address slot(Ps1Address scene, u32 n) { return ps1_r32(scene + 0x24 + 4 * n); }
u8 b(Ps1Address a, u32 off) { return ps1_r8(a + off); }
void set_b(Ps1Address a, u32 off, u32 v) { ps1_w8(a + off, c_u8(v)); }
void set_flag_bits(Ps1Address a, u8 bits) { ps1_w8(a, ps1_r8(a) | bits); }

PlayerScenePose& pose() { return ps1_rec<PlayerScenePose>(player() + 0x428); }
void drawn(Ps1Address a, bool on) { ps1_w8(a, on ? ps1_r8(a) | 2 : ps1_r8(a) & ~2); }
// Depends on the present state: two toggles cancel out, so a cue that must end with a known
// visibility uses drawn() instead.
void toggle_drawn(Ps1Address a) { ps1_w8(a, ps1_r8(a) ^ 2); }
void player_cells(u8 v) {
  ps1_w8(player() + 0x168, v);
  ps1_w8(player() + 0x169, v);
}
void message(i32 n) { func_80053A08(0, n); }

// Calls through the word four bytes into the script record that scene +0xA4 points to. Replacing
// that pointer, as the set-up after the load does, changes which handler runs next.
void cue_handler(Ps1Address scene) { stg::call({ps1_r32(scene + 0xA4) + 4, 0}, 0, scene, "cue handler"); }

// Atlas value v on rows of slot 0's model.
// MENDED (here and in every slot access below): an empty slot word (its spawn
// found the pool full) is skipped; the console wrote through address 0.
void apply_cell(Ps1Address scene, u32 v, u32 rows) {
  const Ps1Address a = slot(scene, 0);
  if (a == 0) return;
  Model_rows_copy_with_delta(ps1_r32(a + 0x88), rows, static_cast<i32>(Math_pack_divmod_scaled(v, 51, 55, 5)));
}
// The first byte goes to rows A and the second to rows B, so the two halves can also be changed
// separately, as the glyph cue does with rows B.
void apply_atlas_pair(Ps1Address scene, Ps1Address bytes) {
  apply_cell(scene, ps1_r8(bytes), kRowsA);
  apply_cell(scene, ps1_r8(bytes + 1), kRowsB);
}

// A slot record's mode, state or step (the step written as a halfword with
// its sub-step 0).
void slot_mode(Ps1Address scene, u32 n, u8 v) {
  if (const Ps1Address a = slot(scene, n)) set_b(a, 8, v);
}
void slot_state(Ps1Address scene, u32 n, u8 v) {
  if (const Ps1Address a = slot(scene, n)) set_b(a, 9, v);
}
void slot_step(Ps1Address scene, u32 n, u16 v) {
  if (const Ps1Address a = slot(scene, n)) ps1_w16(a + 0x0A, v);
}
void slot_byte(Ps1Address scene, u32 n, u32 off, u8 v) {
  if (const Ps1Address a = slot(scene, n)) set_b(a, off, v);
}
void free_class40_slot(Ps1Address scene, u32 n) {
  if (const Ps1Address a = slot(scene, n)) Pool_defer_class40_free(a);
}

// The darkening tint: on with buffer 0's rectangle at 64, 64, 16 and buffer
// 1's at 72, 72, 18.
void tint_on() {
  // The flag makes state 5 of the loader draw the tile each frame. Only the three colour bytes of
  // each record change here: the primitive code behind them and the rectangle stay as the set-up
  // wrote them.
  ps1_w8(kTintFlag, 1);
  const u8 colours[2][3] = {{64, 64, 16}, {72, 72, 18}};
  for (u32 i = 0; i < 2; ++i)
    for (u32 c = 0; c < 3; ++c) ps1_w8(kTintRects + 16 * i + 4 + c, colours[i][c]);
}

// Writes the 16.16 position and its whole-number copy together: x 1836 gives pos_fx 0x072C0000 and
// pos 1836. Both must agree, because the arc later derives pos[1] from pos_fx[1].
void set_player_scene_xyz(i32 x, i32 y, i32 z) {
  auto& p = pose();
  p.pos_fx[0] = c_sll(x, 16), p.pos_fx[1] = c_sll(y, 16), p.pos_fx[2] = c_sll(z, 16);
  p.pos[0] = c_s16(x), p.pos[1] = c_s16(y), p.pos[2] = c_s16(z);
}

}  // namespace

// ---- The talk scene ----

i32 Title_init_object_tables(Ps1Address scene) {
  // Picks the short or long pair of scripts by whether flag 1601 is set; camera and cue scripts
  // must come from the same choice to stay in step. The linked actors' words are copied into slots
  // 0 and 1, where the cue handlers look for them.
  Camera_init_scene_motion(0, 0, 0);
  const bool seen = Sce_flag_test(kTalkSeenFlag) != 0;
  ps1_w32(kSceneCameraScriptAddr, seen ? kTalkCameraSeen : kTalkCamera);
  ps1_w32(scene + 0xA4, seen ? kTalkCuesSeen : kTalkCues);
  // The skip is allowed (bit 0); +0x0B..+0x0D go with it.
  const u8 word[4] = {1, 0, 0, 0};
  for (u32 i = 0; i < 4; ++i) ps1_w8(scene + 0x0A + i, word[i]);
  ps1_w32(scene + 0x24, ps1_r32(kLinkedActors));
  ps1_w32(scene + 0x28, ps1_r32(kLinkedActors + 4));
  ps1_store<i16>(scene + 0x0E, 0);
  return 0;
}

// Drives slot 1 through modes 5, 9 and 6 at frames 0, 60 and 90. Here 0 stands for "no change on
// this frame", so this selector cannot ask for mode 0. The state is reset with each mode so the
// new one starts from its beginning.
i32 Title_step_linked_actor_modes(Ps1Address scene) {
  const u32 f = frames(scene);
  const u8 mode = f == 0 ? 5 : f == 60 ? 9 : f == 90 ? 6 : 0;
  if (mode == 0) return 0;
  slot_mode(scene, 1, mode);
  slot_state(scene, 1, 0);
  return 0;
}

// Places the player before the message opens: position, heading 3072 (three quarters of the
// 4096-unit turn) and clip 0x30 on frame 0, then clip 0x80 together with message 7 on frame 15.
i32 Title_step_message_07_player_placement(Ps1Address scene) {
  const u32 f = frames(scene);
  if (f == 0) {
    if (const Ps1Address a = slot(scene, 1)) func_80031824(a);
    set_flag_bits(scene + 0x0A, 0x20);
    set_player_scene_xyz(1836, -1, 4987);
    pose().angle[1] = 3072;
    pose().clip = 0x30;
  } else if (f == 15) {
    pose().clip = 0x80;
    message(7);
  }
  return 0;
}

i32 Title_step_player_turn_and_model_cues(Ps1Address scene) {
  const u32 f = frames(scene);
  if (f == 30) {
    pose().angle[1] = 2048;
    // A toggle, so the result depends on what earlier cues left; the shift and display cues later
    // force the player visible with drawn().
    toggle_drawn(player());
    pose().clip = 0x30;
    slot_mode(scene, 0, 2);
    slot_byte(scene, 0, 0x0D, 9);
    slot_byte(scene, 0, 0x0E, 15);
  } else if (f == 172) {
    apply_atlas_pair(scene, kAtlasBytes + 2);
  }
  return 0;
}

// The 64-unit z shift happens once, on frame 0, while the sound test runs on each frame: sound
// 0x111 is requested on every frame where the actor's byte at +0xA6 is 1.
i32 Title_step_actor_shift_z_and_sound_111(Ps1Address scene) {
  const Ps1Address a = slot(scene, 0);
  if (frames(scene) == 0) {
    if (a != 0) ps1_store<i16>(a + 0x18, c_s16(ps1_load<i16>(a + 0x18) - 64));
    drawn(player(), true);
  }
  if (a != 0 && ps1_r8(a + 0xA6) == 1) func_8001A050(0x111, a + 0x14);
  return 0;
}

// Animates slot 0's cells in three stretches: set pairs at frames 3 to 5 and 15, message 9 at
// frame 30, then a looping glyph list on rows B for the 92 frames from 45 to 136. Frame 137 puts
// the resting cell back.
i32 Title_step_glyph_cues(Ps1Address scene) {
  const u32 f = frames(scene);
  if (f == 0) {
    toggle_drawn(player());
    // Zeroes the flags byte because it becomes the glyph cursor at frame 45. This also drops the
    // skip bit and whatever bits earlier cues had set there.
    set_b(scene, 0x0A, 0);
  } else if (f >= 3 && f <= 5) {
    // Frame 3 reads bytes 4 and 5, frame 4 bytes 6 and 7, frame 5 bytes 8 and 9.
    apply_atlas_pair(scene, kAtlasBytes + 2 * f - 2);
  } else if (f == 15) {
    apply_atlas_pair(scene, kAtlasBytes + 10);
  } else if (f == 30) {
    message(9);
  } else if (f >= 45 && f <= 136) {
    // QUIRK: the cursor is the scene's flags byte, a u8: a jump back past
    // entry 0 wraps and reads on through the overlay's data.
    u8 c = b(scene, 0x0A);
    i16 v = ps1_load<i16>(kGlyphList + 2u * c);
    // An entry of -1 restarts the list at entry 0. An entry of 0 jumps back by the low byte of the
    // entry after it: with the cursor at 5 and a count of 3, entry 2 is shown and the cursor moves
    // on to 3. The value fetched after either jump is not tested again, so a jump must land on a
    // plain cell entry.
    if (v == -1) {
      c = 0;
      v = ps1_load<i16>(kGlyphList);
    } else if (v == 0) {
      c = c_u8(c - ps1_r8(kGlyphList + 2u * c + 2));
      v = ps1_load<i16>(kGlyphList + 2u * c);
    }
    apply_cell(scene, static_cast<u32>(static_cast<i32>(v)), kRowsB);
    set_b(scene, 0x0A, c + 1u);
  } else if (f == 137) {
    // Byte 11 is the rows B half of the pair shown at frame 15, so the cells return to how they
    // stood before the glyph list ran.
    apply_cell(scene, ps1_r8(kAtlasBytes + 11), kRowsB);
  }
  return 0;
}

// Turns slot 0's actor over ten frames while the player is kept facing it. The player's part at
// frame 0 runs even with an empty slot; everything after that needs the actor's position.
i32 Title_step_display_actor_turn(Ps1Address scene) {
  const u32 f = frames(scene);
  const Ps1Address a = slot(scene, 0);
  if (f == 0) {
    drawn(player(), true);
    pose().clip = 0x30;
    if (a != 0) {
      ps1_store<i16>(a + 0x14, c_s16(ps1_load<i16>(a + 0x14) - 128));
      // Rebuilds all three 16.16 coordinates from the halfwords after the x shift, so that the two
      // forms agree: an x of 100 becomes 0x00640000.
      for (u32 i = 0; i < 3; ++i) ps1_store<i32>(a + 0x1C + 4 * i, c_sll(ps1_load<i16>(a + 0x14 + 2 * i), 16));
    }
  }
  if (a == 0) return 0;
  if (f <= 9) {
    // Ten steps of 180, on frames 0 to 9, add up to 1800. Frame 10 then writes 1800 outright, so
    // the final angle does not depend on where the actor started.
    ps1_store<i16>(a + 0x56, c_s16(ps1_load<i16>(a + 0x56) + 180));
  } else if (f == 10) {
    ps1_store<i16>(a + 0x56, 1800);
    set_b(a, 8, 3);
    set_b(a, 0x0D, 0);
    set_b(a, 0x0F, 0);
  }
  // Recomputed on each frame, after the actor's shift on frame 0, so the bearing already uses the
  // new position.
  pose().angle[1] = c_s16(Bearing_between_svec(player() + 0x14, a + 0x14));
  return 0;
}

// Opens message 5 with the player in clip 0x81. The actor is freed only while bit 0 of its flags
// is set, and scene flag 0x10 records that this was done; the slot word itself is left in place.
i32 Title_open_message_05_and_release_actor(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  pose().clip = 0x81;
  message(5);
  const Ps1Address a = slot(scene, 0);
  if (a != 0 && (ps1_r8(a) & 1) != 0) {
    Pool_defer_class40_free(a);
    set_flag_bits(scene + 0x0A, 0x10);
  }
  return 0;
}

i32 Title_open_message_0E_and_cue_doblin(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  message(14);
  slot_mode(scene, 1, 8);
  slot_byte(scene, 1, 0x0F, 0);
  return 0;
}

i32 Title_open_message_08_and_apply_model_cues(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  apply_atlas_pair(scene, kAtlasBytes);
  message(8);
  slot_byte(scene, 0, 0x0F, 0);
  slot_mode(scene, 0, 4);
  return 0;
}

// ---- The loading scene ----

i32 Title_step_disc_loader(Ps1Address scene) {
  // w.cue is tested at the top and again after the skip check, so a cue changed to 0xFF in between
  // is not dispatched to a handler.
  auto& w = ps1_rec<SceneWork>(scene);
  switch (b(scene, 4)) {
    case 0:
      if (func_80042238(kPlayerRecordAddr) != 1) break;
      St05_init_title_scene_script(scene);
      set_b(scene, 4, 1);
      break;
    case 1:
      if (w.cue == 0xFF) {
        // Marks the first script as finished. A nonzero +5 later lets the close go ahead without
        // its own fade and wait.
        set_b(scene, 5, b(scene, 5) + 1u);
        set_b(scene, 4, 2);
        break;
      }
      // The word write sets state 6 and clears +5, +6 and +7 in one go, so the close starts at its
      // first sub-step and takes the fading path. The rest of this frame still runs the cue,
      // camera and script steps.
      if (Scene_check_skip_request() == 1) ps1_w32(scene + 4, 6);
      if (w.cue != 0xFF) cue_handler(scene);
      Camera_step_scene_script();
      Scene_step_script_record();
      break;
    case 2:
      // The stream is queued only once the disc is idle, so a pack requested during the first
      // script has finished loading by then.
      if (Cd_is_busy() == 0) set_b(scene, 4, 3);
      break;
    case 3:
      Cd_enqueue_4_id(kLoaderStream);
      set_b(scene, 4, 4);
      break;
    case 4:
      // Here the wait is for reading to start, the reverse of state 2. Set-up then falls into
      // state 5, so the second script gets its first step in the same frame.
      if (Cd_is_reading() == 0) break;
      free_class40_slot(scene, 1);
      Title_setup_after_disc_load(scene);
      set_b(scene, 4, 5);
      [[fallthrough]];
    case 5: {
      if (w.cue == 0xFF) {
        set_b(scene, 4, 6);
        break;
      }
      if (Scene_check_skip_request() == 1) {
        // The arc keeps its countdown in +6 and its running mark in +7, while the close uses the
        // same bytes as sub-step and fade mark. Without this clear a skip during the arc could
        // leave +6 at 4, which matches no case of the close. +5 keeps its mark from state 1.
        set_b(scene, 4, 6);
        ps1_w16(scene + 6, 0);
      }
      if (w.cue != 0xFF) cue_handler(scene);
      Camera_step_scene_script();
      if (ps1_r8(kTintFlag) != 0) St05_draw_title_loader_background_tile();
      auto& eye = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr).eye_offset[1];
      const u8 shake = ps1_r8(kShakeByte);
      // Value 0 centres the eye and 1 takes one of four table heights by frame number: frame 6
      // uses entry 2, shifted into 16.16. Other values leave the offset alone.
      if (shake == 0) eye = 0;
      else if (shake == 1) eye = c_sll(ps1_load<i16>(kShakeTable + 2u * (frame_counter() & 3)), 16);
      Scene_step_script_record();
      break;
    }
    case 6: Title_step_place_player_after_load(scene); break;
    default: break;
  }
  return 0;
}

// Prepares the second script: new camera and cue scripts, six spawned records, and one tile per
// display buffer. Shake and tint start off and are switched on by the cues.
i32 Title_setup_after_disc_load(Ps1Address scene) {
  ps1_w32(scene + 0x14, 0);
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kLoaderCamera);
  for (const Ps1Address s : kLoaderSpawns) Scene_spawn_record(s);
  for (u32 i = 0; i < 2; ++i) {
    const Ps1Address r = kTintRects + 16 * i;
    // SetTile writes the primitive's code byte and SetSemiTrans then sets a bit in it, so the
    // order matters. Each tile covers the full 320 by 240 screen; its starting colour of 8 is
    // replaced by tint_on.
    SetTile(ps1_ptr<u8>(r));
    SetSemiTrans(ps1_ptr<u8>(r), 1);
    for (u32 c = 0; c < 3; ++c) ps1_w8(r + 4 + c, 8);
    const i16 rect[4] = {0, 0, 320, 240};
    for (u32 k = 0; k < 4; ++k) ps1_store<i16>(r + 8 + 2 * k, rect[k]);
  }
  ps1_w32(scene + 0xA4, kLoaderCues);
  for (u32 i = 0x0A; i <= 0x0D; ++i) ps1_w8(scene + i, 0);
  ps1_store<i16>(scene + 0x0E, 0);
  set_b(scene, 8, 1);
  ps1_w8(kShakeByte, 0);
  ps1_w8(kTintFlag, 0);
  return 0;
}

// Closes the scene in sub-steps kept at +6. Sub-step 0 fades out first if the first script was
// skipped, 1 places the player, and 2, on the next call, makes the actor, gives the camera back
// and ends the scene.
i32 Title_step_place_player_after_load(Ps1Address scene) {
  switch (b(scene, 6)) {
    case 0:
      if (b(scene, 5) != 0) {
        St05_set_stage_5_entry_request(1);
        Cd_enqueue_2(0, 1, 0);
      } else {
        // +7 makes sure the picture and sound fades are started once, not on each frame of the
        // wait below.
        if (b(scene, 7) == 0) {
          set_b(scene, 7, 1);
          Fade_start_task(10);
          Sound_request_mix_fade(64);
        }
        // Holds at sub-step 0 until picture fade, sound fade and disc are all finished; only then
        // is entry 1 requested.
        if (fade_running() || mix_fade_pending() || Cd_is_busy() != 0) break;
        St05_set_stage_5_entry_request(1);
        Fade_start_task(2);
      }
      set_b(scene, 6, 1);
      [[fallthrough]];
    case 1: {
      func_8002EE90(0x156, 0x80);
      // The closing camera script gets a single step here, before the player is shown at his new
      // place.
      ps1_w32(kSceneCameraScriptAddr, kCloseCamera);
      Camera_step_scene_script();
      Scene_step_script_record();
      const Ps1Address p = player();
      drawn(p, true);
      set_b(p, 9, b(p, 9) + 1u);
      set_flag_bits(p + 0xBD, 0x10);
      set_player_scene_xyz(1024, -1, 7136);
      pose().angle[0] = 0, pose().angle[1] = 2048, pose().angle[2] = 0;
      set_b(scene, 6, 2);
      break;
    }
    case 2: {
      // A full pool gives no actor and no HUD row; the scene still closes.
      if (const Ps1Address a = Pool_take_class40_actor()) {
        auto& h = ps1_rec<ObjectHeader>(a);
        h.flags = 1;
        h.kind = 0, h.subtype = 0, h.slot = 0;
        // One word write clears mode, state, step and sub-step, bytes +8 to +0x0B.
        ps1_w32(a + 8, 0);
        set_b(a, 0x0F, 1);
        // Same x and y as the player, 1312 units further along z (8448 against 7136).
        place_record(a, 1024, -1, 8448);
        ps1_w32(a + 0x44, 0);
        ps1_w32(a + 0x48, 0);
        ps1_store<i16>(a + 0xB0, 0);
        ps1_store<i16>(a + 0x6E, 0);
        Hud_row_take(a, 0, 0, 96, 0x2C203080);
      }
      func_80042314(kPlayerRecordAddr);
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      // The bytes as the scene left them: zeros unless a cue set them.
      auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
      cam.blend_weight = b(scene, 0x0B);
      cam.blend_base = b(scene, 0x0A);
      // Clearing the flags byte ends the scene task, after the camera has gone back to the player.
      ps1_w8(scene, 0);
      Sound_queue_command(6, 0, 0);
      break;
    }
    default: break;
  }
  return 0;
}

// The 55 of the name is hexadecimal: pack 85 is 0x55. The player is hidden and pool records are
// freed before the load is queued.
i32 Title_request_stream_55(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  drawn(player(), false);
  ps1_w16(player() + 8, 3);
  Pool_free_below_entry_area();
  Cd_enqueue_6(kLoaderPack);
  return 0;
}

// Slots 4 to 6 wait at step 0 under the tint; slot 5 moves to step 1 at frame 100 and its two
// neighbours eight frames later.
i32 Title_cue_three_actors_reset_then_start(Ps1Address scene) {
  const u32 f = frames(scene);
  if (f == 0) {
    tint_on();
    for (u32 n = 4; n <= 6; ++n) slot_step(scene, n, 0);
  } else if (f == 100) {
    slot_step(scene, 5, 1);
  } else if (f == 108) {
    slot_step(scene, 4, 1);
    slot_step(scene, 6, 1);
  }
  return 0;
}

// Restarts slot 2 and turns the tint off along with entry request 3; the cues that request 1 for
// slots 4 to 6 turn it on again.
i32 Title_cue_request_entry_3_actor_mode_0(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  St05_set_stage_5_entry_request(3);
  slot_state(scene, 2, 0);
  slot_step(scene, 2, 0);
  ps1_w8(kTintFlag, 0);
  return 0;
}

i32 Title_cue_three_actors_state_2(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  St05_set_stage_5_entry_request(1);
  for (u32 n = 4; n <= 6; ++n) slot_step(scene, n, 2);
  tint_on();
  return 0;
}

i32 Title_cue_request_entry_3_actors_f08_2(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  St05_set_stage_5_entry_request(3);
  for (u32 n = 4; n <= 6; ++n) slot_mode(scene, n, 2);
  slot_step(scene, 2, 1);
  ps1_w8(kTintFlag, 0);
  return 0;
}

i32 Title_cue_actor_mode_0_state_2(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  slot_state(scene, 2, 0);
  slot_step(scene, 2, 2);
  return 0;
}

i32 Title_cue_actor_state_3(Ps1Address scene) {
  if (frames(scene) == 0) slot_step(scene, 2, 3);
  return 0;
}

i32 Title_cue_actor_state_4(Ps1Address scene) {
  if (frames(scene) == 0) slot_step(scene, 2, 4);
  return 0;
}

// Hides slot 2 if it exists and hands over to slot 0, which starts state 1 at step 0.
i32 Title_cue_request_entry_1_clear_actor_flag_02(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  if (const Ps1Address a = slot(scene, 2)) drawn(a, false);
  slot_state(scene, 0, 1);
  slot_step(scene, 0, 0);
  St05_set_stage_5_entry_request(1);
  return 0;
}

i32 Title_cue_sprite_f09_4(Ps1Address scene) {
  if (frames(scene) == 25) slot_state(scene, 0, 4);
  return 0;
}

// The player's two cell bytes are cleared on each frame after the first, so a value written
// between frames does not last.
i32 Title_step_actor_mode_5_and_fade(Ps1Address scene) {
  if (frames(scene) == 0) {
    ps1_w8(kTintFlag, 0);
    slot_state(scene, 0, 5);
  } else {
    player_cells(0);
  }
  return 0;
}

// Waits for slot 0's actor to touch y -1, then throws the player. Byte +7 tells the two phases
// apart. Nothing here ends the flight; the finishing cue does that when the script moves on.
i32 Title_step_scene_player_arc(Ps1Address scene) {
  const Ps1Address a = slot(scene, 0);
  if (frames(scene) == 0) {
    // A halfword written at +9 sets state 6 and, in its upper byte, step 0.
    if (a != 0) ps1_w16(a + 9, 6);
    pose().angle[1] = 2048;
    set_b(scene, 7, 0);
  }
  if (b(scene, 7) == 0) {
    // The throw starts on a frame with the actor exactly at y -1.
    if (a == 0 || ps1_load<i16>(a + 0x16) != -1) return 0;
    set_b(player(), 0x74, 1);
    ps1_store<i16>(kArcSpeed, -352);
    pose().clip = 34;
    ps1_w8(kShakeByte, 1);
    // 260 is 0x0104: low byte 4 into +6, high byte 1 into +7. The countdown reaches 0 on the
    // fourth flight frame and the fifth turns the shake off.
    ps1_w16(scene + 6, 260);  // countdown 4, arc running
    return 0;
  }
  if (b(scene, 6) != 0) set_b(scene, 6, b(scene, 6) - 1u);
  else ps1_w8(kShakeByte, 0);
  auto& p = pose();
  // Only the whole-number z moves during the flight, 20 units a frame; pos_fx[2] stays behind
  // until the finishing cue rebuilds it.
  p.pos[2] = c_s16(p.pos[2] - 20);
  const i16 v = ps1_load<i16>(kArcSpeed);
  // A speed unit is a sixteenth of a coordinate: -352 times 4096 is -22 in 16.16. With 48 added
  // each frame the speed is negative for eight frames, which takes y down by 92 in all before it
  // grows again.
  p.pos_fx[1] = c_add(p.pos_fx[1], c_mul(v, 4096));
  p.pos[1] = c_s16(c_sra(p.pos_fx[1], 16));
  ps1_store<i16>(kArcSpeed, c_s16(v + 48));
  return 0;
}

// Hides the player after the flight and brings the fixed-point z back in line with pos[2]. +6 and
// +7 are cleared because the close reads the same bytes.
i32 Title_finish_scene_player_arc(Ps1Address scene) {
  const u32 f = frames(scene);
  if (f == 0) {
    drawn(player(), false);
    pose().clip = 0;
    pose().pos_fx[2] = c_sll(pose().pos[2], 16);
    ps1_w16(scene + 6, 0);
  } else if (f == 70) {
    slot_state(scene, 0, 7);
  }
  return 0;
}

// Puts slot 2's actor high above the spot, at y -1024. The word 0x100 at +8 means mode 0, state 1,
// step 0. Slot 3 and the player are handled even when slot 2 is empty.
i32 Title_place_linked_scene_actor(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  if (const Ps1Address a = slot(scene, 2)) {
    set_b(a, 0x0F, 1);
    set_b(a, 0x0C, 0);
    set_b(a, 0x0D, 0);
    place_record(a, 1024, -1024, 8456);
    ps1_w32(a + 8, 0x100);
    ps1_w32(a + 0x44, 0);
    ps1_w32(a + 0x48, 0);
  }
  slot_byte(scene, 3, 0x0F, 1);
  drawn(player(), true);
  return 0;
}

// The 122 of the name is hexadecimal: the release comes at frame 290, which is 0x122.
i32 Title_cue_bump_actor_then_release_at_122(Ps1Address scene) {
  const u32 f = frames(scene);
  if (f == 0) {
    if (const Ps1Address a = slot(scene, 2)) {
      set_b(a, 0x0E, b(a, 0x0E) + 1u);
      set_b(a, 0x0D, 1);
    }
  } else if (f == 290) {
    free_class40_slot(scene, 2);
    slot_byte(scene, 3, 0x0F, 1);
  }
  return 0;
}

i32 Title_cue_clear_player_f168_f169(Ps1Address) {
  player_cells(0);
  return 0;
}

// ---- The area routine that leaves for stage 15 ----

i32 Title_intro_camera_request(Ps1Address area) {
  switch (b(area, 4)) {
    case 0:
      Fade_start_task(10);
      set_b(area, 4, 1);
      break;
    case 1:
      if (!fade_running()) set_b(area, 4, 2);
      break;
    case 2: {
      auto& r = stage_change_request();
      r.mode = 2;
      r.target_stage = 15;
      r.target_area = 1;
      r.x = -64, r.y = -1, r.z = 208;
      r.heading = 1024;
      r.place_flag = 0;
      r.fade_in = 2;
      r.fade_out = 0xFF;
      ps1_w8(area, 0);
      break;
    }
    default: break;
  }
  return 0;
}

}  // namespace st05

// Each row pairs a routine with its overlay address, in rising order; a renamed routine needs its
// row changed too.
PC_R4_OVL(st05, Title_step_linked_actor_modes, 0x80100B5C)
PC_R4_OVL(st05, Title_step_message_07_player_placement, 0x80100BDC)
PC_R4_OVL(st05, Title_step_player_turn_and_model_cues, 0x80100C9C)
PC_R4_OVL(st05, Title_step_actor_shift_z_and_sound_111, 0x80100D90)
PC_R4_OVL(st05, Title_step_glyph_cues, 0x80100E08)
PC_R4_OVL(st05, Title_step_display_actor_turn, 0x8010105C)
PC_R4_OVL(st05, Title_open_message_05_and_release_actor, 0x801011A0)
PC_R4_OVL(st05, Title_open_message_0E_and_cue_doblin, 0x80101228)
PC_R4_OVL(st05, Title_open_message_08_and_apply_model_cues, 0x8010127C)
PC_R4_OVL(st05, Title_init_object_tables, 0x80101330)
PC_R4_OVL(st05, Title_step_disc_loader, 0x801017C4)
PC_R4_OVL(st05, Title_setup_after_disc_load, 0x80101A70)
PC_R4_OVL(st05, Title_step_place_player_after_load, 0x80101C24)
PC_R4_OVL(st05, Title_request_stream_55, 0x80101ED0)
PC_R4_OVL(st05, Title_cue_three_actors_reset_then_start, 0x80101F1C)
PC_R4_OVL(st05, Title_cue_request_entry_3_actor_mode_0, 0x80101FC0)
PC_R4_OVL(st05, Title_cue_three_actors_state_2, 0x80102008)
PC_R4_OVL(st05, Title_cue_request_entry_3_actors_f08_2, 0x801020B4)
PC_R4_OVL(st05, Title_cue_actor_mode_0_state_2, 0x80102130)
PC_R4_OVL(st05, Title_cue_actor_state_3, 0x80102150)
PC_R4_OVL(st05, Title_cue_actor_state_4, 0x8010216C)
PC_R4_OVL(st05, Title_cue_request_entry_1_clear_actor_flag_02, 0x80102188)
PC_R4_OVL(st05, Title_cue_sprite_f09_4, 0x801021D4)
PC_R4_OVL(st05, Title_step_actor_mode_5_and_fade, 0x80102374)
PC_R4_OVL(st05, Title_step_scene_player_arc, 0x801023AC)
PC_R4_OVL(st05, Title_finish_scene_player_arc, 0x8010249C)
PC_R4_OVL(st05, Title_place_linked_scene_actor, 0x801024FC)
PC_R4_OVL(st05, Title_cue_bump_actor_then_release_at_122, 0x80102854)
PC_R4_OVL(st05, Title_cue_clear_player_f168_f169, 0x801028B8)
PC_R4_OVL(st05, Title_intro_camera_request, 0x80106564)
