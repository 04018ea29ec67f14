// The game's sound driver: requests are queued during the frame and started
// together by the frame step through the sound library; the mixer moves the
// levels, reverb and reserved voices; area music follows per-stage tables.
#include "game/core/sound_driver.h"

#include "console/cd/cd_lib.h"
#include "console/gte/geom.h"
#include "console/sound/sndlib.h"
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

SoundMixWork& mix() { return ps1_rec<SoundMixWork>(kSoundMixWorkAddr); }
GameStateBlock& state_block() { return ps1_rec<GameStateBlock>(kGameStateBlockAddr); }
SoundBankSlot& bank_slot(i32 n) { return ps1_rec<SoundBankSlot>(kSoundBankSlotAddr + 8 * static_cast<u32>(n)); }
SequenceDataSlot& data_slot(i32 n) { return ps1_rec<SequenceDataSlot>(kSequenceDataSlotAddr + 8 * static_cast<u32>(n)); }
SequenceSlot& seq_slot(u32 n) { return ps1_rec<SequenceSlot>(kSequenceSlotAddr + 8 * n); }

u32 status() { return ps1_r32(kSoundStatusWord); }
void set_status(u32 v) { ps1_w32(kSoundStatusWord, v); }
bool mono() { return state_block().unk_58 != 0; }

// MENDED: the id was used unchecked; below 0 it read under the table and
// from 530 on the handler table and what follows. Such a request starts
// nothing, as other requests that cannot start.
const SoundIdEntry* id_entry(i32 id) {
  if (id < 0 || id >= kSoundIds) return nullptr;
  return &ps1_rec<SoundIdTable>(kSoundIdTableAddr).ids[id];
}

// A failed open leaves the kind set and the access number at -1, so both are tested before the
// number goes to the sound library.
bool slot_used(const SequenceSlot& s) { return s.kind != kSeqKindNone && s.access != -1; }

// The fading level scales the player's setting: at setting 100, level 127 gives 100 and level 64
// gives 50.
i32 music_volume() { return c_div(c_mul(mix().music_level, mix().music_setting), 127); }

// Stops what a slot plays; a SEP only on its own track.
void stop_slot(const SequenceSlot& s) {
  if (s.kind == kSeqKindSep)
    _SsSndPlay_8007013c(s.access, s.track);
  else
    func_80070114(s.access);
}

// MENDED: the slot number runs 0-15 against 4 slots; slots past the fourth
// would be written over the boot state byte and the ring flags. Such an entry
// starts nothing.
SequenceSlot* entry_seq_slot(const SoundIdEntry& e) {
  const u32 n = e.slot_priority >> 4;
  return n < kSequenceSlots ? &seq_slot(n) : nullptr;
}

// The listener's record.
Ps1Address listener() { return ps1_r32(kSoundListenerPtr); }

i32 area_music_id(i32 stage, u32 area) {
  const u32 table = ps1_r32(kAreaMusicTables + 4 * static_cast<u32>(stage));
  // A stage without a table gives the same -1 as a table entry of 0xFFFF, which the signed read
  // turns into -1: no music.
  if (table == 0) return -1;
  return static_cast<i16>(ps1_r16(table + 2 * area));
}

// A rule rewrites ids in the area music tables, so it has to run before area_music_id reads them.
// A stage with a 0 entry keeps its table as it is.
void run_music_rule(i32 stage, i32 use_target) {
  const u32 fn = ps1_r32(kStageMusicRules + 4 * static_cast<u32>(stage));
  if (fn != 0) game_fn<void(i32)>(fn, "stage music rule")(use_target);
}

// The area a music rule looks at: the current one or the pending change's.
u32 rule_area(i32 use_target) {
  return use_target ? ps1_rec<StageChangeRequest>(kStageChangeRequestAddr).target_area : state_block().area;
}

void put_ids(Ps1Address first, u32 count, i32 value) {
  for (u32 i = 0; i < count; ++i) ps1_w16(first + 2 * i, c_u16(value));
}

bool flag(u32 n) { return Sce_flag_test(n) != 0; }

void append(u8 kind, i32 id, i32 a, i32 b) {
  const u32 at = ps1_r32(kSoundCommandWritePtr);
  // A full queue drops the request silently. The equality test holds because the pointer only
  // moves by whole rows from the queue's start.
  if (at == kSoundCommandQueueEnd) return;
  auto& row = ps1_rec<SoundCommand>(at);
  row.kind = kind;
  row.id = c_s16(id);
  row.a = a;
  row.b = b;
  ps1_w32(kSoundCommandWritePtr, at + sizeof(SoundCommand));
}

}  // namespace

void Sound_init() {
  static const u32 spu_env[2] = {1, 0};  // mask: event queueing (off)
  SsInit();
  SsSetTableSize(static_cast<u8*>(ps1_to_host(kSoundSeqTableAddr)), 4, 4);
  SsSetTickMode(1);
  ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
  SoundMixWork& m = mix();
  m.master_setting = 127;
  m.cd_setting = 127;
  m.effect_setting = 64;
  m.music_setting = 100;
  m.master_level = m.cd_level = m.effect_level = m.music_level = 127;
  // Four a frame takes a level from 127 to 0 in 32 steps, the last one clamped.
  ps1_w8(kSoundFadeStep, 4);
  ps1_w8(kSoundFadeByte, 0);
  // Zero keeps Sound_frame_step idle; the ready bit at the end of this routine is what lets it
  // run.
  set_status(0);
  // Wanted and applied differ, so the first mixer step hands 15 voices to the library's sequences.
  // That leaves 15 to 23 for sounds keyed directly, the range that Sound_key_off_voices_15_to_23
  // silences.
  m.reserved_wanted = 15;
  m.reserved_applied = 0;
  SsSetSerialAttr(0, 0, 1);
  SsSetSerialVol(0, 127, 127);
  m.reverb_step = 0;
  m.reverb_applied = 0;
  // Selected equal to applied means no reverb change is due until a preset is chosen.
  m.reverb_selected = 0;
  for (u32 i = 0; i < kSoundBankSlots; ++i) {
    bank_slot(static_cast<i32>(i)).vab_id = -1;
    // 0xFF marks an empty slot. Lookups for a request mask the bank id to 6 bits and the data id
    // to 7, so they cannot match it.
    bank_slot(static_cast<i32>(i)).bank_id = 0xFF;
  }
  // QUIRK: only four of the five sequence-data slots are emptied.
  for (u32 i = 0; i < 4; ++i) {
    seq_slot(i).kind = kSeqKindNone;
    data_slot(static_cast<i32>(i)).data_id = 0xFF;
  }
  ps1_w32(kSoundListenerPtr, kPlayerRecordAddr);
  SpuSetEnv(spu_env);
  SsStart();
  set_status(status() | kSoundStatusReady);
}
PC_R4_FN(Sound_init, PLACEHOLDER)

