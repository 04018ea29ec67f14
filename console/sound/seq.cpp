/*
 * Plays music tracks out of console RAM on the sound processor's voices. Opening a track decodes
 * it to its end event first, so a malformed one is refused before it can play; playing rewinds it
 * and leaves its first event waiting. The tick then gives each playing track one sixtieth of a
 * second and performs the events that fit. Notes live in a table with one entry per voice, shared
 * by tracks and directly keyed voices. Key changes made by events gather in masks and go out at
 * the start of the next tick or on an explicit flush. After a reset the limits must be set before
 * anything can be opened.
 */
#include "console/sound/seq.h"

#include <algorithm>
#include <bit>

#include "console/memory/memory.h"
#include "console/sound/reverb.h"

PcSndAccess accesses[PC_SEQ_ACCESSES];
// Indexed by voice number. A freed entry keeps its priority and serial, which pick_voice still
// compares.
PcSndNote notes[PC_SPU_VOICES];

namespace {

constexpr u32 VOICE_MASK = 0xFFFFFF;
constexpr u32 SLOTS = PC_SEQ_ACCESSES * PC_SEQ_SEQUENCES;
// Waiting times are tempo x delta x 60, so tempo never enters the budget. With resolution 480,
// tempo 500000 and delta 480, the wait is 14,400,000,000 against a budget of 480,000,000: 30
// ticks, or half a second.
constexpr i64 BUDGET_PER_TICK = 1000000;  // x resolution: one sixtieth of a second
constexpr u32 SEQ_HEAD = 15;              // magic, version, resolution, tempo, rhythm
constexpr u32 SEP_TRACK_HEAD = 13;        // number, resolution, tempo, rhythm, length

// Everything here is voice masks and counters that outlive a tick. The seq_ masks hold key changes
// until seq_key_flush, util_set marks voices whose util_regs are still to be written, and held
// marks voices claimed by pc_snd_seq_util_on.
struct SeqState {
  u32 seq_on, seq_off, seq_rvb;
  u32 held;
  u32 util_set, util_rvb;
  PcSpuVoiceAttr util_regs[PC_SPU_VOICES];
  u32 key_serial;
  u32 sound_tick;
  u32 tick_start;
  u32 in_tick;
  u32 access_limit, track_limit;
};
SeqState st;
PcSeqEventObserver g_observer;

// 4096 x 2^(n / 192), truncated: one octave in sixteenths of a semitone.
constexpr u16 kPitchBase[192] = {
    4096, 4110, 4125, 4140, 4155, 4170, 4185, 4200, 4216, 4231, 4246, 4261,
    4277, 4292, 4308, 4323, 4339, 4355, 4371, 4386, 4402, 4418, 4434, 4450,
    4466, 4482, 4499, 4515, 4531, 4548, 4564, 4581, 4597, 4614, 4630, 4647,
    4664, 4681, 4698, 4715, 4732, 4749, 4766, 4783, 4801, 4818, 4835, 4853,
    4870, 4888, 4906, 4924, 4941, 4959, 4977, 4995, 5013, 5031, 5050, 5068,
    5086, 5105, 5123, 5142, 5160, 5179, 5198, 5216, 5235, 5254, 5273, 5292,
    5311, 5331, 5350, 5369, 5389, 5408, 5428, 5447, 5467, 5487, 5507, 5527,
    5547, 5567, 5587, 5607, 5627, 5648, 5668, 5688, 5709, 5730, 5750, 5771,
    5792, 5813, 5834, 5855, 5876, 5898, 5919, 5940, 5962, 5983, 6005, 6027,
    6049, 6070, 6092, 6114, 6137, 6159, 6181, 6203, 6226, 6248, 6271, 6294,
    6316, 6339, 6362, 6385, 6408, 6431, 6455, 6478, 6501, 6525, 6549, 6572,
    6596, 6620, 6644, 6668, 6692, 6716, 6741, 6765, 6789, 6814, 6839, 6863,
    6888, 6913, 6938, 6963, 6988, 7014, 7039, 7064, 7090, 7116, 7141, 7167,
    7193, 7219, 7245, 7271, 7298, 7324, 7351, 7377, 7404, 7431, 7458, 7485,
    7512, 7539, 7566, 7593, 7621, 7648, 7676, 7704, 7732, 7760, 7788, 7816,
    7844, 7873, 7901, 7930, 7958, 7987, 8016, 8045, 8074, 8103, 8133, 8162,
};

u32 bit(int v) { return 1u << v; }

bool seq_ok(int a, int s) {
  return a >= 0 && a < PC_SEQ_ACCESSES && accesses[a].open && s >= 0 && static_cast<u32>(s) < accesses[a].sequences;
}

// Reads from console RAM between the parser's position and its end; nothing
// past the end is touched.
struct Reader {
  PcSeqParser& p;
  bool byte(u8* out) {
    if (p.position >= p.end) return false;
    *out = ps1ram[p.position++];
    return true;
  }
  // Seven bits per byte, high bit meaning more follow: 0x81 0x48 gives 1 x 128 + 72 = 200. A
  // fourth byte that still has the high bit set is an error.
  bool varlen(u32* out) {
    u32 v = 0;
    for (int i = 0; i < 4; ++i) {
      u8 b;
      if (!byte(&b)) return false;
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) {
        *out = v;
        return true;
      }
    }
    return false;
  }
  bool data(u8* out) { return byte(out) && *out < 0x80; }
};

