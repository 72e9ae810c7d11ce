#pragma once

#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/future.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "vadiz/network/websocket_client_base.h"

namespace vadiz {

// One queued text frame with the promise of its outcome and an optional send
// time limit. Shared by the caller's future (through the promise), the
// client's write queue and posted handlers; its state changes on the client's
// write strand only.
class WebSocketClientBase::WriteTask : public std::enable_shared_from_this<WriteTask> {
public:
    struct EnableMakeShared;

    static std::shared_ptr<WriteTask> create(WebSocketClientBase* client,
                                             boost::promise<void> promise,
                                             std::string message,
                                             std::string description,
                                             bool quiet);

    // Arms the send time-out, counted from now. Any thread.
    void startTimer(std::chrono::steady_clock::duration timeLimit);

    bool isCompleted() const;
    void setDone();
    void setFailed(boost::system::error_code error);

    const std::string& message() const { return m_message; }
    const std::string& description() const { return m_description; }
    bool quiet() const { return m_quiet; }

protected:
    WriteTask(WebSocketClientBase* client,
              boost::promise<void> promise,
              std::string message,
              std::string description,
              bool quiet);

private:
    WebSocketClientBase* m_client;
    boost::promise<void> m_promise;
    std::optional<boost::system::error_code> m_result;
    std::optional<boost::asio::steady_timer> m_timer;
    std::string m_message;
    std::string m_description;
    bool m_quiet;
};

struct WebSocketClientBase::WriteTask::EnableMakeShared : WebSocketClientBase::WriteTask {
    EnableMakeShared(WebSocketClientBase* client,
                     boost::promise<void> promise,
                     std::string message,
                     std::string description,
                     bool quiet)
        : WriteTask(client, std::move(promise), std::move(message), std::move(description), quiet) {}
};

}  // namespace vadiz