void Sound_queue_command(i32 id, i32 a, i32 b) { append(0, id, a, b); }
PC_R4_FN(Sound_queue_command, PLACEHOLDER)

void func_8001A050(i32 id, Ps1Address position) {
  // Kind 1 carries a position instead of pan and attenuation: x is the low half of the first word
  // and z the low half of the second. The words are copied now, so the sound stays where its
  // source was when queued.
  append(1, id, static_cast<i32>(ps1_r32(position)), static_cast<i32>(ps1_r32(position + 4)));
}
PC_R4_FN(func_8001A050, 0x8001A050)

void pc_hook_sound_request(i32 id) { Sound_queue_command(id, 0, 0); }
PC_R4_FN(pc_hook_sound_request, PLACEHOLDER)

void Sound_frame_step() {
  if (status() == 0) return;
  // The mixer runs before the requests, so a sequence started below gets its volume from the next
  // frame's mixer step.
  Sound_mixer_step();
  for (u32 i = 0; i < kSequenceSlots; ++i) {
    SequenceSlot& s = seq_slot(i);
    // Brought up to date before the rows are handled, because sequence_start uses it to leave
    // music alone that is already playing.
    s.playing = slot_used(s) ? static_cast<u8>(SsIsEos(s.access, s.track)) : 0;
  }
  // The pointer is read again after each row: a row queued by a handler is
  // started in this same step.
  // QUIRK: the handler table's fourth word is the first semitone factor, so
  // handler 3 is no routine (a fatal table miss here).
  for (Ps1Address row = kSoundCommandQueueAddr; row < ps1_r32(kSoundCommandWritePtr); row += sizeof(SoundCommand)) {
    const SoundIdEntry* e = id_entry(ps1_rec<SoundCommand>(row).id);
    if (e == nullptr) continue;
    // The top two bits pick the handler and the low six name the bank: 0x45 is handler 1 with bank
    // 5.
    const u32 handler = e->handler_bank >> 6;
    game_table_fn<void(Ps1Address)>(kSoundHandlerTableAddr, handler, "sound handler table")(row);
  }
  // Putting the pointer back to the start is what empties the queue; the old rows stay in memory.
  ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
}
PC_R4_FN(Sound_frame_step, PLACEHOLDER)

i32 Sound_step_mix_fade(i32 flags, Ps1Address level) {
  // Returns 1 while the fade still runs and 0 once the level has reached its end or no direction
  // is set; the mixer drops the direction bits on 0. Bit 0 fades down, bit 1 up, and down wins if
  // both are set. The ends are clamped, so level 3 with step 4 goes to 0.
  const i32 step = ps1_r8(kSoundFadeStep);
  const i32 now = static_cast<i16>(ps1_r16(level));
  if (flags & 1) {
    const i32 v = c_sub(now, step);
    if (v <= 0) {
      ps1_w16(level, 0);
      return 0;
    }
    ps1_w16(level, c_u16(v));
    return 1;
  }
  if (flags & 2) {
    const i32 v = c_add(now, step);
    if (v >= 127) {
      ps1_w16(level, 127);
      return 0;
    }
    ps1_w16(level, c_u16(v));
    return 1;
  }
  return 0;
}
PC_R4_FN(Sound_step_mix_fade, PLACEHOLDER)

