// The game's sound driver: its mixer record and the bank and sequence-data
// slots that data packs fill.
#pragma once
#include "game/core/gamecode.h"

// The mixer record. The disc code owns the CD-audio control word: while its
// bit 15 is set the driver leaves the CD volume and mix alone.
struct SoundMixWork {
  /* 0x00 */ u8 pad_00[2];
  /* 0x02 */ u16 cd_control;   // bit 0 mono output, bit 15 held by the disc queue
  /* 0x04 */ i16 master_setting;
  /* 0x06 */ i16 cd_setting;   // the disc audio level
  /* 0x08 */ i16 effect_setting;
  /* 0x0A */ i16 music_setting;
  /* 0x0C */ i16 master_level;
  /* 0x0E */ i16 cd_level;     // the disc fade level (0-127)
  /* 0x10 */ i16 effect_level;
  /* 0x12 */ i16 music_level;
  /* 0x14 */ u8 cd_mix[4];     // left to left, left to right, right to right, right to left
  /* 0x18 */ u8 reserved_wanted;
  /* 0x19 */ u8 reserved_applied;
  /* 0x1A */ u8 reverb_step;
  /* 0x1B */ u8 reverb_countdown;
  /* 0x1C */ u32 reverb_selected;
  /* 0x20 */ u32 reverb_applied;
};
QOR_AT(SoundMixWork, cd_control, 0x02);
QOR_AT(SoundMixWork, master_setting, 0x04);
QOR_AT(SoundMixWork, cd_setting, 0x06);
QOR_AT(SoundMixWork, effect_setting, 0x08);
QOR_AT(SoundMixWork, music_setting, 0x0A);
QOR_AT(SoundMixWork, master_level, 0x0C);
QOR_AT(SoundMixWork, cd_level, 0x0E);
QOR_AT(SoundMixWork, effect_level, 0x10);
QOR_AT(SoundMixWork, music_level, 0x12);
QOR_AT(SoundMixWork, cd_mix, 0x14);
QOR_AT(SoundMixWork, reserved_wanted, 0x18);
QOR_AT(SoundMixWork, reserved_applied, 0x19);
QOR_AT(SoundMixWork, reverb_step, 0x1A);
QOR_AT(SoundMixWork, reverb_countdown, 0x1B);
QOR_AT(SoundMixWork, reverb_selected, 0x1C);
QOR_AT(SoundMixWork, reverb_applied, 0x20);
QOR_SIZE(SoundMixWork, 0x24);
inline constexpr Ps1Address kSoundMixWorkAddr = 0x800AD140;
inline constexpr u16 kSoundCdMono = 0x0001, kSoundCdHeld = 0x8000;

// The driver's status word; bit 11 (bit 3 of its second byte) is a pending
// area music change.
inline constexpr Ps1Address kSoundStatusWord = 0x80098958;
inline constexpr u32 kSoundStatusMusicChange = 1u << 11;

// A loaded sound bank.
inline constexpr u32 kSoundBankSlots = 5;
struct SoundBankSlot {
  /* 0x00 */ i16 vab_id;  // -1 none
  /* 0x02 */ u8 bank_id;  // 0xFF none
  /* 0x03 */ u8 pad_03;
  /* 0x04 */ u32 sound_address;
};
QOR_AT(SoundBankSlot, vab_id, 0x00);
QOR_AT(SoundBankSlot, bank_id, 0x02);
QOR_AT(SoundBankSlot, sound_address, 0x04);
QOR_SIZE(SoundBankSlot, 8);
inline constexpr Ps1Address kSoundBankSlotAddr = 0x800C1CC8;
// Each bank's VAB header copy.
inline constexpr Ps1Address kSoundBankHeaderAddr = 0x8014B000;
inline constexpr u32 kSoundBankHeaderBytes = 6176;

// Loaded SEQ or SEP data.
inline constexpr u32 kSequenceDataSlots = 5;
struct SequenceDataSlot {
  /* 0x00 */ u8 data_id;  // 0xFF none
  /* 0x01 */ u8 sequences;
  /* 0x02 */ u8 pad_02[2];
  /* 0x04 */ u32 address;
};
QOR_AT(SequenceDataSlot, data_id, 0x00);
QOR_AT(SequenceDataSlot, sequences, 0x01);
QOR_AT(SequenceDataSlot, address, 0x04);
QOR_SIZE(SequenceDataSlot, 8);
inline constexpr Ps1Address kSequenceDataSlotAddr = 0x80098AD0;
// Sequence data lie at offsets from here.
inline constexpr Ps1Address kSequenceDataBase = 0x8013B000;