// Reads one delta and event, moving the parser past both. False means the data ran out or broke
// the format, and the parser may then be left partway through an event.
bool decode(PcSeqParser& p, PcSeqEvent& ev) {
  Reader r{p};
  ev = {};
  if (!r.varlen(&ev.delta)) return false;
  u8 b = 0;
  if (p.position >= p.end) return false;
  if (ps1ram[p.position] & 0x80) {
    r.byte(&b);
    // Running status is kept in the parser, so copying a parser for a loop point saves it too.
    // 0xFF is kept like the rest: a byte below 0x80 after a meta event is read as the type of
    // another one.
    p.running = b;
  }
  ev.status = p.running;
  if (ev.status < 0x80) return false;  // a data byte with no status before it
  if (ev.status == 0xFF) {
    if (!r.byte(&ev.d1)) return false;
    // Tempo has no length byte here, unlike in a standard MIDI file: the three value bytes follow
    // at once. 07 A1 20 gives 500000. Zero is refused.
    if (ev.d1 == 0x51) {
      u8 t[3];
      for (u8& x : t)
        if (!r.byte(&x)) return false;
      ev.tempo = static_cast<u32>(t[0]) << 16 | static_cast<u32>(t[1]) << 8 | t[2];
      return ev.tempo != 0;
    }
    u32 len;
    if (!r.varlen(&len)) return false;
    if (ev.d1 == 0x2F && len != 0) return false;
    // Compared with the space left rather than added to the position, so a huge length can't wrap
    // around.
    if (len > p.end - p.position) return false;
    p.position += len;
    return true;
  }
  if (ev.status >= 0xF0) return false;
  if (!r.data(&ev.d1)) return false;
  const u8 kind = ev.status & 0xF0;
  // Program change and channel pressure carry one data byte; the other channel events carry two.
  if (kind == 0xC0 || kind == 0xD0) return true;
  return r.data(&ev.d2);
}

bool end_of_track(const PcSeqEvent& ev) { return ev.status == 0xFF && ev.d1 == 0x2F; }

// Big-endian and read bytewise, so any alignment works. There is no bounds check: callers make
// sure the header fits first.
u32 be16(u32 off) { return static_cast<u32>(ps1ram[off]) << 8 | ps1ram[off + 1]; }
u32 be24(u32 off) { return static_cast<u32>(ps1ram[off]) << 16 | be16(off + 1); }
u32 be32(u32 off) { return be16(off) << 16 | be16(off + 2); }

void reset_channels(PcSndSequence& s) {
  // The 8192 is a centred bend, which bend_offset turns into 0.
  for (PcSeqChannel& c : s.channels) c = {0, 127, 64, 127, 0, 8192};
}

// Header at `head` (resolution, tempo, rhythm), events from `events` to `end`.
bool parse_track(PcSndSequence& s, u32 head, u32 events, u32 end, bool exact_end) {
  const u32 resolution = be16(head);
  const u32 tempo = be24(head + 2);
  const u8 rhythm0 = ps1ram[head + 5], rhythm1 = ps1ram[head + 6];
  if (resolution == 0 || tempo == 0 || rhythm0 == 0 || rhythm1 > 7) return false;
  PcSeqParser p{events, end, 0};
  PcSeqEvent ev;
  for (;;) {
    if (!decode(p, ev)) return false;
    if (end_of_track(ev)) break;
  }
  // A SEP track states its length, so its end event must land exactly there. A SEQ may have bytes
  // left over after it.
  if (exact_end && p.position != end) return false;
  // Nothing in the sequence is touched until the whole track has decoded.
  s = PcSndSequence{};
  s.data_start = events;
  s.data_end = p.position;
  s.initial_tempo = s.tempo = tempo;
  s.resolution = static_cast<u16>(resolution);
  s.volume_left = s.volume_right = 127;
  reset_channels(s);
  return true;
}