void Sound_mixer_step() {
  // The fade byte holds two direction bits per level: master in bits 0-1, effects in 2-3, music in
  // 4-5 and the CD in 6-7. A value of 0x10 therefore fades only the music down, and the loop
  // clears those bits when the level arrives.
  u8 fade = ps1_r8(kSoundFadeByte);
  const Ps1Address levels[3] = {kSoundMixWorkAddr + offsetof(SoundMixWork, master_level),
                                kSoundMixWorkAddr + offsetof(SoundMixWork, effect_level),
                                kSoundMixWorkAddr + offsetof(SoundMixWork, music_level)};
  for (u32 p = 0; p < 3; ++p)
    if (!Sound_step_mix_fade((fade >> (2 * p)) & 3, levels[p])) fade = static_cast<u8>(fade & ~(3u << (2 * p)));
  ps1_w8(kSoundFadeByte, fade);
  set_status(status() | kSoundStatusMixing);
  // Reaching 64 means that a CD bit is set. The CD pair is stepped apart from the others because
  // the end of its fade down also has to stop the stream.
  if (fade >= 64) {
    const i32 pair = fade >> 6;
    if (!Sound_step_mix_fade(pair, kSoundMixWorkAddr + offsetof(SoundMixWork, cd_level))) {
      if (pair & 1) Cd_enqueue_2(0, 1, 0);  // faded out: stop the XA stream
      // Keeps the other three pairs, which may still be fading.
      ps1_w8(kSoundFadeByte, fade & 0x3F);
    }
  }
  SoundMixWork& m = mix();
  const i32 master = c_div(c_mul(m.master_level, m.master_setting), 127);
  SsSetMVol(c_s16(master), c_s16(master));
  // While the CD is held, the mixer leaves its volume and its channel mix as they are.
  if (!(m.cd_control & kSoundCdHeld)) {
    const i32 w = c_div(c_mul(m.cd_level, m.cd_setting), 127);
    SsSetSerialVol(0, c_s16(w), c_s16(w));
    // In mono each CD channel is sent at full volume to both sides; in stereo the cross paths are
    // closed.
    const u8 cross = mono() ? 127 : 0;
    m.cd_mix[0] = 127;
    m.cd_mix[1] = cross;
    m.cd_mix[2] = 127;
    m.cd_mix[3] = cross;
    CdMix(m.cd_mix);
  }
  if (mono())
    SsSetMono();
  else
    SsSetStereo();
  for (u32 i = 0; i < kSequenceSlots; ++i) {
    const SequenceSlot& s = seq_slot(i);
    if (!slot_used(s)) continue;
    // Sent again each frame, which is how fades and setting changes reach a sequence that is
    // already playing.
    const i16 v = c_s16(music_volume());
    if (s.kind == kSeqKindSep)
      func_80070694(s.access, s.track, v, v);
    else
      func_80070634(s.access, v, v);
  }
  set_status(status() & ~kSoundStatusMixing);
  // The library is told only when the count changes.
  if (m.reserved_wanted != m.reserved_applied) {
    func_80070974(m.reserved_wanted);
    SsSetReservedVoice(static_cast<i8>(m.reserved_wanted));
    m.reserved_applied = m.reserved_wanted;
  }
  // A reverb change takes two stages: the type is set and reverb switched on first, and the depth
  // and volume follow 30 mixer steps later. Step 0 waits for a new selection, step 1 counts down.
  if (m.reverb_step == 0) {
    if (m.reverb_selected != m.reverb_applied) {
      SsUtSetReverbType(ps1_rec<ReverbPreset>(m.reverb_selected).type);
      SsUtReverbOn();
      m.reverb_step = 1;
      m.reverb_countdown = 30;
    }
  } else if (m.reverb_step == 1) {
    m.reverb_countdown = c_u8(m.reverb_countdown - 1);
    if (m.reverb_countdown == 0) {
      const ReverbPreset& p = ps1_rec<ReverbPreset>(m.reverb_selected);
      // Type 0 leaves the depth and volume alone, but the preset still counts as applied.
      if (p.type != 0) {
        SsUtSetReverbDepth(p.depth, p.depth);
        SsSetRVol(p.volume, p.volume);
      }
      m.reverb_step = 0;
      m.reverb_applied = m.reverb_selected;
    }
  }
}
PC_R4_FN(Sound_mixer_step, PLACEHOLDER)

void Sound_request_mix_fade(i32 flags) {
  // A request made while another fade is running is dropped, not merged or kept for later.
  if (ps1_r8(kSoundFadeByte) == 0) ps1_w8(kSoundFadeByte, c_u8(flags));
}
PC_R4_FN(Sound_request_mix_fade, PLACEHOLDER)

void Sound_wait_for_fade_and_key_off() {
  while (ps1_r8(kSoundFadeByte) != 0) Thread_yield_with_value(1);
  // Reached only when the fade byte is 0. The byte is cleared by Sound_mixer_step, so the loop
  // yields to let the frame step run; without the yield the wait would not end.
  Sound_key_off_voices_15_to_23();
}
PC_R4_FN(Sound_wait_for_fade_and_key_off, PLACEHOLDER)

void Sound_select_reverb_preset(i32 n) { mix().reverb_selected = kReverbPresetsAddr + 4 * static_cast<u32>(n); }
PC_R4_FN(Sound_select_reverb_preset, PLACEHOLDER)

i32 Sound_seq_slot_is_playing(i32 n) {
  const SequenceSlot& s = seq_slot(static_cast<u32>(n));
  return slot_used(s) ? SsIsEos(s.access, s.track) : 0;
}
PC_R4_FN(Sound_seq_slot_is_playing, PLACEHOLDER)

void Sound_stop_used_slots() {
  for (u32 i = 0; i < kSequenceSlots; ++i)
    if (slot_used(seq_slot(i))) stop_slot(seq_slot(i));
}
PC_R4_FN(Sound_stop_used_slots, PLACEHOLDER)

void Sound_key_off_voice(i32 n) { SsUtKeyOffV(c_s16(n)); }
PC_R4_FN(Sound_key_off_voice, PLACEHOLDER)

void Sound_key_off_voices_15_to_23() { SpuSetKey(0, 0xFF8000); }
PC_R4_FN(Sound_key_off_voices_15_to_23, PLACEHOLDER)

i32 Sound_find_bank_slot(i32 bank) {
  for (u32 i = 0; i < kSoundBankSlots; ++i)
    if (bank_slot(static_cast<i32>(i)).bank_id == bank) return static_cast<i32>(i);
  // Callers take a negative slot as not loaded and start nothing.
  return -1;
}
PC_R4_FN(Sound_find_bank_slot, PLACEHOLDER)

i32 Sound_find_sequence_slot(i32 id) {
  for (u32 i = 0; i < kSequenceDataSlots; ++i)
    if (data_slot(static_cast<i32>(i)).data_id == id) return static_cast<i32>(i);
  return -1;
}
PC_R4_FN(Sound_find_sequence_slot, PLACEHOLDER)

// Unsigned 32-bit as on the console: octaves far up wrap.
i32 Sound_pitch_step_ratio(i32 n) {
  if (n >= 0) {
    // The interval is split into octaves, which shift the base of 4096, and semitones, which pick
    // a factor scaled by 65536. For 14 the base becomes 8192 and factor 2 of the table is applied.
    const u32 up = ps1_r32(kSemitoneUpTable + 4 * static_cast<u32>(n % 12));
    return static_cast<i32>((c_sll(4096, static_cast<u32>(n / 12)) * up) >> 16);
  }
  // The interval is negated first because the remainder of a negative number would index below the
  // table. For -14 the base is 4096 >> 1 = 2048, with factor 2 of the down table.
  const i32 m = c_sub(0, n);
  const u32 down = ps1_r32(kSemitoneDownTable + 4 * static_cast<u32>(m % 12));
  return static_cast<i32>((down * c_srl(4096, static_cast<u32>(m / 12))) >> 16);
}
PC_R4_FN(Sound_pitch_step_ratio, PLACEHOLDER)

