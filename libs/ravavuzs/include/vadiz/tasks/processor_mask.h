#pragma once

#include <boost/dynamic_bitset.hpp>

#include <string>

namespace vadiz::tasks {

// The process's processor affinity as 64 bits, bit 0 for the first processor.
using ProcessorMask = boost::dynamic_bitset<>;

inline constexpr std::size_t kProcessorMaskBits = 64;

// A mask with all 64 bits clear.
ProcessorMask makeProcessorMask();

// "0[" + the bits as '0'/'1' with bit 0 first + "]" + the highest bit index,
// e.g. "0[1010...0]63".
std::string maskToString(const ProcessorMask& mask);

// The platform layer: reading yields an all-clear mask and applying one does
// nothing on this platform.
ProcessorMask getProcessMask();
void setProcessMask(const ProcessorMask& mask);

}  // namespace vadiz::tasks