// Changes the table only. A caller that wants the voice to stop must queue the key off itself.
void free_note(int v) {
  notes[v].active = 0;
  notes[v].end = st.sound_tick;
}

bool matches(const PcSndNote& n, int a, int s) {
  return n.active && n.access == static_cast<u32>(a) && n.sequence == static_cast<u32>(s);
}

// Queues no key off, unlike release_all and silence, so this alone doesn't stop the voices.
void free_notes(int a, int s) {
  for (int v = 0; v < PC_SPU_VOICES; ++v)
    if (matches(notes[v], a, s)) free_note(v);
}

// Goes back to the first event and leaves it decoded in s.event with its wait in s.time, as
// perform expects. On success the state is left for the caller to set.
bool rewind_track(PcSndSequence& s) {
  s.parser = {s.data_start, s.data_end, 0};
  s.tempo = s.initial_tempo;
  s.loop_set = 0;
  s.loop_count = 0;
  s.loop_point = {};
  reset_channels(s);
  if (!decode(s.parser, s.event)) {
    s.state = PC_SEQ_STOPPED;
    return false;
  }
  s.time = static_cast<i64>(s.initial_tempo) * s.event.delta * 60;
  return true;
}

// Pans applied one after another; p = 64 is the middle.
void apply_pan(i32& left, i32& right, int p) {
  // Only the far side is lowered: p = 0 mutes the right, p = 127 mutes the left, and 63 and 64
  // both leave the sides unchanged.
  if (p < 64)
    right = right * p / 63;
  else if (p > 64)
    left = left * (127 - p) / 63;
}

// A recomputed channel pan of 0 divides the right side without multiplying,
// as though the pan were 1.
void apply_channel_pan_on_update(i32& left, i32& right, int p) {
  if (p == 0)
    right = right / 63;
  else
    apply_pan(left, right, p);
}

// The result is in 1/128 semitone, as table_pitch takes it. The low seven bits of the bend are
// dropped. With bend_up 2, a full 16383 gives 63 x 2 x 128 / 63 = 256, two semitones; a bend of 0
// gives minus 128 per step of bend_down.
i32 bend_offset(const PcSndTone& t, int bend) {
  const i32 b = bend >> 7;
  if (b >= 64) return (b - 64) * t.bend_up * 128 / 63;
  return (b - 64) * t.bend_down * 2;
}

void parameters(PcSndNote& n, const PcSndSequence& s, bool on_update) {
  const PcSeqChannel& c = s.channels[n.channel];
  const PcSndTone& t = n.tone;
  i32 x = c.volume * static_cast<i32>(n.velocity) / 127;
  // The factor 129 widens the scale from 127 to 127 x 129 = 16383. Each division truncates, so
  // reordering the steps would change the results.
  x = x * 129 * c.expression / 127;
  x = x * t.master_volume / 127;
  x = x * t.volume / 127;
  x = x * t.program_volume / 127;
  i32 left = x * s.volume_left / 127;
  i32 right = x * s.volume_right / 127;
  if (on_update)
    apply_channel_pan_on_update(left, right, c.pan);
  else
    apply_pan(left, right, c.pan);
  apply_pan(left, right, t.pan);
  apply_pan(left, right, t.program_pan);
  // Squaring makes the volume curve steeper: 8191 becomes 4095, while 16383 stays 16383. The
  // largest square still fits in 32 bits.
  n.attr.left = static_cast<i16>(left * left / 16383);
  n.attr.right = static_cast<i16>(right * right / 16383);
  // A new note starts without the channel's bend and picks it up at the next pc_seq::update.
  const i32 offset = on_update ? bend_offset(t, c.bend) : 0;
  n.attr.pitch = table_pitch(static_cast<int>(n.note), t.centre, t.fine, offset);
}

i32 envelope_level(int v) {
  PcSpuVoiceState vs;
  pc_spu_voice_state(&vs, v);
  return vs.level;
}

bool voice_is_free(int v) {
  PcSpuVoiceState vs;
  pc_spu_voice_state(&vs, v);
  return vs.phase == PC_ENV_OFF || (vs.phase == PC_ENV_RELEASE && vs.level == 0);
}