i32 Sound_interpolate_pitch_ratio(i32 n, i32 fine) {
  const i32 r = Sound_pitch_step_ratio(n);
  // Moves in a straight line towards the next semitone in 128ths, so a fine value of 64 lands
  // halfway.
  return c_add(r, c_div(c_mul(c_sub(Sound_pitch_step_ratio(c_add(n, 1)), r), fine), 128));
}
PC_R4_FN(Sound_interpolate_pitch_ratio, PLACEHOLDER)

namespace {

// The shared first steps of both sequence starts: the bank, the data and the
// slot, or nothing to start.
struct SequenceStart {
  const SoundBankSlot* bank = nullptr;
  const SequenceDataSlot* data = nullptr;
  // Null means nothing to start; both sequence starts test this field alone.
  SequenceSlot* slot = nullptr;
  u8 priority = 0;
};

// All lookups and the priority test come before the slot is touched, so a request whose bank or
// data is not loaded leaves the current music running. Past them the old sequence is stopped and
// closed, and the caller must open the new one.
SequenceStart sequence_start(Ps1Address row, bool sep) {
  const SoundCommand& c = ps1_rec<SoundCommand>(row);
  const SoundIdEntry* entry = id_entry(c.id);
  if (entry == nullptr) return {};
  const SoundIdEntry& e = *entry;
  const i32 bank = Sound_find_bank_slot(e.handler_bank & 0x3F);
  if (bank < 0) return {};
  const i32 data = Sound_find_sequence_slot(e.data & 0x7F);
  if (data < 0) return {};
  SequenceSlot* slot = entry_seq_slot(e);
  if (slot == nullptr) return {};
  SequenceSlot& s = *slot;
  const u8 priority = e.slot_priority & 0x0F;
  // A repeat of the id already playing does not restart it unless a is nonzero. For a SEP the
  // level still goes back to full, which also makes up for a fade down.
  if (c.a == 0 && s.playing && s.id == c_u16(c.id)) {
    if (sep) mix().music_level = 127;
    return {};
  }
  // A request below the slot's priority is ignored even when its music has ended.
  if (priority < s.priority) return {};
  // Stop comes before close, and both use the old access number, which the caller is about to
  // overwrite.
  if ((s.kind == kSeqKindSeq || s.kind == kSeqKindSep) && s.access != -1) {
    stop_slot(s);
    if (s.kind == kSeqKindSep)
      SsSepClose(s.access);
    else
      SsSeqClose(s.access);
  }
  return {&bank_slot(bank), &data_slot(data), &s, priority};
}

}  // namespace

void Sound_command_start_sequence(Ps1Address row) {
  const SequenceStart st = sequence_start(row, false);
  if (st.slot == nullptr) return;
  SequenceSlot& s = *st.slot;
  s.access = SsSeqOpen(st.data->address, st.bank->vab_id);
  s.kind = kSeqKindSeq;
  s.priority = st.priority;
  // With access at -1 slot_used is false, so the mixer and the stops pass over the slot although
  // its kind is set.
  if (s.access == -1) return;
  const SoundCommand& c = ps1_rec<SoundCommand>(row);
  // Looping music is the rule: a data byte of 0 plays once, any other for ever.
  SsSeqPlay(s.access, 1, ps1_rec<SoundIdTable>(kSoundIdTableAddr).ids[c.id].data == 0 ? 1 : 0);
  // A fade down may have left the level at 0, and the new music would then be silent.
  mix().music_level = 127;
  s.id = c_u16(c.id);
}
PC_R4_FN(Sound_command_start_sequence, PLACEHOLDER)

void Sound_command_start_sep(Ps1Address row) {
  const SequenceStart st = sequence_start(row, true);
  if (st.slot == nullptr) return;
  SequenceSlot& s = *st.slot;
  s.access = SsSepOpen(st.data->address, st.bank->vab_id, st.data->sequences);
  s.kind = kSeqKindSep;
  s.priority = st.priority;
  if (s.access == -1) return;
  const SoundCommand& c = ps1_rec<SoundCommand>(row);
  const SoundIdEntry& e = ps1_rec<SoundIdTable>(kSoundIdTableAddr).ids[c.id];
  // One SEP holds several sequences; the low five bits of the voices byte say which one to play.
  s.track = e.voices & 0x1F;
  // Bit 7 of the data byte asks for an endless loop, given to the library as a count of 0; the
  // lower bits are the data id.
  SsSepPlay(s.access, s.track, 1, (e.data & 0x80) ? 0 : 1);
  mix().music_level = 127;
  s.id = c_u16(c.id);
}
PC_R4_FN(Sound_command_start_sep, PLACEHOLDER)

void Sound_command_start_voices(Ps1Address row) {
  const SoundIdEntry* entry = id_entry(ps1_rec<SoundCommand>(row).id);
  if (entry == nullptr) return;
  const SoundIdEntry& e = *entry;
  const i32 bank = Sound_find_bank_slot(e.handler_bank & 0x3F);
  if (bank < 0) return;
  // Low five bits: the voice; the next two: how many further tone records to try. 0x52 is voice 18
  // with two more.
  const i32 v = e.voices & 0x1F;
  if (v > 23) return;
  const i32 extra = (e.voices >> 5) & 3;
  // For a voice sound the upper half of slot_priority is a tone index, not a sequence slot. Data
  // 0x02 with slot_priority 0x35 gives tone 0x23, which is 35, and priority 5.
  const u32 tone = ((e.data & 0x7Fu) << 4) | (e.slot_priority >> 4u);
  const i32 priority = e.slot_priority & 0x0F;
  const Ps1Address header = kSoundBankHeaderAddr + kSoundBankHeaderBytes * static_cast<u32>(bank);
  // MENDED: tone records past the 112th are the waveform sizes and then the
  // next bank's header copy; the records there start nothing, as the voices
  // past 23 do.
  for (i32 k = 0; k <= extra && v + k <= 23 && tone + static_cast<u32>(k) < kSoundToneCount; ++k) {
    // QUIRK: every record is tried on the first voice, so the last that starts sounds.
    if (Sound_voice_can_start(row, v, priority))
      Sound_voice_start(row, v, header + kSoundToneRecords + 32 * (tone + static_cast<u32>(k)), bank_slot(bank).vab_id,
                        priority);
  }
}
PC_R4_FN(Sound_command_start_voices, PLACEHOLDER)

