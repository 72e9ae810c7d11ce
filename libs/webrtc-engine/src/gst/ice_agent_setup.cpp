#include "gst/ice_agent_setup.h"

#include <nice/interfaces.h>

#include <string>
#include <vector>

#include "rtc_base/network_constants.h"

namespace webrtc::gst {

namespace {

constexpr int kNonLoopbackAdapters =
    rtc::ADAPTER_TYPE_ETHERNET | rtc::ADAPTER_TYPE_WIFI | rtc::ADAPTER_TYPE_CELLULAR | rtc::ADAPTER_TYPE_VPN;

bool isLoopback(const std::string& address) { return address.starts_with("127.") || address == "::1"; }

std::vector<std::string> chooseAddresses(int networkIgnoreMask) {
  const bool loopback = (networkIgnoreMask & rtc::ADAPTER_TYPE_LOOPBACK) == 0;
  const bool others = (networkIgnoreMask & kNonLoopbackAdapters) != kNonLoopbackAdapters;
  std::vector<std::string> addresses;
  if (!loopback) return addresses;  // the agent's own choice: every interface but lo
  if (others) {
    // Naming one address stops the agent from enumerating, so name them all.
    GList* ips = nice_interfaces_get_local_ips(FALSE);
    for (GList* it = ips; it != nullptr; it = it->next) {
      const std::string address = static_cast<const char*>(it->data);
      if (!isLoopback(address)) addresses.push_back(address);
    }
    g_list_free_full(ips, g_free);
  }
  addresses.emplace_back("127.0.0.1");
  return addresses;
}

}  // namespace

bool IceAgentSetup::Apply(GstElement* webrtcbin, int networkIgnoreMask, bool tcp) {
  GstObject* ice = nullptr;
  g_object_get(webrtcbin, "ice-agent", &ice, nullptr);
  if (ice == nullptr) return false;
  // No UPnP port mapping: it costs a thread per agent and calls never need it.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent") != nullptr) {
    GObject* agent = nullptr;
    g_object_get(ice, "agent", &agent, nullptr);
    if (agent != nullptr) {
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp") != nullptr) {
        g_object_set(agent, "upnp", FALSE, nullptr);
      }
      g_object_unref(agent);
    }
  }
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "ice-tcp") != nullptr) {
    g_object_set(ice, "ice-tcp", tcp ? TRUE : FALSE, nullptr);
  }
  bool ok = true;
  for (const std::string& address : chooseAddresses(networkIgnoreMask)) {
    gboolean added = FALSE;
    g_signal_emit_by_name(ice, "add-local-ip-address", address.c_str(), &added);
    ok = ok && added;
  }
  gst_object_unref(ice);
  return ok;
}

}  // namespace webrtc::gst
