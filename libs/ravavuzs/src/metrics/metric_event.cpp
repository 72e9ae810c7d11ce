#include "vadiz/metrics/metric_event.h"

#include <fmt/format.h>

#include <type_traits>

#include "vadiz/common/assert.h"

namespace vadiz::metrics {

std::optional<ExtraData> makeExtraData(std::int32_t kind, std::uint64_t payload) {
  switch (kind) {
    case kScreencastExtraDataKind:
      return ScreencastExtraData{static_cast<std::int32_t>(static_cast<std::uint32_t>(payload & 0xffffffffu)),
                                 static_cast<std::int32_t>(static_cast<std::uint32_t>(payload >> 32))};
    case kWarmupStatusKind:
      if (!VADIZ_ASSERT_MSG(payload <= 2, "warmup status out of range")) return std::nullopt;
      return static_cast<WarmupStatus>(payload);
    case kCallDirectionKind:
      if (!VADIZ_ASSERT_MSG(payload <= 2, "call direction out of range")) return std::nullopt;
      return static_cast<CallDirection>(payload);
    case kTopologyExtraDataKind:
      if (!VADIZ_ASSERT_MSG(payload <= 2, "topology out of range")) return std::nullopt;
      return TopologyExtraData{static_cast<std::uint8_t>(payload)};
    default:
      VADIZ_ASSERT_MSG(false, "unknown kind of metric extra data");
      return std::nullopt;
  }
}

std::string toString(const Event& event) {
  std::string text =
      fmt::format("code {} value {} at {}ns", event.code, event.value, event.time.time_since_epoch().count());
  if (event.extraData) {
    text += std::visit(
        [](const auto& extra) -> std::string {
          using T = std::decay_t<decltype(extra)>;
          if constexpr (std::is_same_v<T, ScreencastExtraData>) {
            return fmt::format(" ({}x{})", extra.width, extra.height);
          } else if constexpr (std::is_same_v<T, TopologyExtraData>) {
            return fmt::format(" (topology {})", extra.topology);
          } else {
            return fmt::format(" ({})", toString(extra));
          }
        },
        *event.extraData);
  }
  return text;
}

}  // namespace vadiz::metrics
