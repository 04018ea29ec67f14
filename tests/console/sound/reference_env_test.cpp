// QOR_SPU_REFERENCE=1 in a process's environment starts the mix on its plain
// path; anything else starts it on the vector path where the processor has it.
// The path is taken when the process starts, so each case is a fresh process:
// this test binary run again as its own probe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/sound/spu_internal.h"

namespace {

constexpr const char* kProbe = "QOR_SPU_PATH_PROBE";

TEST(SpuReferenceEnv, AProcessStartsOnThePathItsEnvironmentNames) {
  if (std::getenv(kProbe)) {  // the probe: say which path this process started on
    std::printf("started wide=%d\n", pc_spu_wide());
    return;
  }
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(len, 0);
  self[len] = 0;
  const int saved = pc_spu_wide();
  pc_spu_use_wide(1);
  const int supported = pc_spu_wide();
  pc_spu_use_wide(saved);
  const struct {
    const char* value;
    int want;
  } cases[] = {{"1", 0},        {"0", supported},  {"yes", supported},
               {"", supported}, {"10", supported}, {nullptr, supported}};
  for (const auto& c : cases) {
    const std::string set = c.value ? "QOR_SPU_REFERENCE='" + std::string(c.value) + "'" : "-u QOR_SPU_REFERENCE";
    const std::string cmd = "env " + set + " " + kProbe + "=1 '" + self +
                            "' --gtest_filter=SpuReferenceEnv.AProcessStartsOnThePathItsEnvironmentNames";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char line[512];
    while (std::fgets(line, sizeof line, p)) said += line;
    EXPECT_EQ(pclose(p), 0) << said;
    EXPECT_NE(said.find("started wide=" + std::to_string(c.want) + "\n"), std::string::npos)
        << (c.value ? c.value : "(unset)") << "\n"
        << said;
  }
}

}  // namespace
