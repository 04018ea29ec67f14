#include "console/pad/pad.h"

#include <cstring>

#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "console/memory/r4.h"

namespace {

struct Pads {
  u8* buf[2];
  int len[2];
  u32 initialised;
  u32 started;
  int clear_mode;
  PadMask mask;
  PcPadSource source;
};

Pads p;

void refresh() {
  if (p.source) p.mask = p.source();
  u8 reply[4];
  pc_pad_encode(p.mask, reply);
  if (p.buf[0]) {
    const int n = p.len[0] < 4 ? p.len[0] : 4;
    std::memcpy(p.buf[0], reply, static_cast<std::size_t>(n));
    if (p.len[0] > 4) std::memset(p.buf[0] + 4, 0, static_cast<std::size_t>(p.len[0] - 4));
  }
  if (p.buf[1]) {
    p.buf[1][0] = PAD_STATUS_NONE;
    std::memset(p.buf[1] + 1, 0, static_cast<std::size_t>(p.len[1] - 1));
  }
}

}  // namespace

int pc_pad_init(u8* buf1, int len1, u8* buf2, int len2) {
  u8* bufs[2] = {buf1, buf2};
  const int lens[2] = {len1, len2};
  for (int i = 0; i < 2; ++i) {
    if (lens[i] < 0) ps1_fatal("InitPAD: port %d buffer length %d is negative", i + 1, lens[i]);
    if (lens[i] > 0 && !bufs[i]) ps1_fatal("InitPAD: port %d has a length (%d) and no buffer", i + 1, lens[i]);
    // Every refresh writes the whole registered length.
    if (lens[i] > 0) ps1_check_span("InitPAD", bufs[i], static_cast<std::size_t>(lens[i]));
  }
  for (int i = 0; i < 2; ++i) {
    p.buf[i] = lens[i] ? bufs[i] : nullptr;
    p.len[i] = lens[i];
  }
  p.initialised = 1;
  p.started = 0;
  return 0;
}

void pc_pad_start() {
  if (!p.initialised) ps1_fatal("StartPAD before InitPAD");
  p.started = 1;
  refresh();
}

void pc_pad_stop() { p.started = 0; }

void pc_pad_set_clear_mode(int mode) {
  if (mode < 0 || mode > 1) ps1_fatal("ChangeClearPAD(%d): only 0 and 1 are known", mode);
  p.clear_mode = mode;
}
int pc_pad_clear_mode() { return p.clear_mode; }

void pc_pad_vblank() {
  if (p.started) refresh();
}

void pc_pad_refresh_now() {
  if (p.started) refresh();
}

PcPadSource pc_pad_set_source(PcPadSource fn) {
  PcPadSource old = p.source;
  p.source = fn;
  return old;
}

void pc_pad_set_mask(PadMask mask) { p.mask = mask; }
PadMask pc_pad_mask() { return p.mask; }

u16 pc_pad_encode(PadMask mask, u8 out[4]) {
  const u16 inv = static_cast<u16>(~mask);
  out[0] = PAD_STATUS_ANSWERED;
  out[1] = PAD_ID_DIGITAL;
  out[2] = static_cast<u8>(inv & 0xFF);
  out[3] = static_cast<u8>(inv >> 8);
  return inv;
}

void pc_pad_reset() { p = Pads{}; }

int InitPAD(u8* buf1, int len1, u8* buf2, int len2) { return pc_pad_init(buf1, len1, buf2, len2); }
PC_R4_FN(InitPAD, PLACEHOLDER)
void StartPAD() { pc_pad_start(); }
PC_R4_FN(StartPAD, PLACEHOLDER)
void StopPAD() { pc_pad_stop(); }
PC_R4_FN(StopPAD, 0x80080320)
void ChangeClearPAD(int mode) { pc_pad_set_clear_mode(mode); }
PC_R4_FN(ChangeClearPAD, PLACEHOLDER)
void SendPAD() {}
PC_R4_FN(SendPAD, PLACEHOLDER)
