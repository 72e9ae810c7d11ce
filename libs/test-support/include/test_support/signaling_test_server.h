#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "test_support/test_pki.h"

namespace test_support {

// A scriptable signaling server for tests: a TLS WebSocket server on
// 127.0.0.1 (ephemeral port) with its own thread. It records every upgrade
// request and every frame it receives, answers commands by their "sequence",
// and on request pushes notifications, text pings ("ping") and broken input,
// goes silent, closes or drops the connection. Actions apply to the newest
// open connection. Every member is callable from any thread; waits take
// generous timeouts and return false when they run out.
class SignalingTestServer {
public:
    static constexpr std::chrono::milliseconds kWait{std::chrono::seconds(10)};

    struct Options {
        TlsIdentity identity;
        // Host name put into url(); the certificate should name it.
        std::string host = "localhost";
    };

    // The upgrade request as the server saw it.
    struct UpgradeRequest {
        std::string target;  // path and query, as sent
        std::string host;    // the Host field
        std::string fields;  // every header field, "Name: value\n" each
        std::string serverName;  // TLS server name indication, if any
        bool refused = false;
    };

    struct Frame {
        std::size_t connection = 0;  // 0-based, in accept order
        bool text = true;
        std::string payload;
    };

    // A command the client sent: {"command": name, "sequence": n, ...}.
    struct Command {
        std::size_t connection = 0;
        std::string name;
        std::int64_t sequence = 0;
        std::string text;
    };

    // Frames to answer a command with; the default answers each command with
    // responseFor(command).
    using CommandHandler = std::function<std::vector<std::string>(const Command&)>;

    explicit SignalingTestServer(Options options);
    ~SignalingTestServer();
    SignalingTestServer(const SignalingTestServer&) = delete;
    SignalingTestServer& operator=(const SignalingTestServer&) = delete;

    std::uint16_t port() const;
    // "wss://<host>:<port>" followed by `pathAndQuery`.
    std::string url(std::string_view pathAndQuery = "/ws") const;

    // {"type":"response","response":<name>,"sequence":<n>,"stamp":<next stamp>}
    // with `extraMembers` (a JSON object's members, without braces) appended.
    std::string responseFor(const Command& command, std::string_view extraMembers = {});
    // {"type":"error","error":<errorName>,"sequence":<n>,"stamp":<next stamp>}.
    std::string errorFor(const Command& command, std::string_view errorName, std::string_view extraMembers = {});

    // --- Scripting ---------------------------------------------------------
    // Refuse later upgrades with this HTTP status (nullopt: accept).
    void setRefuseUpgrade(std::optional<unsigned> httpStatus);
    void setCommandHandler(CommandHandler handler);
    // Whether commands get answers at all.
    void setAnswerCommands(bool answer);
    // A silent server reads on but sends nothing: no answers, no pushes, no
    // pings, no close reply (the client's close handshake then times out).
    void setSilent(bool silent);

    // --- Actions on the newest open connection (false when there is none) --
    bool sendText(std::string text);
    bool sendBinary(std::string payload);
    // A "ping" text message, as the signaling server's keep-alive.
    bool sendPing();
    // {"type":"notification","notification":<name>,"stamp":<stamp>, extra...};
    // without `stamp` the server's next stamp (1, 2, ...) is used.
    bool pushNotification(std::string_view name, std::string_view extraMembers = {},
                          std::optional<std::int64_t> stamp = std::nullopt);
    // A text message of `bytes` 'x's (over the client's limit when large).
    bool sendOversized(std::size_t bytes);
    // A text frame that is not valid UTF-8.
    bool sendInvalidUtf8();
    // Closes the TCP connection without a close handshake.
    bool dropConnection();
    // Starts the close handshake from the server side.
    bool close(std::uint16_t code, std::string reason = {});

    // --- Observation -------------------------------------------------------
    std::vector<UpgradeRequest> upgradeRequests() const;
    std::size_t connectionCount() const;  // upgrades accepted
    std::size_t openConnectionCount() const;
    std::size_t tlsFailureCount() const;  // TLS handshakes that failed
    std::vector<Frame> frames() const;
    std::vector<std::string> texts() const;  // payloads of every frame, in order
    std::vector<Command> commands() const;
    // Close code the client sent on a connection, once its close frame came.
    std::optional<std::uint16_t> closeCode(std::size_t connection) const;

    bool waitForUpgradeRequests(std::size_t count, std::chrono::milliseconds timeout = kWait) const;
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout = kWait) const;
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout = kWait) const;
    bool waitForTlsFailures(std::size_t count, std::chrono::milliseconds timeout = kWait) const;
    // Waits until connection `connection` (0-based) has ended.
    bool waitForDisconnect(std::size_t connection, std::chrono::milliseconds timeout = kWait) const;
    std::optional<std::uint16_t> waitForCloseCode(std::size_t connection,
                                                  std::chrono::milliseconds timeout = kWait) const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
    std::string m_host;
};

}  // namespace test_support