// Takes the first idle voice if there is one. Otherwise the first pass considers freed entries and
// notes from earlier ticks whose priority is no higher than the new one, and the second turns to
// notes started in this same tick, so a chord doesn't steal from itself too early. Returns -1 if
// neither finds one.
int pick_voice(u8 priority) {
  const int n = std::clamp<int>(pc_snd_reserved_voices(), 0, PC_SPU_VOICES);
  const u32 pending = pc_snd_spu_pending();
  for (int v = 0; v < n; ++v)
    if (!(pending & bit(v)) && !(st.held & bit(v)) && !notes[v].active && voice_is_free(v)) return v;
  for (int pass = 1; pass <= 2; ++pass) {
    int best = -1;
    i32 best_level = 0;
    for (int v = 0; v < n; ++v) {
      if (pending & bit(v)) continue;
      const PcSndNote& nt = notes[v];
      const bool low = nt.active && nt.tone.priority <= priority;
      const bool ok = pass == 1 ? (!nt.active && !(st.held & bit(v))) || (low && nt.start < st.sound_tick)
                                : low && nt.start == st.sound_tick;
      if (!ok) continue;
      const i32 level = envelope_level(v);
      if (best >= 0) {
        const PcSndNote& b = notes[best];
        // Lowest priority goes first, then the quietest envelope, then the oldest serial. A
        // priority 40 voice is taken before a priority 60 one, however loud it is.
        if (nt.tone.priority != b.tone.priority) {
          if (nt.tone.priority > b.tone.priority) continue;
        } else if (level != best_level) {
          if (level > best_level) continue;
        } else if (nt.serial >= b.serial) {
          continue;
        }
      }
      best = v;
      best_level = level;
    }
    if (best >= 0) return best;
  }
  return -1;
}

// One key can start several voices, one for each tone of the program whose range holds the key. A
// tone without a waveform or a voice is skipped and the rest still sound.
void note_on(int a, int s, int channel, int key, int velocity) {
  PcSndAccess& acc = accesses[a];
  PcSndSequence& sq = acc.seq[s];
  const int program = sq.channels[channel].program;
  for (int i = 0; i < PC_VAB_TONES; ++i) {
    PcSndTone t;
    if (!pc_snd_bank_tone(static_cast<int>(acc.vab), program, i, &t)) continue;
    if (key < t.low || key > t.high) continue;
    const i32 address = vag_address(static_cast<int>(acc.vab), t.waveform);
    if (address < 0) continue;
    const int v = pick_voice(t.priority);
    if (v < 0) continue;
    PcSndNote& n = notes[v];
    n = PcSndNote{};
    n.active = 1;
    n.access = static_cast<u32>(a);
    n.sequence = static_cast<u32>(s);
    n.channel = static_cast<u32>(channel);
    n.note = static_cast<u32>(key);
    n.velocity = static_cast<u32>(velocity);
    n.start = n.end = st.sound_tick;
    n.serial = ++st.key_serial;
    n.tone = t;
    n.attr.mask = PC_SPU_SET_ALL;
    n.attr.adsr1 = static_cast<u16>(t.adsr);
    n.attr.adsr2 = static_cast<u16>(t.adsr >> 16);
    n.attr.start = n.attr.repeat = static_cast<u32>(address);
    // The voice may have been taken from a directly keyed note. Dropping its util_set bit keeps
    // the next tick from writing that note's registers over these.
    st.held &= ~bit(v);
    st.util_set &= ~bit(v);
    parameters(n, sq, false);
    if (pc_spu_voice_set(v, &n.attr) < 0) {
      free_note(v);
      continue;
    }
    // The registers are already set, but the key on waits for seq_key_flush. It replaces any key
    // off queued for the note that had this voice before.
    st.seq_off &= ~bit(v);
    st.seq_on |= bit(v);
    // Remembered after the note is freed, so release_all can also reach voices whose table entry
    // is already free.
    sq.voice_mask |= bit(v);
    if (t.mode & 4)
      st.seq_rvb |= bit(v);
    else
      st.seq_rvb &= ~bit(v);
  }
}