// A sound request as the frame step starts it. Plain rows carry a pan
// (-128 left .. 128 right) and an attenuation (0 .. 128 silent); positional
// rows the x, y (a) and z (b) halfwords of a record's position. For music,
// a = 0 leaves a sequence that already plays alone.
struct SoundCommand {
  /* 0x00 */ u8 kind;  // 0 plain, 1 positional
  /* 0x01 */ u8 pad_01;
  /* 0x02 */ i16 id;
  /* 0x04 */ i32 a;
  /* 0x08 */ i32 b;
  /* 0x0C */ u8 pad_0c[8];
};
QOR_AT(SoundCommand, kind, 0x00);
QOR_AT(SoundCommand, id, 0x02);
QOR_AT(SoundCommand, a, 0x04);
QOR_AT(SoundCommand, b, 0x08);
QOR_SIZE(SoundCommand, 20);
inline constexpr u32 kSoundCommandRows = 24;
struct SoundCommandQueue {
  /* 0x000 */ SoundCommand rows[kSoundCommandRows];
};
QOR_AT(SoundCommandQueue, rows, 0x000);
QOR_SIZE(SoundCommandQueue, 480);
inline constexpr Ps1Address kSoundCommandQueueAddr = 0x800BE4F8;
inline constexpr Ps1Address kSoundCommandQueueEnd = kSoundCommandQueueAddr + sizeof(SoundCommandQueue);
inline constexpr Ps1Address kSoundCommandWritePtr = 0x80098938;

// One sound id: handler and bank, data or tone, slot or tone and priority,
// voices or SEP track.
struct SoundIdEntry {
  /* 0x00 */ u8 handler_bank;  // bits 6-7 handler, 0-5 bank id
  /* 0x01 */ u8 data;          // sequence data id (bit 7: a SEP loops), or the tone's high bits
  /* 0x02 */ u8 slot_priority; // bits 4-7 sequence slot or the tone's low bits, 0-3 priority
  /* 0x03 */ u8 voices;        // bits 0-4 first voice or SEP track, 5-6 extra voices
};
QOR_AT(SoundIdEntry, handler_bank, 0x00);
QOR_AT(SoundIdEntry, data, 0x01);
QOR_AT(SoundIdEntry, slot_priority, 0x02);
QOR_AT(SoundIdEntry, voices, 0x03);
QOR_SIZE(SoundIdEntry, 4);
// The handler table follows the ids, so they run 0-529.
inline constexpr i32 kSoundIds = 530;
struct SoundIdTable {
  /* 0x000 */ SoundIdEntry ids[kSoundIds];
};
QOR_AT(SoundIdTable, ids, 0x000);
QOR_SIZE(SoundIdTable, 0x848);
inline constexpr Ps1Address kSoundIdTableAddr = 0x8008241C;
inline constexpr Ps1Address kSoundHandlerTableAddr = kSoundIdTableAddr + sizeof(SoundIdTable);
static_assert(kSoundHandlerTableAddr == 0x80082C64);

// A sequence being played.
inline constexpr u32 kSequenceSlots = 4;
struct SequenceSlot {
  /* 0x00 */ i16 access;  // -1 none
  /* 0x02 */ u8 kind;     // 0 SEQ, 1 SEP, 0xFF none
  /* 0x03 */ u8 priority;
  /* 0x04 */ u8 track;    // sequence number inside a SEP
  /* 0x05 */ u8 playing;
  /* 0x06 */ u16 id;
};
QOR_AT(SequenceSlot, access, 0x00);
QOR_AT(SequenceSlot, kind, 0x02);
QOR_AT(SequenceSlot, priority, 0x03);
QOR_AT(SequenceSlot, track, 0x04);
QOR_AT(SequenceSlot, playing, 0x05);
QOR_AT(SequenceSlot, id, 0x06);
QOR_SIZE(SequenceSlot, 8);
inline constexpr Ps1Address kSequenceSlotAddr = 0x80098AF8;
inline constexpr u8 kSeqKindSeq = 0, kSeqKindSep = 1, kSeqKindNone = 0xFF;

// Per-voice bookkeeping of the effect voices.
inline constexpr Ps1Address kVoicePriorityAddr = 0x80098B48;  // u8 x 24
inline constexpr Ps1Address kVoiceDistanceAddr = 0x800C1CF0;  // i16 x 24, positional sounds only
inline constexpr i32 kSoundVoices = 24;
// Tone records of a bank's header copy; the waveform sizes follow the 112th.
inline constexpr u32 kSoundToneRecords = 0x820;
inline constexpr u32 kSoundToneCount = 112;

// Mix fades: a down and an up bit for master, effect, music and CD level.
inline constexpr Ps1Address kSoundFadeByte = 0x80098788;
inline constexpr Ps1Address kSoundFadeStep = 0x80098840;
inline constexpr u8 kFadeMasterDown = 0x01, kFadeMasterUp = 0x02, kFadeEffectDown = 0x04, kFadeEffectUp = 0x08,
                    kFadeMusicDown = 0x10, kFadeMusicUp = 0x20, kFadeCdDown = 0x40, kFadeCdUp = 0x80;
inline constexpr u32 kSoundStatusReady = 1u << 0, kSoundStatusMixing = 1u << 10;

// Who hears positional sounds: a record whose x, z and yaw are read.
inline constexpr Ps1Address kSoundListenerPtr = 0x80098A50;
inline constexpr i32 kSoundFarLimit = 4999, kSoundTakeOverLimit = 3000;