i32 Sound_voice_can_start(Ps1Address row, i32 voice, i32 priority) {
  const i32 key = SpuGetKeyStatus(1u << static_cast<u32>(voice));
  const i32 held = ps1_r8(kVoicePriorityAddr + static_cast<u32>(voice));
  // A voice that is keyed on yields only to an equal or higher priority. The held priority means
  // nothing once the voice is no longer keyed on, so it need not be cleared.
  if (key == 1 && priority < held) return 0;
  const SoundCommand& c = ps1_rec<SoundCommand>(row);
  // Without a position there is no distance to judge or store.
  if (c.kind != 1) return 1;
  const Ps1Address l = listener();
  // Only x and z count, so height makes no difference. The coordinates are signed halfwords in the
  // low half of each word.
  const i64 dx = static_cast<i64>(static_cast<i16>(ps1_r16(l + 0x14))) - static_cast<i16>(c.a & 0xFFFF);
  const i64 dz = static_cast<i64>(static_cast<i16>(ps1_r16(l + 0x18))) - static_cast<i16>(c.b & 0xFFFF);
  // MENDED: the squares were summed in 32 bits, which wrapped and reached the
  // square root's stop above 0xBFFFFFFF; a sum past 31 bits is far beyond
  // the far limit, so silent.
  const i64 sq = dx * dx + dz * dz;
  if (sq > 0x7FFFFFFF) return 0;
  const i32 d = SquareRoot0(static_cast<i32>(sq));
  if (d > kSoundFarLimit) return 0;
  // Lower priorities have already been refused for a keyed voice, so this can only be a tie: an
  // equal sound takes the voice over only when it is near enough.
  if (key == 1 && held >= priority && d > kSoundTakeOverLimit) return 0;
  // Handed on to Sound_voice_start, which reads it back, so the two must be called in this order
  // for the same voice.
  ps1_w16(kVoiceDistanceAddr + 2 * static_cast<u32>(voice), c_u16(d));
  return 1;
}
PC_R4_FN(Sound_voice_can_start, PLACEHOLDER)

void Sound_voice_start(Ps1Address row, i32 voice, Ps1Address tone, i32 vab_id, i32 priority) {
  // For kind 0 this may be left from an earlier sound; Sound_calc_volume ignores it for that kind.
  const i32 distance = static_cast<i16>(ps1_r16(kVoiceDistanceAddr + 2 * static_cast<u32>(voice)));
  const u32 vol = Sound_calc_volume(row, ps1_r8(tone + 2), distance);
  SpuVoiceAttr attr{};
  attr.voice = 1u << static_cast<u32>(voice);
  // Only the attributes named in the mask are taken from the structure, so a new field set below
  // needs its bit here.
  attr.mask = SPU_VOICE_VOLL | SPU_VOICE_VOLR | SPU_VOICE_PITCH | SPU_VOICE_WDSA | SPU_VOICE_ADSR_ADSR1 |
              SPU_VOICE_ADSR_ADSR2;
  attr.volume_left = static_cast<i16>(vol & 0xFFFF);
  attr.volume_right = static_cast<i16>(vol >> 16);
  // Byte 6 is the note played, byte 4 the note at which the waveform has its own pitch, byte 5 the
  // fine part. Note 60 against 72 is 12 semitones down, so the base of 4096 is halved.
  attr.pitch = c_u16(Sound_interpolate_pitch_ratio(c_sub(ps1_r8(tone + 6), ps1_r8(tone + 4)), ps1_r8(tone + 5)));
  attr.addr = SsUtGetVagAddr(c_s16(vab_id), static_cast<i16>(ps1_r16(tone + 22)));
  attr.adsr1 = ps1_r16(tone + 16);
  attr.adsr2 = ps1_r16(tone + 18);
  SpuSetKeyOnWithAttr(&attr);
  // Remembered for the next request that wants this voice.
  ps1_w8(kVoicePriorityAddr + static_cast<u32>(voice), c_u8(priority));
}
PC_R4_FN(Sound_voice_start, PLACEHOLDER)