void seq_key_flush() {
  const u32 off = st.seq_off, on = st.seq_on;
  st.seq_off = st.seq_on = 0;
  pc_snd_spu_write_keys(off, on);
  if (!on) return;
  const u32 current = pc_spu_reverb_reg_read(0x198) | static_cast<u32>(pc_spu_reverb_reg_read(0x19A)) << 16;
  // Voices being started take their new reverb choice and the others keep their current bit. With
  // current 0110, on 0011 and seq_rvb 0001 the result is 0101.
  const u32 mask = (on & st.seq_rvb) | (current & ~on);
  pc_spu_reverb_reg_write(0x198, mask & 0xFFFF);
  pc_spu_reverb_reg_write(0x19A, (mask >> 16) & 0xFF);
}

void control_change(PcSndSequence& s, int a, int q, int channel, u8 number, u8 value) {
  PcSeqChannel& c = s.channels[channel];
  switch (number) {
    case 7:
      c.volume = value;
      pc_seq::update(a, q, channel);
      break;
    case 10:
      c.pan = value;
      pc_seq::update(a, q, channel);
      break;
    case 11:
      c.expression = value;
      pc_seq::update(a, q, channel);
      break;
    case 99:
      c.nrpn = value;
      if (value == 20) {
        // The parser already stands after this event, so the loop resumes with whatever follows
        // it.
        s.loop_point = s.parser;
        s.loop_set = 1;
        s.loop_count = 0;
      } else if (value == 30 && s.loop_set && s.loop_count != 0) {
        // The count is the number of jumps back: with 2, the passage is heard three times. A count
        // of 0 lets the track run on.
        if (s.loop_count != PC_SEQ_LOOP_ENDLESS) --s.loop_count;
        ++s.loops;
        s.parser = s.loop_point;
      }
      break;
    case 6:
      if (c.nrpn == 20 && s.loop_set) {
        s.loop_count = value;
        // Moves the loop point past the count event. Otherwise each pass would read it again and
        // refill the count.
        s.loop_point = s.parser;
      }
      break;
    default:
      break;
  }
}

void end_track(PcSndSequence& s, int a, int q) {
  if (s.repeat == 1) {
    pc_seq::release_all(a, q);
    s.state = PC_SEQ_STOPPED;
    return;
  }
  // A repeat of 3 plays three times and stops when it has come down to 1. A repeat of 0 matches
  // neither test and goes on without end.
  if (s.repeat > 1) --s.repeat;
  free_notes(a, q);
  rewind_track(s);
}

void perform(PcSndSequence& s, int a, int q) {
  // Copied because the decoding below, or a rewind, overwrites s.event.
  const PcSeqEvent ev = s.event;
  ++s.events;
  if (g_observer) g_observer(a, q, st.sound_tick, ev.status, ev.d1, ev.d2);
  const int channel = ev.status & 0x0F;
  switch (ev.status & 0xF0) {
    case 0x90:
      if (ev.d2 > 0)
        note_on(a, q, channel, ev.d1, ev.d2);
      else
        pc_seq::note_off(a, q, channel, ev.d1);
      break;
    case 0x80:
      pc_seq::note_off(a, q, channel, ev.d1);
      break;
    case 0xB0:
      control_change(s, a, q, channel, ev.d1, ev.d2);
      break;
    case 0xC0:
      s.channels[channel].program = ev.d1;
      break;
    case 0xE0:
      s.channels[channel].bend = static_cast<i16>(ev.d2 * 128 + ev.d1);
      pc_seq::update(a, q, channel);
      break;
    case 0xF0:
      if (ev.status != 0xFF) break;
      if (ev.d1 == 0x51) s.tempo = ev.tempo;
      if (end_of_track(ev)) {
        end_track(s, a, q);
        // A rewind has already decoded the first event; decoding again would skip it.
        return;
      }
      break;
    default:
      break;
  }
  // The track was checked when opened, but it is read again from RAM, which may have changed
  // since. A bad event releases the notes and stops the sequence.
  if (!decode(s.parser, s.event)) {
    pc_seq::release_all(a, q);
    s.state = PC_SEQ_STOPPED;
    return;
  }
  // Uses the tempo just set, so a tempo event already governs the wait after it.
  s.time = static_cast<i64>(s.tempo) * s.event.delta * 60;
}

}  // namespace

