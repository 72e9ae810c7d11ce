#pragma once

// A headless Chromium as the far WebRTC peer of an interop test. It loads the
// interop page from a PageServer of its own and the test drives the page's
// RTCPeerConnection with JSON messages (see interop_page.h). Owned by one
// test; the browser runs with a throw-away profile and its output goes to a
// log file; destruction ends every process of the browser and removes the
// profile. send/setHandler may be called from any thread, the rest from the
// test's thread.
//
// The browser must be alone in a network namespace with only `lo`, or it
// prefers other interfaces for ICE: run the test binary under
// `unshare -n sh -c 'ip link set lo up && exec <binary>'` (the CMake helper
// of this folder does) and skip when unavailableReason() says so.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_message.h"
#include "page_server.h"

namespace interop {

class ChromiumPeer {
public:
  static constexpr std::chrono::milliseconds kTimeout{30000};

  struct Options {
    std::string executable = "/usr/bin/chromium";
    std::vector<std::string> extra_flags;
  };

  // Why a Chromium interop test cannot run here, or "" when it can. Brings
  // lo up when it is the only interface (a fresh namespace) and still down.
  static std::string unavailableReason();
  static std::string unavailableReason(const Options& options);
  // Chromium processes (browser, helpers, crash handler) that share this
  // process's network namespace, and ended ones this process has not reaped.
  static std::vector<pid_t> chromiumProcessesInThisNetworkNamespace();

  ChromiumPeer();
  explicit ChromiumPeer(Options options);
  ~ChromiumPeer();
  ChromiumPeer(const ChromiumPeer&) = delete;
  ChromiumPeer& operator=(const ChromiumPeer&) = delete;

  // False when the server or the browser could not be started; error() says why.
  bool started() const { return m_pid > 0; }
  const std::string& error() const { return m_error; }
  std::uint16_t port() const { return m_server.port(); }

  void send(std::string json);
  // The oldest unclaimed message from the page that matches; nullopt on
  // time-out or as soon as the browser has exited.
  std::optional<PageMessage> waitFor(const PageServer::Match& match,
                                     std::chrono::milliseconds timeout = kTimeout);
  std::optional<PageMessage> waitFor(std::string_view type,
                                     std::chrono::milliseconds timeout = kTimeout);
  // See PageServer::setHandler.
  void setHandler(std::string type, PageServer::Handler handler);
  void clearHandlers();

  // For a failing test: the browser's exit status, the messages nobody
  // claimed and the tail of the browser's log.
  std::string diagnostics() const;

private:
  bool exited();
  void launch();
  void terminate();

  Options m_options;
  PageServer m_server;
  std::string m_error;
  std::string m_work_dir;  // profile/, home/ and chromium.log
  pid_t m_pid = -1;
  std::optional<int> m_exit_status;
};

}  // namespace interop
