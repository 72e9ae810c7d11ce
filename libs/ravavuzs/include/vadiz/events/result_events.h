#pragma once

// Outcomes of requests the application made through the SDK, raised by the
// SDK implementation when the request completes; the application receives
// them on the external queue.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vadiz::events {

struct CallHistoryRecordRemoveSuccess {
  std::vector<std::int64_t> recordIds;
  std::uint64_t requestId = 0;
};

struct CallHistoryRecordRemoveFailure {
  std::optional<std::string> message;
  std::vector<std::int64_t> recordIds;
  std::uint64_t requestId = 0;
};

struct RawExternalLogItemTransmissionResult {
  std::uint64_t ticketId = 0;
  std::int32_t status = 0;
};

struct StatlarkEventTransmissionResult {
  std::uint64_t ticketId = 0;
  std::int32_t status = 0;
};

}  // namespace vadiz::events