// A stage's reverb: depth and volume follow the type 30 frames later.
struct ReverbPreset {
  /* 0x00 */ u8 type;
  /* 0x01 */ u8 volume;
  /* 0x02 */ u8 depth;
  /* 0x03 */ u8 pad_03;
};
QOR_AT(ReverbPreset, type, 0x00);
QOR_AT(ReverbPreset, volume, 0x01);
QOR_AT(ReverbPreset, depth, 0x02);
QOR_SIZE(ReverbPreset, 4);

// Boot executable data of the driver.
inline constexpr Ps1Address kSoundSeqTableAddr = 0x800C1010;     // the sequencer's table area
inline constexpr Ps1Address kReverbPresetsAddr = 0x800821F8;     // ReverbPreset n at + 4n
inline constexpr Ps1Address kAreaMusicTables = 0x80082320;       // u32 per stage: i16 sound id per area
inline constexpr Ps1Address kStageMusicRules = 0x800823A0;       // u32 per stage: rule routine
inline constexpr Ps1Address kSemitoneUpTable = 0x80082C70;       // 12 x u32, 16.16
inline constexpr Ps1Address kSemitoneDownTable = 0x80082CA0;     // 12 x u32, 16.16
inline constexpr Ps1Address kStageSoundPackLists = 0x800893BC;   // u32 per stage: i16 stage pack, then per area
inline constexpr Ps1Address kStageEntryRoutines = 0x8008980C;    // u32 per stage
inline constexpr Ps1Address kHeadgearPacks = 0x80089200, kSizePacks = 0x80089204, kWeaponPacks = 0x80089208;

// Set-up, requests and the frame step.
void Sound_init();
void Sound_queue_command(i32 id, i32 a, i32 b);
void func_8001A050(i32 id, Ps1Address position);
void pc_hook_sound_request(i32 id);
void Sound_frame_step();
void Sound_mixer_step();
// Mix.
void Sound_request_mix_fade(i32 flags);
void Sound_wait_for_fade_and_key_off();
i32 Sound_step_mix_fade(i32 flags, Ps1Address level);
void Sound_select_reverb_preset(i32 n);
// Slots and voices.
i32 Sound_seq_slot_is_playing(i32 n);
void Sound_stop_used_slots();
void Sound_key_off_voice(i32 n);
void Sound_key_off_voices_15_to_23();
i32 Sound_find_bank_slot(i32 bank);
i32 Sound_find_sequence_slot(i32 id);
// Pitch words: 4096 plays a tone at its own pitch.
i32 Sound_pitch_step_ratio(i32 n);
i32 Sound_interpolate_pitch_ratio(i32 n, i32 fine);
// The handlers of the handler table, each given its queue row.
void Sound_command_start_sequence(Ps1Address row);
void Sound_command_start_sep(Ps1Address row);
void Sound_command_start_voices(Ps1Address row);
i32 Sound_voice_can_start(Ps1Address row, i32 voice, i32 priority);
void Sound_voice_start(Ps1Address row, i32 voice, Ps1Address tone, i32 vab_id, i32 priority);
// Left volume in the low half, right in the high half, each 0..16,383.
u32 Sound_calc_volume(Ps1Address row, i32 tone_volume, i32 distance);

// Music of the stage areas and the per-stage rules that rewrite it.
void Music_start_area_sequence();
void Music_request_area_sequence();
void Music_request_area_sequence_change();
void Music_set_stage04_sequences(i32 use_target);
void Music_set_stage05_sequence(i32 use_target);
void Music_set_stage0A_sequence(i32 use_target);
void Music_set_stage0C_sequence(i32 use_target);
void Music_set_stage10_sequences(i32 use_target);
void Music_set_stage11_sequences(i32 use_target);
void Music_set_stage13_sequence(i32 use_target);
void Music_set_stage1A_sequences(i32 use_target);
void Music_set_stage1B_sequence(i32 use_target);
void Music_set_stage1D_sequence(i32 use_target);

// Sound packs of the stage entry and the routines that rewrite its tables.
void Stage_queue_sound_entry(i32 pack, i32 free_first, i32 record);
void Stage_queue_sound_file();
void Stage_sync_player_sounds();
void Stage_refresh_entry_tables();
void Stage_set_velmora_forest_sound_ids();
void Stage_set_tolvaro_sound_ids();
void Stage_set_downtown_entry_sound_id();
void Stage_set_city_hall_sound_ids();
void Stage_set_attract_demo_sound_ids();
void Stage_set_uptown_entry_sound_id();
void Stage_set_brishen_woods_sub_gate_entry_sound_id();
void Stage_set_lake_tsalo_sound_ids();
void Stage_set_south_velmora_sound_bank();
void Stage_set_boat_shop_entry_sound_id();
void Stage_set_city_hall_return_entry_sound_id();
void Stage_set_olbar_plateau_sound_ids();
void Stage_set_brishen_woods_sound_ids();
void Stage_set_velmora_forest_skeldane_sound_ids();