// Offset and fine are in 1/128 semitone, and note equal to centre gives 4096. Note 67, centre 60
// and 64 in fine give semitone 7, sixteenth 8, octave 5: entry 120, or 6316. An octave higher
// doubles it, up to the limit of 0x4000.
u16 table_pitch(int note, int centre, int fine, int offset) {
  const int sum = offset + fine;
  const int e = note + (sum >> 7) - centre + 60;
  const int f = (sum >> 3) & 15;
  // Brings a negative remainder back into 0 to 11: e = -1 gives semitone 11 in octave -1, where a
  // plain % would index before the table.
  const int semitone = ((e % 12) + 12) % 12;
  const int octave = (e - semitone) / 12;
  const u32 base = kPitchBase[semitone * 16 + f];
  u32 pitch;
  if (octave <= 5) {
    const int k = 5 - octave;
    // Lower octaves are halved with rounding. k = 0 is split off because the rounding term would
    // shift by -1.
    pitch = k == 0 ? base : k > 16 ? 0 : (base + (1u << (k - 1))) >> k;
  } else {
    pitch = octave - 5 > 2 ? 0x4000 : base << (octave - 5);
  }
  return static_cast<u16>(std::min<u32>(pitch, 0x4000));
}

namespace pc_seq {

int valid(int a, int s) { return seq_ok(a, s) ? 1 : 0; }

// Mode 1 starts from the beginning, even after a pause, and mode 0 pauses a playing sequence.
// Other modes do nothing. A negative repeat counts as 1.
void play(int a, int s, int mode, int repeat) {
  if (!seq_ok(a, s)) return;
  PcSndSequence& sq = accesses[a].seq[s];
  if (mode == 1) {
    if (sq.state != PC_SEQ_PAUSED) free_notes(a, s);
    sq.repeat = repeat < 0 ? 1 : static_cast<u32>(repeat);
    sq.events = sq.loops = 0;
    if (!rewind_track(sq)) return;
    sq.state = PC_SEQ_PLAYING;
  } else if (mode == 0 && sq.state == PC_SEQ_PLAYING) {
    sq.state = PC_SEQ_PAUSED;
    silence(a, s);
  }
}

void release_all(int a, int s) {
  if (!seq_ok(a, s)) return;
  PcSndSequence& sq = accesses[a].seq[s];
  u32 mask = sq.voice_mask;
  for (int v = 0; v < PC_SPU_VOICES; ++v)
    if (matches(notes[v], a, s)) {
      mask |= bit(v);
      free_note(v);
    }
  sq.voice_mask = 0;
  // A note still waiting for its key on must not start after the release.
  st.seq_on &= ~mask;
  // During a tick the key off joins the others for the next flush; outside one it is handed over
  // straight away.
  if (st.in_tick)
    st.seq_off |= mask;
  else
    pc_snd_spu_key_off(mask);
}

void stop(int a, int s) {
  if (seq_ok(a, s)) accesses[a].seq[s].state = PC_SEQ_STOPPED;
}

void silence(int a, int s) {
  for (int v = 0; v < PC_SPU_VOICES; ++v)
    if (matches(notes[v], a, s)) {
      free_note(v);
      st.seq_off |= bit(v);
      st.seq_on &= ~bit(v);
    }
}

void note_off(int a, int s, int channel, int key) {
  for (int v = 0; v < PC_SPU_VOICES; ++v) {
    const PcSndNote& n = notes[v];
    if (matches(n, a, s) && n.channel == static_cast<u32>(channel) && n.note == static_cast<u32>(key)) {
      free_note(v);
      st.seq_off |= bit(v);
      // A note begun and ended before the next flush is therefore never keyed on.
      st.seq_on &= ~bit(v);
    }
  }
}

// Recomputes volume and pitch for the sounding notes of one channel, or of all channels when
// channel is negative.
void update(int a, int s, int channel) {
  if (!seq_ok(a, s)) return;
  const PcSndSequence& sq = accesses[a].seq[s];
  for (int v = 0; v < PC_SPU_VOICES; ++v) {
    PcSndNote& n = notes[v];
    if (!matches(n, a, s) || (channel >= 0 && n.channel != static_cast<u32>(channel))) continue;
    parameters(n, sq, true);
    // Envelope and addresses are left out so that the sound carries on from where it is.
    n.attr.mask = PC_SPU_SET_VOLUME | PC_SPU_SET_PITCH;
    pc_spu_voice_set(v, &n.attr);
  }
}

void close(int a) {
  if (a < 0 || a >= PC_SEQ_ACCESSES || !accesses[a].open) return;
  for (u32 s = 0; s < accesses[a].sequences; ++s) {
    release_all(a, static_cast<int>(s));
    stop(a, static_cast<int>(s));
  }
  // Cleared last, since release_all and stop ignore an access that isn't open.
  accesses[a].open = 0;
}

}  // namespace pc_seq