u32 Sound_calc_volume(Ps1Address row, i32 tone_volume, i32 distance) {
  const SoundCommand& c = ps1_rec<SoundCommand>(row);
  // Brings a 7-bit tone volume to the sound processor's range: 127 * 129 = 16383, or 0x3FFF.
  const i32 v = tone_volume * 129;
  i32 left = v, right = v;
  if (c.kind != 1) {
    // MENDED: a pan or attenuation past 128 gave negative volumes, whose top
    // bit sets the sound processor's sweep mode.
    const i32 a = c.a < -128 ? -128 : c.a > 128 ? 128 : c.a;
    const i32 b = c.b < 0 ? 0 : c.b > 128 ? 128 : c.b;
    // Pan lowers one side and leaves the other full: -64 halves the right side, 128 silences the
    // left.
    if (a <= 0)
      right = v * (a + 128) / 128;
    else
      left = (128 - a) * v / 128;
    // Mono takes the louder side for both, so a hard pan does not lose volume. The positioned
    // branch does the same.
    if (mono()) left = right = left > right ? left : right;
    left = left * (128 - b) / 128;
    right = right * (128 - b) / 128;
  } else {
    // At the listener's own place there is no heading to pan by; both sides get v as it is, before
    // the effect setting and level are applied.
    if (distance == 0) return static_cast<u32>(v) | static_cast<u32>(v) << 16;
    const Ps1Address l = listener();
    const i32 h = Math_heading_xz(static_cast<i16>(ps1_r16(l + 0x14)), static_cast<i16>(ps1_r16(l + 0x18)),
                                  static_cast<i16>(c.a & 0xFFFF), static_cast<i16>(c.b & 0xFFFF));
    // The listener's facing minus the heading to the sound, with 4096 to a full turn.
    const i32 f = c_sub(static_cast<i16>(ps1_r16(l + 0x56)), h);
    // The cosine runs to 4096 either way, so the shift gives -128 to 128. Straight ahead or
    // behind, both sides stay full. At 0x400 the cosine is 0 and the right side is silent; at
    // 0xC00 bit 0x800 is set and it is the left.
    const i32 k = c_sra(psyq_ccos(f & 0xFFF), 5);
    const i32 w = (k < 0 ? -k : k) * v / 128;
    if (f & 0x800)
      left = w;
    else
      right = w;
    if (mono()) left = right = left > right ? left : right;
    // Falls off in a straight line to nothing at 5000: 1250 away leaves three quarters. A greater
    // distance would turn the volume negative, so kSoundFarLimit must not exceed 5000.
    left = left * (5000 - distance) / 5000;
    right = right * (5000 - distance) / 5000;
  }
  const SoundMixWork& m = mix();
  // Setting first, then the fading level. With the values from Sound_init, 16383 * 64 / 127 =
  // 8256, and level 127 leaves it there.
  left = c_div(c_div(c_mul(left, m.effect_setting), 127) * m.effect_level, 127);
  right = c_div(c_div(c_mul(right, m.effect_setting), 127) * m.effect_level, 127);
  // Left in the low half, right in the high half, as Sound_voice_start unpacks them.
  return static_cast<u32>(left & 0xFFFF) | static_cast<u32>(right & 0xFFFF) << 16;
}
PC_R4_FN(Sound_calc_volume, PLACEHOLDER)

void Music_start_area_sequence() {
  const GameStateBlock& g = state_block();
  // The rule goes first, since it may change the very id that is looked up next.
  run_music_rule(g.stage, 0);
  const i32 id = area_music_id(g.stage, g.area);
  if (id == -1)
    Sound_stop_used_slots();
  else
    Sound_queue_command(id, 0, 0);
  // The change asked for by either request routine is now done.
  set_status(status() & ~kSoundStatusMusicChange);
}
PC_R4_FN(Music_start_area_sequence, PLACEHOLDER)

void Music_request_area_sequence() {
  // Nothing is started here; the bit stays set until Music_start_area_sequence runs.
  set_status(status() | kSoundStatusMusicChange);
  run_music_rule(state_block().stage, 0);
}
PC_R4_FN(Music_request_area_sequence, PLACEHOLDER)

void Music_request_area_sequence_change() {
  const StageChangeRequest& r = ps1_rec<StageChangeRequest>(kStageChangeRequestAddr);
  const GameStateBlock& g = state_block();
  // The rule runs for the target stage with use_target set, so that it looks at the pending area
  // and not the current one.
  run_music_rule(r.target_stage, 1);
  const i32 target = area_music_id(r.target_stage, r.target_area);
  // The same id on both sides lets the music play on across the change. A target without music
  // does not take this way out, so the current music fades.
  if (target != -1 && target == area_music_id(g.stage, g.area)) return;
  Sound_request_mix_fade(kFadeMusicDown);
  set_status(status() | kSoundStatusMusicChange);
}
PC_R4_FN(Music_request_area_sequence_change, PLACEHOLDER)

void Music_set_stage04_sequences(i32) { put_ids(0x80082220, 6, !flag(6) || flag(44) ? 7 : 2); }
PC_R4_FN(Music_set_stage04_sequences, PLACEHOLDER)

void Music_set_stage05_sequence(i32) {
  // Id 57 while either flag pair is half done: 516 set without 518, or 530 set without 531.
  ps1_w16(0x8008222C, (flag(516) && !flag(518)) || (flag(530) && !flag(531)) ? 57 : 7);
}
PC_R4_FN(Music_set_stage05_sequence, PLACEHOLDER)

void Music_set_stage0A_sequence(i32) { ps1_w16(0x80082274, state_block().chapter == 1 ? 41 : 264); }
PC_R4_FN(Music_set_stage0A_sequence, PLACEHOLDER)

void Music_set_stage0C_sequence(i32) {
  const u8 chapter = state_block().chapter;
  ps1_w16(0x80082278, chapter >= 1 && chapter <= 3 && !flag(48) ? 22 : 264);
}
PC_R4_FN(Music_set_stage0C_sequence, PLACEHOLDER)

void Music_set_stage10_sequences(i32) { put_ids(0x8008229C, 6, state_block().chapter == 1 ? 23 : 264); }
PC_R4_FN(Music_set_stage10_sequences, PLACEHOLDER)

void Music_set_stage11_sequences(i32) { put_ids(0x800822A8, 5, state_block().chapter == 1 ? 23 : 264); }
PC_R4_FN(Music_set_stage11_sequences, PLACEHOLDER)

void Music_set_stage13_sequence(i32) { ps1_w16(0x800822D6, flag(481) ? 37 : 48); }
PC_R4_FN(Music_set_stage13_sequence, PLACEHOLDER)

void Music_set_stage1A_sequences(i32) { put_ids(0x800822F2, 2, flag(53) ? 45 : -1); }
PC_R4_FN(Music_set_stage1A_sequences, PLACEHOLDER)

void Music_set_stage1B_sequence(i32) { ps1_w16(0x80082218, flag(481) ? 37 : 48); }
PC_R4_FN(Music_set_stage1B_sequence, PLACEHOLDER)

