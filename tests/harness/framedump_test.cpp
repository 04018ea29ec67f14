// Picture files checked by Python's zlib and by pngcheck, and the pass
// observer's moment dumps and capture.
#include "harness/framedump.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "console/kernel/hooks.h"
#include "console/memory/memory.h"
#include "harness/gpucap.h"
#include "temp_root.h"

namespace {

// Decodes the PNG with zlib and compares every pixel with its own reading of
// the video-memory dump.
const char kPngScript[] = R"PY(
import struct, sys, zlib
png, dump, x, y, w, h, rgb24, off = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
b = open(png, "rb").read()
assert b[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat, ihdr = 8, b"", None
while pos < len(b):
    n, = struct.unpack_from(">I", b, pos)
    kind, data = b[pos + 4:pos + 8], b[pos + 8:pos + 8 + n]
    crc, = struct.unpack_from(">I", b, pos + 8 + n)
    assert zlib.crc32(kind + data) == crc, kind
    if kind == b"IHDR": ihdr = struct.unpack(">IIBBBBB", data)
    if kind == b"IDAT": idat += data
    pos += 12 + n
assert ihdr == (w, h, 8, 2, 0, 0, 0), ihdr
raw = zlib.decompress(idat)
v = open(dump, "rb").read()
def px(px_x, px_y):
    c, = struct.unpack_from("<H", v, ((px_y % 512) * 1024 + (px_x % 1024)) * 2)
    return bytes(((k << 3) | (k >> 2)) for k in (c & 31, (c >> 5) & 31, (c >> 10) & 31))
for r in range(h):
    row = raw[r * (1 + 3 * w):(r + 1) * (1 + 3 * w)]
    assert row[0] == 0
    if off:
        want = bytes(3 * w)
    elif rgb24:
        start = ((y + r) % 512) * 2048 + x * 2
        want = v[start:start + 3 * w]
    else:
        want = b"".join(px(x + i, y + r) for i in range(w))
    assert row[1:] == want, "row %d differs" % r
print("ok")
)PY";

class FrameDump : public ::testing::Test {
 protected:
  TempRoot t;
  char err[256] = "";

