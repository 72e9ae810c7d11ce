#include "vadiz/metrics/metric_types.h"

namespace vadiz::metrics {

std::string_view toString(CallDirection direction) {
  switch (direction) {
    case CallDirection::outgoing:
      return "outgoing";
    case CallDirection::incoming:
      return "incoming";
    case CallDirection::join:
      return "join";
  }
  return {};
}

std::string_view toString(WarmupStatus status) {
  switch (status) {
    case WarmupStatus::warmup_finished:
      return "warmup_finished";
    case WarmupStatus::warmup_inprogress:
      return "warmup_inprogress";
    case WarmupStatus::warmup_start:
      return "warmup_start";
  }
  return {};
}

std::string_view toString(FirstMediaType type) {
  switch (type) {
    case FirstMediaType::direct_outgoing:
      return "direct_outgoing";
    case FirstMediaType::direct_incoming:
      return "direct_incoming";
    case FirstMediaType::direct_join:
      return "direct_join";
    case FirstMediaType::server_incoming:
      return "server_incoming";
    case FirstMediaType::server_join_server:
      return "server_join_server";
    case FirstMediaType::server_change_topology:
      return "server_change_topology";
  }
  return {};
}

}  // namespace vadiz::metrics
