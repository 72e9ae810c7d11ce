// Command round trips over a loopback TLS WebSocket: through the whole
// signaling path (typed send path, dispatcher numbering, the signaling
// client's write queue, the received text parsed, routed by sequence number
// and answered on the internal queue), and, beside it, through a bare
// synchronous Beast client that writes the same text and reads the answer.
// The ratio of the two rates is what the signaling path costs on top of the
// socket.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "../../tests/events/event_test_support.h"
#include "test_support/signaling_test_server.h"
#include "test_support/test_pki.h"
#include "vadiz/events/call_event_dispatcher.h"
#include "vadiz/impl_base.h"
#include "vadiz/network/trust_evaluator.h"
#include "vadiz/signaling/command_send_path.h"
#include "vadiz/signaling/message_dispatcher.h"
#include "vadiz/signaling/websocket_client.h"

namespace vadiz::signaling {
namespace {

using namespace std::chrono_literals;

struct BenchOwner : ImplBase {};

struct Loopback {
    test_support::TestPki pki;
    test_support::SignalingTestServer server{{pki.issueServer(), "localhost"}};
};

void BM_RoundTripThroughSignalingClient(benchmark::State& state) {
    Loopback loopback;
    auto executor = vadiz::test::makeTestExecutor();
    std::shared_ptr<ImplBase> owner = std::make_shared<BenchOwner>();
    EventDispatcher events(owner, *executor);
    auto messages = std::make_shared<MessageDispatcher>([raw = executor.get()](MessageDispatcher::Task task) {
        raw->post(common::TaskThread::INTERNAL, std::move(task));
    });

    WebSocketClientBase::Config config;
    config.readTimeout = WebSocketClientBase::kNoReadTimeout;
    config.sslCertVerifyConfig = SSLCertVerifyConfig{true, false};
    config.trustEvaluator = OpenSSLTrustEvaluator::fromPem(loopback.pki.caCertificatePem());
    auto client = std::make_shared<WebSocketClient>("1.0", "en_US", "bench", "DESKTOP", events, *messages,
                                                    SDKInitSettings{}, std::nullopt, 0, config);
    CommandSendPath sendPath(owner, *executor, *messages);
    sendPath.setSignaling(client);
    client->connect(std_utils::URL(loopback.server.url("/ws")), "WEB", 1);
    if (!loopback.server.waitForConnections(1)) {
        state.SkipWithError("the client did not connect");
        return;
    }

    ChangeParticipantStateCommand command;
    command.participantState.state["hand"] = "1";
    for (auto _ : state) {
        auto futures = sendPath.sendAsync(command, {});
        if (futures.answered.wait_for(10s) != std::future_status::ready || !futures.answered.get()) {
            state.SkipWithError("a command was not answered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());

    client->stopAsync();
    client->join();
}

void BM_RoundTripThroughBareBeastClient(benchmark::State& state) {
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    Loopback loopback;

    asio::io_context io;
    asio::ssl::context tls(asio::ssl::context::tls_client);
    const auto& ca = loopback.pki.caCertificatePem();
    tls.add_certificate_authority(asio::buffer(ca.data(), ca.size()));
    tls.set_verify_mode(asio::ssl::verify_peer);
    beast::websocket::stream<beast::ssl_stream<asio::ip::tcp::socket>> socket(io, tls);
    asio::ip::tcp::resolver resolver(io);
    asio::connect(beast::get_lowest_layer(socket), resolver.resolve("localhost", std::to_string(loopback.server.port())));
    SSL_set_tlsext_host_name(socket.next_layer().native_handle(), "localhost");
    socket.next_layer().handshake(asio::ssl::stream_base::client);
    socket.handshake("localhost", "/ws");
    socket.text(true);

    std::int64_t sequence = 0;
    beast::flat_buffer answer;
    for (auto _ : state) {
        const std::string text = R"({"command":"change-participant-state","sequence":)" + std::to_string(++sequence) +
                                 R"(,"participantState":{"hand":"1"}})";
        socket.write(asio::buffer(text));
        answer.clear();
        socket.read(answer);
        benchmark::DoNotOptimize(answer.size());
    }
    state.SetItemsProcessed(state.iterations());

    beast::error_code ignored;
    socket.close(beast::websocket::close_code::normal, ignored);
}

BENCHMARK(BM_RoundTripThroughSignalingClient)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RoundTripThroughBareBeastClient)->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace vadiz::signaling

BENCHMARK_MAIN();