int pc_snd_seq_open_sized(u32 address, u32 size, u32 vab_id, u32 sequences, int is_sep) {
  // The top three bits pick the segment: 0, 4 and 5 are the console's views of the same RAM, and
  // the mask below reduces them to one offset.
  const u32 segment = address >> 29;
  if (segment != 0 && segment != 4 && segment != 5) return -1;
  const u32 off = address & 0x1FFFFFFF;
  if (off >= PS1_RAM_SIZE || size > PS1_RAM_SIZE - off) return -1;
  if (size <= 5 || vab_id > 15) return -1;
  if (ps1ram[off] != 'p' || ps1ram[off + 1] != 'Q' || ps1ram[off + 2] != 'E' || ps1ram[off + 3] != 'S') return -1;
  int a = -1;
  for (u32 i = 0; i < st.access_limit; ++i)
    if (!accesses[i].open) {
      a = static_cast<int>(i);
      break;
    }
  if (a < 0) return -1;
  PcSndAccess& acc = accesses[a];
  const u32 end = off + size;
  u32 count;
  if (!is_sep) {
    if (size < SEQ_HEAD || be32(off + 4) != 1 || st.track_limit == 0) return -1;
    if (!parse_track(acc.seq[0], off + 8, off + SEQ_HEAD, end, false)) return -1;
    count = 1;
  } else {
    if (ps1ram[off + 4] != 0 || ps1ram[off + 5] != 0) return -1;
    if (sequences == 0 || sequences > st.track_limit) return -1;
    u32 p = off + 6;
    for (u32 i = 0; i < sequences; ++i) {
      if (end - p <= SEP_TRACK_HEAD - 1) return -1;
      // SEP tracks must be numbered from 0 in order. Each starts where the one before it ended.
      if (be16(p) != i) return -1;
      const u32 length = be32(p + 9);
      if (length > end - p - SEP_TRACK_HEAD) return -1;
      const u32 track_end = p + SEP_TRACK_HEAD + length;
      if (!parse_track(acc.seq[i], p + 2, p + SEP_TRACK_HEAD, track_end, true)) return -1;
      p = track_end;
    }
    count = sequences;
  }
  // Set only after every track has parsed, so a failed open leaves the slot closed and free for
  // the next try.
  acc.sequences = count;
  acc.open = 1;
  acc.vab = vab_id;
  return a;
}

int pc_snd_seq_open(int n) { return n >= 0 && n < PC_SEQ_ACCESSES && accesses[n].open ? 1 : 0; }

// Directly keyed voices get their registers before the keys are flushed, so they start with their
// own settings. Events come afterwards, which means the keys they queue wait for the next tick or
// flush.
void pc_snd_seq_tick() {
  st.in_tick = 1;
  for (int v = 0; v < PC_SPU_VOICES; ++v)
    if (st.util_set & bit(v)) {
      pc_spu_voice_set(v, &st.util_regs[v]);
      pc_spu_reverb_voice(v, (st.util_rvb >> v) & 1);
    }
  st.util_set = 0;
  pc_snd_spu_flush();
  seq_key_flush();
  ++st.sound_tick;
  u32 performed = 0;
  for (u32 i = 0; i < SLOTS; ++i) {
    const u32 slot = (st.tick_start + i) % SLOTS;
    const int a = static_cast<int>(slot / PC_SEQ_SEQUENCES), q = static_cast<int>(slot % PC_SEQ_SEQUENCES);
    if (!seq_ok(a, q)) continue;
    PcSndSequence& s = accesses[a].seq[q];
    if (s.state != PC_SEQ_PLAYING) continue;
    i64 budget = static_cast<i64>(s.resolution) * BUDGET_PER_TICK;
    while (s.state == PC_SEQ_PLAYING) {
      // The next event is beyond this tick, so only the elapsed part is taken off. A wait equal to
      // the budget is performed now.
      if (s.time > budget) {
        s.time -= budget;
        break;
      }
      budget -= s.time;
      perform(s, a, q);
      // Caps the work of one tick, which also ends a track that repeats without any delay. The
      // next tick begins with the slot after this one, so a busy sequence can't keep starving the
      // others.
      if (++performed == PC_SEQ_TICK_EVENTS) {
        st.tick_start = (slot + 1) % SLOTS;
        st.in_tick = 0;
        return;
      }
    }
  }
  st.in_tick = 0;
}

