#include "chromium_peer.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "interop_page.h"

extern char** environ;

namespace interop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// What /proc says about one process.
struct ProcInfo {
  pid_t pid = 0;
  std::string comm;
  char state = '?';
  pid_t ppid = 0;
  pid_t pgrp = 0;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::optional<ProcInfo> procInfo(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  // "pid (comm) state ppid pgrp ...": comm may hold spaces and parentheses.
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  ProcInfo info;
  info.pid = pid;
  info.comm = stat.substr(open + 1, close - open - 1);
  if (!(rest >> info.state >> info.ppid >> info.pgrp)) return std::nullopt;
  return info;
}

std::vector<pid_t> allPids() {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pids.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return pids;
}

// An ended Chromium helper that this process (their reaper) has not reaped:
// zombies keep their name but lose their exe link and namespaces.
bool unreapedHelper(const ProcInfo& p) {
  return p.state == 'Z' && p.ppid == ::getpid() && p.comm.starts_with("chrom");
}

std::string cmdline(pid_t pid) {
  std::string text = readFile("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

std::optional<std::pair<dev_t, ino_t>> netNamespace(const std::string& proc_dir) {
  struct stat st {};
  if (::stat((proc_dir + "/ns/net").c_str(), &st) != 0) return std::nullopt;
  return std::make_pair(st.st_dev, st.st_ino);
}

// Reaps what is ours and waits, up to `limit`, until no process matches.
bool waitUntilGone(const std::function<bool(const ProcInfo&)>& match, std::chrono::milliseconds limit) {
  const auto deadline = clock_type::now() + limit;
  while (true) {
    bool any = false;
    for (pid_t pid : allPids()) {
      auto info = procInfo(pid);
      if (!info || !match(*info)) continue;
      any = true;
      // Orphans come to this process (a child subreaper), zombies included.
      if (info->state == 'Z') ::waitpid(pid, nullptr, WNOHANG);
    }
    if (!any) return true;
    if (clock_type::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

// A fresh namespace starts with lo down; `ip link set lo up` without iproute2.
bool bringLoopbackUp() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (up) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return up;
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by signal ") + ::strsignal(WTERMSIG(status));
  return "ended with status " + std::to_string(status);
}

}  // namespace

std::string ChromiumPeer::unavailableReason() { return unavailableReason(Options()); }

std::string ChromiumPeer::unavailableReason(const Options& options) {
  if (::access(options.executable.c_str(), X_OK) != 0) {
    return "no Chromium at " + options.executable;
  }
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::string("getifaddrs failed: ") + std::strerror(errno);
  std::set<std::string> others;
  bool loopback_up = false;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (std::strcmp(it->ifa_name, "lo") == 0) {
      loopback_up = loopback_up || (it->ifa_flags & IFF_UP);
    } else {
      others.insert(it->ifa_name);
    }
  }
  ::freeifaddrs(list);
  if (!others.empty()) {
    return "not inside a network namespace with only lo (found " + *others.begin() +
           "); these tests run under `unshare -n`, which needs root";
  }
  if (!loopback_up && !bringLoopbackUp()) {
    return std::string("lo is down in this network namespace and cannot be brought up: ") + std::strerror(errno);
  }
  return {};
}

std::vector<pid_t> ChromiumPeer::chromiumProcessesInThisNetworkNamespace() {
  std::vector<pid_t> found;
  const auto own = netNamespace("/proc/self");
  if (!own) return found;
  for (pid_t pid : allPids()) {
    if (pid == ::getpid()) continue;
    if (auto info = procInfo(pid); info && unreapedHelper(*info)) {
      found.push_back(pid);
      continue;
    }
    const std::string dir = "/proc/" + std::to_string(pid);
    if (netNamespace(dir) != own) continue;
    std::error_code ec;
    // Zombies have no exe link: they are not running any more.
    const std::string exe = fs::read_symlink(dir + "/exe", ec).string();
    if (!ec && exe.find("chrom") != std::string::npos) found.push_back(pid);
  }
  return found;
}

ChromiumPeer::ChromiumPeer() : ChromiumPeer(Options()) {}

ChromiumPeer::ChromiumPeer(Options options)
    : m_options(std::move(options)), m_server(std::string(interopPageHtml())) {
  if (m_server.port() == 0) {
    m_error = m_server.error();
    return;
  }
  launch();
}

ChromiumPeer::~ChromiumPeer() {
  m_server.clearHandlers();
  terminate();
  if (!m_work_dir.empty()) {
    std::error_code ignored;
    fs::remove_all(m_work_dir, ignored);
  }
}

void ChromiumPeer::launch() {
  std::string pattern = (fs::temp_directory_path() / "interop-chromium-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    m_error = std::string("mkdtemp failed: ") + std::strerror(errno);
    return;
  }
  m_work_dir = pattern;
  const std::string profile = m_work_dir + "/profile";
  const std::string home = m_work_dir + "/home";
  fs::create_directories(profile);
  fs::create_directories(home);

  std::vector<std::string> args = {
      m_options.executable,
      "--headless=new",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--disable-dev-shm-usage",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--user-data-dir=" + profile,
      "--use-fake-device-for-media-stream",
      "--use-fake-ui-for-media-stream",
      "--allow-loopback-in-peer-connection",
      "--autoplay-policy=no-user-gesture-required",
      // The page's console and script errors then land in the log too.
      "--enable-logging=stderr",
  };
  args.insert(args.end(), m_options.extra_flags.begin(), m_options.extra_flags.end());
  args.push_back("http://127.0.0.1:" + std::to_string(m_server.port()) + "/");

  // Its crash handler and caches write below HOME: keep them in the work dir.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("HOME=") || entry.starts_with("XDG_CONFIG_HOME=") ||
        entry.starts_with("XDG_CACHE_HOME=")) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  env.push_back("XDG_CACHE_HOME=" + home + "/.cache");

  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Helpers orphaned when the browser dies (zygotes, the daemonised crash
  // handler) then come to us to be reaped instead of lingering.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  const std::string log = m_work_dir + "/chromium.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Our sockets (the page server's among them) stay ours.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A process group of its own, so that one signal reaches every helper.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, m_options.executable.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    m_error = "cannot start " + m_options.executable + ": " + std::strerror(rc);
    return;
  }
  m_pid = pid;
}

bool ChromiumPeer::exited() {
  if (m_pid <= 0) return true;
  if (m_exit_status) return true;
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_exit_status = status;
  return m_exit_status.has_value();
}

void ChromiumPeer::terminate() {
  if (m_pid <= 0) return;
  const pid_t group = m_pid;
  ::kill(-group, SIGTERM);
  const auto deadline = clock_type::now() + 5s;
  while (!exited() && clock_type::now() < deadline) std::this_thread::sleep_for(10ms);
  // Whatever is left of the group goes now, browser or helper.
  ::kill(-group, SIGKILL);
  if (!m_exit_status) {
    int status = 0;
    if (::waitpid(m_pid, &status, 0) == m_pid) m_exit_status = status;
  }
  waitUntilGone([group](const ProcInfo& p) { return p.pgrp == group; }, 10s);

  // The crash handler daemonises into a session of its own; it names the
  // work dir in its arguments.
  std::set<pid_t> strays;
  for (pid_t pid : allPids()) {
    auto info = procInfo(pid);
    if (info && info->state != 'Z' && cmdline(pid).find(m_work_dir) != std::string::npos) strays.insert(pid);
  }
  for (pid_t pid : strays) ::kill(pid, SIGKILL);
  if (!strays.empty()) waitUntilGone([&](const ProcInfo& p) { return strays.count(p.pid) > 0; }, 10s);
  // Those that had ended by themselves are ours to reap.
  waitUntilGone(unreapedHelper, 10s);
}

void ChromiumPeer::send(std::string json) { m_server.send(std::move(json)); }

std::optional<PageMessage> ChromiumPeer::waitFor(const PageServer::Match& match,
                                                 std::chrono::milliseconds timeout) {
  if (!started()) return std::nullopt;
  return m_server.waitFor(match, timeout, [this] { return exited(); });
}

std::optional<PageMessage> ChromiumPeer::waitFor(std::string_view type, std::chrono::milliseconds timeout) {
  return waitFor([type](const PageMessage& m) { return m.type == type; }, timeout);
}

void ChromiumPeer::setHandler(std::string type, PageServer::Handler handler) {
  m_server.setHandler(std::move(type), std::move(handler));
}

void ChromiumPeer::clearHandlers() { m_server.clearHandlers(); }

std::string ChromiumPeer::diagnostics() const {
  std::ostringstream out;
  out << "---- chromium peer (page server port " << m_server.port() << ")\n";
  if (!m_error.empty()) out << "start error: " << m_error << "\n";
  if (m_exit_status) out << "browser " << describeStatus(*m_exit_status) << "\n";
  const auto pending = m_server.pending();
  out << pending.size() << " unclaimed message(s) from the page:\n";
  for (const auto& m : pending) {
    out << "  " << (m.text.size() > 400 ? m.text.substr(0, 400) + "..." : m.text) << "\n";
  }
  if (!m_work_dir.empty()) {
    // D-Bus and ALSA complaints fill the log in a bare namespace and say
    // nothing.
    std::istringstream log(readFile(m_work_dir + "/chromium.log"));
    std::deque<std::string> tail;
    for (std::string line; std::getline(log, line);) {
      if (line.find("dbus") != std::string::npos || line.starts_with("ALSA lib")) continue;
      tail.push_back(std::move(line));
      if (tail.size() > 80) tail.pop_front();
    }
    out << "last lines of the browser's log:\n";
    for (const auto& line : tail) out << "  " << line << "\n";
  }
  return out.str();
}

}  // namespace interop