void Music_set_stage1D_sequence(i32 use_target) {
  const u32 area = rule_area(use_target);
  // MENDED: the area was unbounded; the stage's table has six areas before
  // the table of stage tables begins.
  if (area >= (kAreaMusicTables - 0x80082314) / 2)
    ps1_fatal("Music_set_stage1D_sequence: area %u outside the stage's music table (0-5)", area);
  static constexpr u32 kFlags[3] = {1558, 1559, 104};
  // Areas 0-2 and 3-5 share three flags and three ids. Area 4 tests flag 1559 and writes 59, or -1
  // if the flag is set, to the fifth halfword.
  ps1_w16(0x80082314 + 2 * area, c_u16(flag(kFlags[area % 3]) ? -1 : 58 + static_cast<i32>(area % 3)));
}
PC_R4_FN(Music_set_stage1D_sequence, PLACEHOLDER)

void Stage_queue_sound_entry(i32 pack, i32 free_first, i32 record) {
  if (free_first) Pool_free_below_entry_area();
  // Recorded when the pack is queued, not when it has loaded. Stage_queue_sound_file compares
  // against this value to avoid loading the same pack again.
  if (record) state_block().loaded_area_pack = c_s16(pack);
  Cd_enqueue_6(static_cast<u32>(pack));
}
PC_R4_FN(Stage_queue_sound_entry, PLACEHOLDER)

void Stage_queue_sound_file() {
  const StageChangeRequest& r = ps1_rec<StageChangeRequest>(kStageChangeRequestAddr);
  const GameStateBlock& g = state_block();
  // The list starts with the stage's pack, followed by one halfword per area, so area 2 is read at
  // list + 6.
  const Ps1Address list = ps1_r32(kStageSoundPackLists + 4 * static_cast<u32>(r.target_stage));
  const i16 stage_pack = static_cast<i16>(ps1_r16(list));
  // A new stage pack is queued alone; the area's pack is looked at only when the stage pack
  // already matches.
  if (stage_pack != g.loaded_map_pack) {
    Cd_enqueue_7_file(static_cast<u32>(static_cast<u16>(stage_pack)));
    return;
  }
  const i16 area_pack = static_cast<i16>(ps1_r16(list + 2 * (static_cast<u32>(r.target_area) + 1)));
  // A negative entry means that the area has no pack of its own.
  if (area_pack < 0 || area_pack == g.loaded_area_pack) return;
  Cd_enqueue_7_file(static_cast<u32>(area_pack));
}
PC_R4_FN(Stage_queue_sound_file, PLACEHOLDER)

void Stage_sync_player_sounds() {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  GameStateBlock& g = state_block();
  // Queues a pack only when it differs from the one last queued for the same place in unk_70, and
  // remembers it at once, so repeated calls cost no further loads.
  auto sync = [&](Ps1Address pack_at, u32 remembered) {
    const u16 pack = ps1_r16(pack_at);
    if (pack == g.unk_70[remembered]) return;
    g.unk_70[remembered] = pack;
    Cd_enqueue_6(static_cast<u32>(static_cast<i16>(pack)));
  };
  sync(kHeadgearPacks + 2 * static_cast<u8>(p.stagger_threshold), 0);
  // The shift drops the lowest bit, so ability values 2 and 3 share a pack.
  sync(kSizePacks + 2 * static_cast<u32>(p.abilities >> 1), 1);
  // Selections 0 and 1 have no pack here and leave the remembered one in place; going back to the
  // former weapon then queues nothing.
  if (p.weapon_selected > 1) sync(kWeaponPacks + 2 * p.weapon_selected, 2);
}
PC_R4_FN(Stage_sync_player_sounds, PLACEHOLDER)

void Stage_refresh_entry_tables() {
  const i32 stage = state_block().stage;
  // The copy comes first, so where both write the same halfword the stage's routine has the last
  // word.
  Stage_copy_halfwords(stage);
  // A stage without its own routine has the idle one; a 0 entry is stopped on
  // as the stage entry does.
  game_table_fn<void()>(kStageEntryRoutines, static_cast<u32>(static_cast<u8>(stage)), "stage first set-up table")();
}
PC_R4_FN(Stage_refresh_entry_tables, PLACEHOLDER)

namespace {
u8 sub_area() { return state_block().sub_area; }
// The three routines that compare the sub-area as a signed byte.
i32 signed_sub_area() { return static_cast<i8>(state_block().sub_area); }
}  // namespace

void Stage_set_velmora_forest_sound_ids() {
  const u8 s = sub_area();
  // Sub-area 0 sets only the first halfword; the three behind it keep what they had.
  if (s == 0) {
    ps1_w16(0x800981BC, flag(12) ? 50 : 49);
    return;
  }
  ps1_w16(0x800981BC, 50);
  // With 0 and 1 already dealt with, the middle case means sub-areas 2 to 5; anything above gets
  // 53.
  put_ids(0x800981BE, 3, s == 1 ? 54 : s <= 5 ? 52 : 53);
}
PC_R4_FN(Stage_set_velmora_forest_sound_ids, PLACEHOLDER)

void Stage_set_tolvaro_sound_ids() {
  const u8 s = sub_area();
  if (s == 0) {
    ps1_w16(0x800981D0, flag(6) && !flag(89) ? 61 : 60);
    return;
  }
  ps1_w16(0x800981D0, 60);
  // The tests run in order: 2 and 3 give 64, 4 and 5 give 65, 11 gives 67, and 66 is left for 6 to
  // 10 and from 12 up.
  ps1_w16(0x800981D2, s == 1 ? 63 : s <= 3 ? 64 : s <= 5 ? 65 : s == 11 ? 67 : 66);
}
PC_R4_FN(Stage_set_tolvaro_sound_ids, PLACEHOLDER)

