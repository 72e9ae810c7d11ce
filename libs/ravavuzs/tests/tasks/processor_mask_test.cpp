#include "vadiz/tasks/processor_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace vadiz::tasks {
namespace {

TEST(ProcessorMask, TextListsBitZeroFirstAndTheHighestIndex) {
  ProcessorMask mask = makeProcessorMask();
  ASSERT_EQ(mask.size(), 64u);
  EXPECT_EQ(maskToString(mask), "0[" + std::string(64, '0') + "]63");
  mask.set(0);
  mask.set(2);
  EXPECT_EQ(maskToString(mask), "0[101" + std::string(61, '0') + "]63");
  mask.set(63);
  EXPECT_EQ(maskToString(mask), "0[101" + std::string(60, '0') + "1]63");
}

TEST(ProcessorMask, ThisPlatformReadsAnAllClearMaskAndAppliesNothing) {
  const ProcessorMask mask = getProcessMask();
  EXPECT_EQ(mask.size(), 64u);
  EXPECT_TRUE(mask.none());
  ProcessorMask wanted = makeProcessorMask();
  wanted.set();
  setProcessMask(wanted);
  EXPECT_TRUE(getProcessMask().none());
}

}  // namespace
}  // namespace vadiz::tasks
