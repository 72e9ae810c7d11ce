#pragma once

// Kinds of network adapter, as bits so that a mask can name several (the
// peer-connection factory's network_ignore_mask). Plain constants.

namespace rtc {

enum AdapterType {
  ADAPTER_TYPE_UNKNOWN = 0,
  ADAPTER_TYPE_ETHERNET = 1 << 0,
  ADAPTER_TYPE_WIFI = 1 << 1,
  ADAPTER_TYPE_CELLULAR = 1 << 2,
  ADAPTER_TYPE_VPN = 1 << 3,
  ADAPTER_TYPE_LOOPBACK = 1 << 4,
  ADAPTER_TYPE_ANY = 1 << 5,
};

// Loopback is left out of ICE unless asked for.
inline constexpr int kDefaultNetworkIgnoreMask = ADAPTER_TYPE_LOOPBACK;

}  // namespace rtc
