#include "vadiz/signaling/command_send_path.h"

#include <utility>

namespace vadiz::signaling {

CommandSendPath::CommandSendPath(std::weak_ptr<ImplBase> owner, common::TaskExecutor& taskExecutor,
                                 MessageDispatcher& dispatcher)
    : m_owner(std::move(owner)), m_taskExecutor(taskExecutor), m_dispatcher(dispatcher) {}

void CommandSendPath::setSignaling(std::shared_ptr<ICommandWriter> signaling) {
  std::lock_guard lock(m_writersMutex);
  m_signaling = std::move(signaling);
}

void CommandSendPath::setTransport(std::shared_ptr<ICommandWriter> transport) {
  std::lock_guard lock(m_writersMutex);
  m_transport = std::move(transport);
}

std::shared_ptr<ICommandWriter> CommandSendPath::signaling() const {
  std::lock_guard lock(m_writersMutex);
  return m_signaling;
}

std::shared_ptr<ICommandWriter> CommandSendPath::transport() const {
  std::lock_guard lock(m_writersMutex);
  return m_transport;
}

void CommandSendPath::attachWriteContinuation(boost::future<void> written, std::function<void(bool)> onSent,
                                              std::string label, std::promise<bool> sent, std::int64_t sequence) {
  // The executor's continuation is copyable, so the promise travels shared.
  auto sharedSent = std::make_shared<std::promise<bool>>(std::move(sent));
  std_utils::SafeHandler<ImplBase, boost::future<void>> continuation(
      m_owner, [this, onSent = std::move(onSent), label = std::move(label), sharedSent,
                sequence](boost::future<void> ready) {
        const bool outcome = !ready.has_exception();
        if (onSent) {
          postSendCallback(common::TaskThread::INTERNAL, onSent, label, outcome, std::move(*sharedSent));
        } else {
          sharedSent->set_value(outcome);
        }
        // A command whose frame never left gets no answer: drop its handler.
        if (!outcome) m_dispatcher.removeSequencedHandler(sequence);
      });
  m_taskExecutor.then(written, common::TaskThread::INTERNAL, std::move(continuation));
}

void CommandSendPath::postSendCallback(common::TaskThread thread, std::function<void(bool)> callback, std::string name,
                                       bool outcome, std::promise<bool> sent) {
  m_taskExecutor.post(thread, [thread, callback = std::move(callback), name = std::move(name), outcome,
                               sent = std::move(sent)]() mutable {
    invokeSendCallback(thread, callback, name, outcome, sent);
  });
}

void CommandSendPath::invokeSendCallback(common::TaskThread thread, const std::function<void(bool)>& callback,
                                         const std::string& name, bool outcome, std::promise<bool>& sent) {
  const std::string queue = common::toString(thread);
  spdlog::debug("Calling {} send {} callback", name, queue);
  try {
    callback(outcome);
    sent.set_value(outcome);
  } catch (const std::exception& e) {
    spdlog::error("On {} send {} callback: {}", name, queue, e.what());
    std_utils::logExceptionTrace(e);
    sent.set_exception(std::current_exception());
  }
}

std::string CommandSendPath::commandLabel(std::string_view wireName, std::int64_t sequence) {
  return fmt::format("'{}' command (seq: {})", wireName, sequence);
}

std::string CommandSendPath::answerLabel(const Response& response) {
  return fmt::format("'{}' response (seq: {})", response.response,
                     response.sequence ? std::to_string(*response.sequence) : std::string("null"));
}

std::string CommandSendPath::answerLabel(const Error& error) {
  return fmt::format("'{}' error (seq: {})", error.error,
                     error.sequence ? std::to_string(*error.sequence) : std::string("null"));
}

}  // namespace vadiz::signaling
