#pragma once

// The media stack's data channel as the call core sees it: creation options
// (DataChannelInit), the message unit (DataBuffer), the observer that hears
// state changes and messages, and the channel itself. The engine implements
// the channel and hands it out through rtc::scoped_refptr; its observer is
// called on the peer connection's signaling thread. Every member beyond
// state() has a default so that a stand-in channel needs only state().

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "absl/functional/any_invocable.h"
#include "absl/types/optional.h"
#include "api/priority.h"
#include "api/ref_count.h"
#include "api/rtc_error.h"
#include "rtc_base/copy_on_write_buffer.h"

namespace webrtc {

// How a channel is to be created (W3C RTCDataChannelInit).
struct DataChannelInit {
  // Kept for callers that still set it; reliability follows the fields below.
  bool reliable = false;
  bool ordered = true;
  // Milliseconds a message may be retransmitted for; exclusive with
  // maxRetransmits.
  absl::optional<int> maxRetransmitTime;
  absl::optional<int> maxRetransmits;
  std::string protocol;
  // Negotiated by the application: both ends create it with the same id and
  // nothing is announced in-band.
  bool negotiated = false;
  // The SCTP stream id; -1 lets the engine choose (only without negotiated).
  int id = -1;
  absl::optional<Priority> priority;
};

// One message: text (binary == false, UTF-8) or binary bytes.
struct DataBuffer {
  DataBuffer(const rtc::CopyOnWriteBuffer& data, bool binary) : data(data), binary(binary) {}
  explicit DataBuffer(const std::string& text) : data(text.data(), text.length()), binary(false) {}

  size_t size() const { return data.size(); }

  rtc::CopyOnWriteBuffer data;
  bool binary;
};

// Hears one channel. Called on the signaling thread, in the order things
// happened on the wire.
class DataChannelObserver {
public:
  virtual void OnStateChange() = 0;
  virtual void OnMessage(const DataBuffer& buffer) = 0;
  // Bytes that left the send buffer since the last call.
  virtual void OnBufferedAmountChange(uint64_t sent_data_size) { (void)sent_data_size; }
  // Accepted for callers that declare it; delivery stays on the signaling
  // thread either way.
  virtual bool IsOkToCallOnTheNetworkThread() { return false; }

protected:
  virtual ~DataChannelObserver() = default;
};

class DataChannelInterface : public rtc::RefCountInterface {
public:
  // The numbers are relied on by callers that compare states.
  enum DataState {
    kConnecting = 0,
    kOpen = 1,
    kClosing = 2,
    kClosed = 3,
  };

  static const char* DataStateString(DataState state) {
    switch (state) {
      case kConnecting:
        return "connecting";
      case kOpen:
        return "open";
      case kClosing:
        return "closing";
      case kClosed:
        return "closed";
    }
    return "";
  }

  // One observer at a time; registering replaces the previous one. Messages
  // that arrived while no observer was registered are handed to the next one.
  virtual void RegisterObserver(DataChannelObserver* observer) { (void)observer; }
  virtual void UnregisterObserver() {}

  virtual std::string label() const { return {}; }
  virtual bool reliable() const { return ordered() && !maxRetransmitsOpt() && !maxPacketLifeTime(); }
  virtual bool ordered() const { return true; }
  virtual absl::optional<int> maxRetransmitsOpt() const { return absl::nullopt; }
  virtual absl::optional<int> maxPacketLifeTime() const { return absl::nullopt; }
  virtual std::string protocol() const { return {}; }
  virtual bool negotiated() const { return false; }
  // The SCTP stream id, -1 until one is assigned.
  virtual int id() const { return -1; }
  virtual Priority priority() const { return Priority::kLow; }

  virtual DataState state() const = 0;
  // Why the channel closed, when it closed on an error.
  virtual RTCError error() const { return RTCError::OK(); }

  virtual uint32_t messages_sent() const { return 0; }
  virtual uint64_t bytes_sent() const { return 0; }
  virtual uint32_t messages_received() const { return 0; }
  virtual uint64_t bytes_received() const { return 0; }

  // Bytes handed to Send that have not left yet.
  virtual uint64_t buffered_amount() const { return 0; }

  // Starts the closing handshake; the observer sees kClosing, then kClosed.
  virtual void Close() {}

  // Queues one message; false when the channel is not open or the send
  // buffer is full. Any thread.
  virtual bool Send(const DataBuffer& buffer) {
    (void)buffer;
    return false;
  }
  // The same with the outcome handed to `on_complete` (on the calling thread).
  virtual void SendAsync(DataBuffer buffer, absl::AnyInvocable<void(RTCError) &&> on_complete) {
    const bool sent = Send(buffer);
    if (on_complete) {
      std::move(on_complete)(sent ? RTCError::OK()
                                  : RTCError(RTCErrorType::INVALID_STATE, "the data channel did not take the message"));
    }
  }

  // Above this many buffered bytes Send refuses.
  static uint64_t MaxSendQueueSize() { return 16 * 1024 * 1024; }

protected:
  ~DataChannelInterface() override = default;
};

}  // namespace webrtc
