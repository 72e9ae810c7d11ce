#include "vadiz/tasks/processor_mask.h"

#include <fmt/format.h>

namespace vadiz::tasks {

ProcessorMask makeProcessorMask() {
  return ProcessorMask(kProcessorMaskBits);
}

std::string maskToString(const ProcessorMask& mask) {
  std::string bits;
  bits.reserve(mask.size());
  for (std::size_t i = 0; i < mask.size(); ++i) bits.push_back(mask.test(i) ? '1' : '0');
  // The highest index; an empty mask has none and shows -1.
  const long long highest = static_cast<long long>(mask.size()) - 1;
  return fmt::format("0[{}]{}", bits, highest);
}

ProcessorMask getProcessMask() {
  return makeProcessorMask();
}

void setProcessMask(const ProcessorMask& /*mask*/) {}

}  // namespace vadiz::tasks
