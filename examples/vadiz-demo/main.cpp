// Call-core demo: feeds signaling messages (one JSON object per line, from a
// file or the built-in sample) through the message dispatcher on the common
// executor and shows what the core makes of them: each message read and
// routed, the highest stamp, and a call event raised for a hang-up and
// delivered to an application callback on the external queue.
#include "vadiz/common/task_executor.h"
#include "vadiz/common_executor.h"
#include "vadiz/events/call_event_dispatcher.h"
#include "vadiz/impl_base.h"
#include "vadiz/signaling/message_dispatcher.h"
#include "vadiz/signaling/notifications.h"
#include "vadiz/tasks/execution_context_manager.h"
#include "std_utils/assert_handler.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vadiz::common::TaskExecutor;
using vadiz::common::TaskThread;
namespace signaling = vadiz::signaling;

constexpr const char* kSample = R"({"type":"notification","notification":"speaker-changed","stamp":127,"speaker":"u3"}
{"type":"notification","notification":"chat-message","stamp":141,"participantId":42,"participantType":"USER","direct":false,"message":{"text":"hi"}}
{"type":"notification","notification":"no-such-notification","stamp":150}
{"type":"response","response":"hangup","sequence":7}
{"type":"notification","notification":"hungup","stamp":160,"participantId":42,"participantType":"USER","reason":"HUNGUP"}
{"type":"error","error":"conversation-ended","sequence":8,"message":"the call is over"}
{"type":"notification",
)";

// The demo stands in for the SDK implementation that owns the event dispatcher.
struct DemoOwner : vadiz::ImplBase {};

// Prints whatever arrives under one wire name.
class PrintingHandler final : public signaling::MessageDispatcher::MessageHandlerBase {
public:
  explicit PrintingHandler(std::string label) : m_label(std::move(label)) {}
  void handleAsync(const std::shared_ptr<signaling::Message>& message) override {
    std::cout << "routed " << m_label << " (stamp " << (message->stamp ? std::to_string(*message->stamp) : "none")
              << ")\n";
  }

private:
  std::string m_label;
};

// Waits until everything queued so far on `thread` has run.
void drain(TaskExecutor& executor, TaskThread thread) {
  std::promise<void> done;
  executor.post(thread, [&done] { done.set_value(); });
  done.get_future().wait();
}

std::vector<std::string> readLines(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std_utils::AssertHandler::init();
  spdlog::set_pattern("%^%-5l%$ %v");

  std::vector<std::string> lines;
  if (argc > 1) {
    std::ifstream file(argv[1]);
    if (!file) {
      std::cerr << "cannot open " << argv[1] << '\n';
      return 1;
    }
    lines = readLines(file);
  } else {
    std::istringstream sample(kSample);
    lines = readLines(sample);
  }

  auto manager = std::make_shared<vadiz::tasks::ExecutionContextManager>(foundation::execution::sharedThreadPoolSize());
  vadiz::createCommonExecutor(manager);
  TaskExecutor& executor = TaskExecutor::getInstanceRef();

  auto owner = std::make_shared<DemoOwner>();
  auto events = std::make_unique<vadiz::EventDispatcher>(owner, executor);
  events->subscribe<vadiz::events::EndOfCall>(TaskThread::EXTERNAL, [](const vadiz::events::EndOfCall& event) {
    std::cout << "application: the call ended, hang-up reason " << int(event.reason) << '\n';
  });

  auto dispatcher = std::make_shared<signaling::MessageDispatcher>(
      [&executor](std::function<void()> task) { executor.post(TaskThread::INTERNAL, std::move(task)); });
  auto here = [](std::function<void()> task) { task(); };  // routing already runs on the internal queue
  dispatcher->subscribe<signaling::Hungup>(std::make_shared<signaling::MessageDispatcher::MessageHandler<signaling::Hungup>>(
      here, [&events](const signaling::Hungup& hungup) {
        std::cout << "participant " << hungup.participantId << " hung up\n";
        events->dispatch(std::make_shared<vadiz::events::EndOfCall>(
            vadiz::events::EndOfCall{static_cast<std::uint8_t>(hungup.reason), std::nullopt}));
      }));
  dispatcher->subscribe(signaling::MessageCategory::Notification, "speaker-changed",
                        std::make_shared<PrintingHandler>("'speaker-changed' notification"));
  dispatcher->subscribe(signaling::MessageCategory::Notification, "chat-message",
                        std::make_shared<PrintingHandler>("'chat-message' notification"));
  dispatcher->subscribe(signaling::MessageCategory::Error, "conversation-ended",
                        std::make_shared<PrintingHandler>("'conversation-ended' error"));

  for (auto& line : lines) dispatcher->handleMessage(std::move(line));
  drain(executor, TaskThread::INTERNAL);
  drain(executor, TaskThread::EXTERNAL);

  const auto stamp = dispatcher->highestStamp();
  std::cout << lines.size() << " messages read; highest stamp " << (stamp ? std::to_string(*stamp) : "none") << '\n';

  events.reset();
  vadiz::closeCommonExecutor();
  manager.reset();
  return 0;
}