void Stage_set_downtown_entry_sound_id() {
  const u8 s = sub_area();
  i32 id;
  // The first match wins, so while one of these flag conditions holds the sub-area has no say.
  // Further down 80 is left with sub-areas 2 to 5, and 82 with 8 to 10 and from 12 up.
  if (flag(516) && !flag(518))
    id = 79;
  else if (flag(530) && !flag(531))
    id = 78;
  else if (flag(512))
    id = 76;
  else if (s == 0)
    id = flag(2) && !flag(1) ? 75 : 74;
  else if (s == 1)
    id = 77;
  else if (s == 6 || s == 7)
    id = 81;
  else if (s == 11)
    id = 83;
  else if (s <= 5)
    id = 80;
  else
    id = 82;
  ps1_w16(0x800981E2, c_u16(id));
}
PC_R4_FN(Stage_set_downtown_entry_sound_id, PLACEHOLDER)

void Stage_set_city_hall_sound_ids() {
  const u8 s = sub_area();
  if (s == 0) {
    ps1_w16(0x800981EE, 89);
    // Written for sub-area 0 only; the other sub-areas leave this halfword alone.
    ps1_w16(0x800981F2, flag(1584) ? 97 : 95);
    return;
  }
  ps1_w16(0x800981EE, s == 1 ? 90 : s <= 5 ? 91 : 92);
}
PC_R4_FN(Stage_set_city_hall_sound_ids, PLACEHOLDER)

void Stage_set_attract_demo_sound_ids() { put_ids(0x80098208, 4, sub_area() == 6 ? 103 : 102); }
PC_R4_FN(Stage_set_attract_demo_sound_ids, PLACEHOLDER)

void Stage_set_uptown_entry_sound_id() {
  const i32 s = signed_sub_area();
  // A sub-area byte of 0xFF is -1 here and falls through to 107; without the lower bound it would
  // get 105.
  ps1_w16(0x80098212, s >= 0 && s <= 5 ? 105 : s == 6 || s == 7 ? 106 : 107);
}
PC_R4_FN(Stage_set_uptown_entry_sound_id, PLACEHOLDER)

void Stage_set_brishen_woods_sub_gate_entry_sound_id() {
  const i32 s = signed_sub_area();
  ps1_w16(0x80098236, s == 0 || s == 1 ? 118 : s >= 2 && s <= 5 ? 119 : 120);
}
PC_R4_FN(Stage_set_brishen_woods_sub_gate_entry_sound_id, PLACEHOLDER)

void Stage_set_lake_tsalo_sound_ids() {
  // In sub-area 5 flag 28 is tested before 27 and wins if both are set. The halfword at 0x8009823A
  // is written only in those two flag cases.
  if (sub_area() != 5) {
    ps1_w16(0x8009823E, 123);
    ps1_w16(0x80098240, 123);
  } else if (flag(28)) {
    ps1_w16(0x8009823A, 122);
    ps1_w16(0x8009823E, 124);
    ps1_w16(0x80098240, 0xFFFF);
  } else if (flag(27)) {
    ps1_w16(0x8009823A, 0xFFFF);
    ps1_w16(0x8009823E, 0xFFFF);
    ps1_w16(0x80098240, 0xFFFF);
  } else {
    ps1_w16(0x8009823E, 122);
    ps1_w16(0x80098240, 122);
  }
}
PC_R4_FN(Stage_set_lake_tsalo_sound_ids, PLACEHOLDER)

void Stage_set_south_velmora_sound_bank() {
  const u8 s = sub_area();
  ps1_w16(0x8009824C, s >= 1 && s <= 3 && !flag(48) ? 130 : 129);
}
PC_R4_FN(Stage_set_south_velmora_sound_bank, PLACEHOLDER)

void Stage_set_boat_shop_entry_sound_id() {
  const i32 s = signed_sub_area();
  ps1_w16(0x8009825A, s >= 0 && s <= 4 ? 133 : s == 5 ? 134 : 135);
}
PC_R4_FN(Stage_set_boat_shop_entry_sound_id, PLACEHOLDER)

void Stage_set_city_hall_return_entry_sound_id() {
  static constexpr u16 kIds[8] = {142, 143, 143, 143, 143, 143, 144, 144};
  const u8 s = sub_area();
  // The bound keeps the read inside the eight entries; sub-areas from 8 up share 145.
  ps1_w16(0x80098276, s < 8 ? kIds[s] : 145);
}
PC_R4_FN(Stage_set_city_hall_return_entry_sound_id, PLACEHOLDER)

void Stage_set_olbar_plateau_sound_ids() {
  const u8 s = sub_area();
  if (s == 1) {
    ps1_w16(0x8009827C, 147);
    ps1_w16(0x8009827E, 149);
    return;
  }
  ps1_w16(0x8009827C, 148);
  // Sub-area 1 has returned above, so the middle case covers 2 to 4.
  ps1_w16(0x8009827E, s == 0 ? 149 : s <= 4 ? 150 : 151);
}
PC_R4_FN(Stage_set_olbar_plateau_sound_ids, PLACEHOLDER)

void Stage_set_brishen_woods_sound_ids() {
  const u8 s = sub_area();
  // The same split as in Stage_set_olbar_plateau_sound_ids, with other ids and addresses.
  if (s == 1) {
    ps1_w16(0x8009828C, 157);
    ps1_w16(0x8009828E, 159);
    return;
  }
  ps1_w16(0x8009828C, 158);
  ps1_w16(0x8009828E, s == 0 ? 159 : s <= 4 ? 160 : 161);
}
PC_R4_FN(Stage_set_brishen_woods_sound_ids, PLACEHOLDER)

void Stage_set_velmora_forest_skeldane_sound_ids() {
  const u8 s = sub_area();
  // Sub-areas 5 to 10 and from 12 up write nothing, so the three ids stay as they were.
  if (s <= 3)
    put_ids(0x800982FA, 3, 195);
  else if (s == 4 || s == 11)
    put_ids(0x800982FA, 3, 196);
}
PC_R4_FN(Stage_set_velmora_forest_skeldane_sound_ids, PLACEHOLDER)
