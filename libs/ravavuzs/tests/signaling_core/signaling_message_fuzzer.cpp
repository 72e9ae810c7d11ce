// Feeds arbitrary text through the whole incoming path: check, parse, read by
// the registry and route. Nothing may crash, hang or leak on any input.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

#include "vadiz/signaling/message_dispatcher.h"

namespace {

// Every input is logged otherwise, which drowns the fuzzer.
const bool kQuiet = (spdlog::set_level(spdlog::level::off), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kQuiet;
  std::deque<vadiz::signaling::MessageDispatcher::Task> queue;
  auto dispatcher = std::make_shared<vadiz::signaling::MessageDispatcher>(
      [&queue](vadiz::signaling::MessageDispatcher::Task task) { queue.push_back(std::move(task)); });
  dispatcher->handleMessage(std::string(reinterpret_cast<const char*>(data), size));
  while (!queue.empty()) {
    auto task = std::move(queue.front());
    queue.pop_front();
    task();
  }
  return 0;
}
