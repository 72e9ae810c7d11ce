// Any bytes through the binary message path: the body parser, the registry's
// reader and the JSON text of whatever comes out. Nothing may crash, leak or
// allocate beyond what the bytes back.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <spdlog/spdlog.h>

#include "vadiz/msgpack_body.h"
#include "vadiz/transport/message_deserializer_dispatcher.h"
#include "vadiz/transport/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Debug level so that the JSON text of every record is built too; the
  // lines themselves go nowhere.
  static const bool quiet = [] {
    spdlog::set_level(spdlog::level::debug);
    spdlog::default_logger()->sinks().clear();
    return true;
  }();
  (void)quiet;

  std::vector<std::uint8_t> bytes(data, data + size);
  try {
    vadiz::MsgPackBody body(std::move(bytes));
    const auto& registry = vadiz::transport::MessageDeserializerDispatcher::instance();
    if (auto message = registry.fromMsgPack(std::move(body))) {
      (void)registry.find(message->type).toJson(*message);
    }
  } catch (const std::exception&) {
    // Refused bodies are expected.
  }
  return 0;
}
