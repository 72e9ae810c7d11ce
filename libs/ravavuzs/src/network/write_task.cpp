#include "write_task.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/exception/exception.hpp>
#include <spdlog/spdlog.h>

#include "std_utils/assert_is_current.h"

namespace vadiz {

namespace {

// now + limit without overflowing the clock's range.
std::chrono::steady_clock::time_point saturatedExpiry(std::chrono::steady_clock::duration limit) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    if (limit > Clock::duration::zero() && now > Clock::time_point::max() - limit) return Clock::time_point::max();
    if (limit < Clock::duration::zero() && now < Clock::time_point::min() - limit) return Clock::time_point::min();
    return now + limit;
}

}  // namespace

std::shared_ptr<WebSocketClientBase::WriteTask> WebSocketClientBase::WriteTask::create(WebSocketClientBase* client,
                                                                                       boost::promise<void> promise,
                                                                                       std::string message,
                                                                                       std::string description,
                                                                                       bool quiet) {
    return std::make_shared<EnableMakeShared>(client, std::move(promise), std::move(message), std::move(description),
                                              quiet);
}

WebSocketClientBase::WriteTask::WriteTask(WebSocketClientBase* client,
                                          boost::promise<void> promise,
                                          std::string message,
                                          std::string description,
                                          bool quiet)
    : m_client(client),
      m_promise(std::move(promise)),
      m_message(std::move(message)),
      m_description(std::move(description)),
      m_quiet(quiet) {}

void WebSocketClientBase::WriteTask::startTimer(std::chrono::steady_clock::duration timeLimit) {
    // A stopped context would never run the handler: no limit then.
    if (m_client->m_ioContext.stopped()) return;
    m_timer.emplace(m_client->m_ioContext);
    m_timer->expires_at(saturatedExpiry(timeLimit));
    std::weak_ptr<WriteTask> weakSelf = weak_from_this();
    m_timer->async_wait(boost::asio::bind_executor(
        m_client->m_writeStrand, [weakSelf = std::move(weakSelf)](const boost::system::error_code& error) {
            if (error == boost::asio::error::operation_aborted) return;
            const auto self = weakSelf.lock();
            if (!self) return;
            std_utils::assertIsCurrent(self->m_client->m_writeStrand);
            if (self->isCompleted()) return;
            spdlog::error("Sending {} failed: timeout", self->m_description);
            // The pump drops it when it reaches the front; a write in flight
            // runs to its end.
            self->setFailed(boost::beast::error::timeout);
        }));
}

bool WebSocketClientBase::WriteTask::isCompleted() const {
    std_utils::assertIsCurrent(m_client->m_writeStrand);
    return m_result.has_value();
}

void WebSocketClientBase::WriteTask::setDone() {
    std_utils::assertIsCurrent(m_client->m_writeStrand);
    m_promise.set_value();
    m_result = boost::system::error_code();
}

void WebSocketClientBase::WriteTask::setFailed(boost::system::error_code error) {
    std_utils::assertIsCurrent(m_client->m_writeStrand);
    m_promise.set_exception(boost::copy_exception(boost::system::system_error(error, error.message())));
    m_result = error;
}

}  // namespace vadiz
