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