  void SetUp() override {
    u16* v = gpu_soft_vram();
    for (u32 i = 0; i < PC_VRAM_PIXELS; i++) v[i] = static_cast<u16>(i * 40503u ^ (i >> 9));
    std::ofstream out(t.at("vram.bin"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(v), PC_VRAM_PIXELS * 2);
  }
};

TEST_F(FrameDump, PicturesAsZlibAndPngcheckReadThem) {
  struct AreaCase {
    PcDisplayArea area;
    const char* name;
  };
  const AreaCase cases[] = {
      {{0, 0, 320, 240, 0, 0}, "plain.png"},
      {{900, 400, 256, 240, 0, 0}, "wrapped.png"},
      {{64, 16, 320, 240, 1, 0}, "rgb24.png"},
      {{0, 0, 640, 480, 0, 0}, "large.png"},
      {{0, 0, 256, 240, 0, 1}, "off.png"},
      {{0, 0, 1024, 512, 0, 0}, "vram.png"},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    PcOutTarget target;
    ASSERT_EQ(check_one(&target, t.root.c_str(), (std::string("build/") + c.name).c_str(), err, sizeof err), 0)
        << err;
    // The widest area is all of video memory, drawn or shown.
    if (c.area.width == PC_VRAM_WIDTH)
      ASSERT_EQ(pc_frametarget_write_vram(&target, gpu_soft_vram(), err, sizeof err), 0) << err;
    else
      ASSERT_EQ(pc_frametarget_write(&target, gpu_soft_vram(), &c.area, err, sizeof err), 0) << err;
    std::string out;
    const PcDisplayArea& a = c.area;
    ASSERT_EQ(run_python(kPngScript,
                         {target.path, t.at("vram.bin"), std::to_string(a.x), std::to_string(a.y),
                          std::to_string(a.width), std::to_string(a.height), std::to_string(a.rgb24),
                          std::to_string(a.display_off)},
                         &out),
              0)
        << out;
    EXPECT_EQ(out, "ok\n");
    std::string cmd = std::string("pngcheck -q '") + target.path + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "pngcheck (from tools/deps.sh) refused or is missing: " << cmd;
  }
  EXPECT_TRUE(leftovers(t.at("build")).empty());
}

TEST_F(FrameDump, AnEmptyAreaIsRefused) {
  PcOutTarget target;
  ASSERT_EQ(check_one(&target, t.root.c_str(), "build/x.png", err, sizeof err), 0);
  const PcDisplayArea empty{0, 0, 0, 240, 0, 0};
  EXPECT_EQ(pc_frametarget_write(&target, gpu_soft_vram(), &empty, err, sizeof err), -1);
  EXPECT_STREQ(err, "the display area 0x240 does not fit the picture buffer");
  EXPECT_FALSE(fs::exists(t.at("build/x.png")));
}

int g_after = 0;
void count_after() { g_after++; }

PcDump moment_dump(const char* text, const std::string& path, u32 gpu) {
  PcDump d{};
  d.at_moment = 1;
  d.gpu = gpu;
  char err[160];
  EXPECT_EQ(pc_moment_parse(text, &d.moment, err, sizeof err), 0) << err;
  std::snprintf(d.moment_text, sizeof d.moment_text, "%s", text);
  std::snprintf(d.file, sizeof d.file, "%s", path.c_str());
  return d;
}

TEST_F(FrameDump, PassObserverWritesMomentDumpsAndTheCapture) {
  static PcDumpList list{};
  list = PcDumpList{};
  PcDump frame{};
  frame.vblank = 1;  // a --dump-frame dump: never written by the pass observer
  std::snprintf(frame.file, sizeof frame.file, "build/frame.png");
  list.dumps[0] = frame;
  list.dumps[1] = moment_dump("pass:2", "build/p2.png", 0);
  list.dumps[2] = moment_dump("cd:1+2", "build/cd.png", 0);
  list.dumps[3] = moment_dump("cd:1+9", "build/never.png", 0);
  list.dumps[4] = moment_dump("pass:10", "build/cap.gpu", 1);
  list.count = 5;
  list.after_dump = count_after;
  const char* names[5];
  for (u32 i = 0; i < list.count; i++) names[i] = list.dumps[i].file;
  PcOutTarget targets[5];
  int failing = -1;
  ASSERT_EQ(pc_frametargets_open(targets, 5, t.root.c_str(), names, nullptr, 0, &failing, err, sizeof err), 0) << err;
  for (u32 i = 0; i < list.count; i++) list.dumps[i].target = targets[i];
  pc_framedump_attach(&list);
  gpu_soft_reset();
  gpu_soft_gp1(0x08000001);
  gpu_soft_gp1(0x03000000);  // display on
  g_scratch[0] = 1;
  rec_store<u16>(g_scratch, 2, 0x1234);
  ps1_w8(0x800C1B60, 0xFE);
  ps1_w32(0x80100000, 20);
  ps1_w32(0x80098934, 0x800F0000);

  // Pass tops with their disc reads: one read finishes before pass 3 and
  // another before pass 5, so cd:1+9 is never met.
  struct Top {
    u32 pass, cd, since;
  };
  const Top tops[] = {{1, 0, 0}, {2, 0, 0}, {3, 1, 1}, {4, 1, 2}, {5, 2, 1}, {6, 2, 2},
                      {7, 2, 3}, {8, 2, 4}, {9, 2, 5}, {10, 2, 6}, {11, 2, 7}};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  u32 words_seen = 0;
  for (const Top& top : tops) {
    on_pass(PcPassInfo{top.pass, top.cd, top.since});
    if (gpucap_active()) {
      gpu_soft_gp1(0x05000000 | top.pass);  // one GP1 word in each captured pass
      words_seen++;
    }
  }
  // Dump lines go to standard error like every other dump line; the GPU
  // capture's own lines to standard output.
  std::string dumps = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("dumped moment"), std::string::npos) << out;
  EXPECT_FALSE(gpucap_active());
  EXPECT_EQ(words_seen, 3u);  // passes 7, 8 and 9
  EXPECT_EQ(g_after, 3);
  EXPECT_EQ(list.dumps[0].done, 0u);
  EXPECT_EQ(list.dumps[1].done, 1u);
  EXPECT_EQ(list.dumps[2].done, 1u);
  EXPECT_EQ(list.dumps[3].done, 0u);
  EXPECT_EQ(list.dumps[4].done, 1u);
  EXPECT_TRUE(fs::exists(t.at("build/p2.png")));
  EXPECT_TRUE(fs::exists(t.at("build/cd.png")));
  EXPECT_FALSE(fs::exists(t.at("build/never.png")));
  EXPECT_FALSE(fs::exists(t.at("build/frame.png")));
  // One GP1 record of three words after the prologue.
  EXPECT_EQ(fs::file_size(t.at("build/cap.gpu")), 14 + std::strlen("gpucap-pass:10") + 8 +
                                                       4 * (PC_GPUCAP_PROLOGUE_WORDS + 4));
  EXPECT_NE(dumps.find("pc_game: dumped moment pass:2 (320x240) to " + t.at("build/p2.png") +
                       ": pass=2 cd=0 since=0 vblank="),
            std::string::npos)
      << dumps;
  EXPECT_NE(dumps.find(" stage=-2 window=0x00000014 buf=1 counter=4660 db=0x800f0000 off=0 sx=0 sy=0 mode=1\n"),
            std::string::npos)
      << dumps;
  EXPECT_NE(dumps.find("pc_game: dumped moment cd:1+2 (320x240) to " + t.at("build/cd.png") + ": pass=4 cd=1 since=2"),
            std::string::npos)
      << dumps;
  EXPECT_NE(out.find("pc_game: GPU capture of moment pass:10 started at pass 7 (cd=2 since=3 vblank="),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("pc_game: captured GPU input up to moment pass:10 to " + t.at("build/cap.gpu") +
                     ": 4 words, 0 primitives, pass=10 cd=2 since=6 vblank="),
            std::string::npos)
      << out;
  pc_framedump_attach(nullptr);
}

TEST_F(FrameDump, ATwentyFourBitDisplayIsNamedInTheDumpLine) {
  static PcDumpList list{};
  list = PcDumpList{};
  list.dumps[0] = moment_dump("pass:1", "build/deep.png", 0);
  list.count = 1;
  ASSERT_EQ(pc_frametarget_open(&list.dumps[0].target, t.root.c_str(), "build/deep.png", err, sizeof err), 0) << err;
  pc_framedump_attach(&list);
  gpu_soft_gp1(0x08000011);  // 320 wide, 24-bit
  gpu_soft_gp1(0x03000000);
  testing::internal::CaptureStderr();
  on_pass(PcPassInfo{1, 0, 0});
  std::string out = testing::internal::GetCapturedStderr();
  pc_framedump_attach(nullptr);
  EXPECT_EQ(out.rfind("pc_game: dumped moment pass:1 (320x240, 24-bit) to " + t.at("build/deep.png") + ": pass=1 ", 0),
            0u)
      << out;
  EXPECT_NE(out.find(" mode=17\n"), std::string::npos) << out;
  EXPECT_EQ(list.dumps[0].done, 1u);
}

void capture_while_uploading(const std::string& root) {
  static PcDumpList list{};
  list.dumps[0] = moment_dump("pass:5", "build/c.gpu", 1);
  list.count = 1;
  char err[160];
  if (check_one(&list.dumps[0].target, root.c_str(), "build/c.gpu", err, sizeof err) != 0) std::exit(3);
  pc_framedump_attach(&list);
  const u32 upload[] = {0xA0000000, 0, 0x00010004};
  gpu_soft_gp0(upload, 3);
  on_pass(PcPassInfo{2, 0, 0});
  std::exit(0);
}

TEST_F(FrameDump, ACaptureBegunWhileAnUploadWaitsIsFatal) {
  EXPECT_DEATH(capture_while_uploading(t.root),
               "ps1: --dump-gpu-at pass:5: a GP0\\(A0h\\) upload is waiting for data: the GPU's state is not the "
               "words' alone");
}

}  // namespace