int pc_snd_seq_util_on(int voice, const PcSndTone* t, u32 address, int note, int fine, int left, int right) {
  if (voice < 0 || voice > 23 || address > 0x7FFFF || !t) return -1;
  // round(side x volume x 16,383 x program volume x master / 127^4), exactly.
  constexpr i64 D = 127LL * 127 * 127 * 127;
  const i64 o = static_cast<i64>(t->volume) * 16383 * t->program_volume * t->master_volume;
  // Adding half the divisor rounds to nearest. With the tone's volumes at 127, a side of 127 gives
  // 16383 and 64 gives 8256; unlike in parameters, nothing is squared.
  auto side = [&](int v) { return static_cast<i16>((2 * std::clamp(v, 0, 127) * o + D) / (2 * D)); };
  PcSpuVoiceAttr& r = st.util_regs[voice];
  r.mask = PC_SPU_SET_ALL;
  r.left = side(left);
  r.right = side(right);
  r.pitch = table_pitch(note, t->centre, t->fine, fine);
  r.adsr1 = static_cast<u16>(t->adsr);
  r.adsr2 = static_cast<u16>(t->adsr >> 16);
  r.start = r.repeat = address;
  const u32 b = bit(voice);
  st.held |= b;
  st.util_set |= b;
  if (t->mode & 4)
    st.util_rvb |= b;
  else
    st.util_rvb &= ~b;
  PcSndNote& n = notes[voice];
  n = PcSndNote{};
  n.active = 1;
  // Matches no sequence, so note offs, updates and releases from tracks pass this voice by.
  n.access = n.sequence = PC_SEQ_NO_ACCESS;
  n.note = static_cast<u32>(note);
  n.start = n.end = st.sound_tick;
  n.serial = ++st.key_serial;
  n.tone = *t;
  n.attr = r;
  // Key changes a sequence had queued for this voice belong to the note it replaces.
  st.seq_on &= ~b;
  st.seq_off &= ~b;
  pc_snd_spu_key_on(b);
  return 0;
}

// Only gives the voice back to pick_voice and cancels a queued sequence key on; no key off is sent
// from here.
void pc_snd_seq_util_off(int voice) {
  if (voice < 0 || voice > 23) return;
  st.held &= ~bit(voice);
  st.seq_on &= ~bit(voice);
  free_note(voice);
}

void pc_snd_seq_reset() {
  u32 mask = 0;
  for (int v = 0; v < PC_SPU_VOICES; ++v)
    if (notes[v].active) mask |= bit(v);
  // Written at once and before the tables are cleared, since afterwards nothing records which
  // voices were active.
  if (mask) pc_snd_spu_write_keys(mask, 0);
  for (PcSndNote& n : notes) n = PcSndNote{};
  for (PcSndAccess& a : accesses) a = PcSndAccess{};
  st = SeqState{};
  g_observer = nullptr;
}

// Bounds later opens only; accesses already open beyond a lowered limit go on playing.
void pc_snd_seq_limits(int a, int s) {
  st.access_limit = static_cast<u32>(std::clamp(a, 0, PC_SEQ_ACCESSES));
  st.track_limit = static_cast<u32>(std::clamp(s, 0, PC_SEQ_SEQUENCES));
}

void pc_snd_seq_flush() { seq_key_flush(); }

int pc_snd_seq_playing(int a, int s) { return seq_ok(a, s) && accesses[a].seq[s].state == PC_SEQ_PLAYING ? 1 : 0; }
u32 pc_snd_seq_event_count(int a, int s) { return seq_ok(a, s) ? accesses[a].seq[s].events : 0; }
u32 pc_snd_seq_rewind_count(int a, int s) { return seq_ok(a, s) ? accesses[a].seq[s].loops : 0; }
void pc_snd_seq_table_max(u32* a, u32* s) {
  if (a) *a = st.access_limit;
  if (s) *s = st.track_limit;
}
u32 pc_snd_seq_now() { return st.sound_tick; }
u32 pc_snd_seq_in_tick() { return st.in_tick; }

// Gives the attributes last computed for the note. A null out just asks whether the voice has one.
int pc_snd_seq_voice(int voice, PcSpuVoiceAttr* out) {
  if (voice < 0 || voice >= PC_SPU_VOICES || !notes[voice].active) return 0;
  if (out) *out = notes[voice].attr;
  return 1;
}

// The observer is called before each event takes effect. Null turns it off, and a reset drops it.
void pc_snd_seq_observe(PcSeqEventObserver fn) { g_observer = fn; }
