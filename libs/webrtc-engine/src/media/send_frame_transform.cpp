#include "media/send_frame_transform.h"

#include <gst/gst.h>

#include <utility>
#include <vector>

#include "api/make_ref_counted.h"

namespace webrtc_engine {

namespace {

// What the gate knows of a frame beyond the interface: enough to send it on
// when it comes back.
struct FrameFields {
  std::vector<uint8_t> data;
  uint8_t payloadType = 0;
  uint32_t ssrc = 0;
  uint32_t rtpTimestamp = 0;
  std::string mimeType;
  bool keyFrame = true;
  int64_t durationUs = 0;
  int64_t ptsNs = -1;
};

// Marks the frames the gate made, so that returned ones keep their key-frame
// flag and duration.
class OwnFrame {
public:
  virtual ~OwnFrame() = default;
  virtual const FrameFields& fields() const = 0;
};

template <class Interface>
class SendFrame : public Interface, public OwnFrame {
public:
  explicit SendFrame(FrameFields fields) : m_fields(std::move(fields)) {}

  rtc::ArrayView<const uint8_t> GetData() const override { return m_fields.data; }
  void SetData(rtc::ArrayView<const uint8_t> data) override { m_fields.data.assign(data.begin(), data.end()); }
  uint8_t GetPayloadType() const override { return m_fields.payloadType; }
  uint32_t GetSsrc() const override { return m_fields.ssrc; }
  uint32_t GetTimestamp() const override { return m_fields.rtpTimestamp; }
  webrtc::TransformableFrameInterface::Direction GetDirection() const override {
    return webrtc::TransformableFrameInterface::Direction::kSender;
  }
  std::string GetMimeType() const override { return m_fields.mimeType; }
  const FrameFields& fields() const override { return m_fields; }

private:
  FrameFields m_fields;
};

// One Opus packet.
class AudioSendFrame final : public SendFrame<webrtc::TransformableAudioFrameInterface> {
public:
  using SendFrame::SendFrame;
  rtc::ArrayView<const uint32_t> GetContributingSources() const override { return {}; }
};

// One encoded video frame.
class VideoSendFrame final : public SendFrame<webrtc::TransformableVideoFrameInterface> {
public:
  using SendFrame::SendFrame;
  bool IsKeyFrame() const override { return fields().keyFrame; }
};

}  // namespace

// The callback one install registers. Delivers under its lock, so that once
// close() returns nothing more reaches the packetizer through it.
class SendFrameTransform::Callback : public webrtc::TransformedFrameCallback {
public:
  Callback(cricket::MediaType kind, Deliver deliver, std::shared_ptr<std::atomic<uint64_t>> dropped)
      : m_kind(kind), m_deliver(std::move(deliver)), m_dropped(std::move(dropped)) {}

  void OnTransformedFrame(std::unique_ptr<webrtc::TransformableFrameInterface> frame) override {
    if (!frame || frame->GetData().empty()) {
      ++*m_dropped;
      GST_INFO("a frame transformer returned an empty frame; dropped");
      return;
    }
    bool keyFrame = m_kind == cricket::MEDIA_TYPE_AUDIO;
    int64_t durationUs = 0;
    int64_t ptsNs = -1;
    // A transformer may return frames of its own making.
    if (const auto* own = dynamic_cast<const OwnFrame*>(frame.get())) {
      keyFrame = own->fields().keyFrame;
      durationUs = own->fields().durationUs;
      ptsNs = own->fields().ptsNs;
    } else if (const auto* video = dynamic_cast<const webrtc::TransformableVideoFrameInterface*>(frame.get())) {
      keyFrame = video->IsKeyFrame();
    }
    const rtc::ArrayView<const uint8_t> data = frame->GetData();
    std::lock_guard lock(m_mutex);
    if (!m_deliver) {
      ++*m_dropped;
      return;
    }
    m_deliver(data.data(), data.size(), keyFrame, durationUs, ptsNs);
  }

  void close() {
    Deliver deliver;
    {
      std::lock_guard lock(m_mutex);
      deliver = std::move(m_deliver);
      m_deliver = nullptr;
    }
  }

private:
  const cricket::MediaType m_kind;
  std::mutex m_mutex;
  Deliver m_deliver;
  const std::shared_ptr<std::atomic<uint64_t>> m_dropped;
};

SendFrameTransform::SendFrameTransform(const Stream& stream, Deliver deliver, Clock clock)
    : m_stream(stream), m_deliver(std::move(deliver)), m_clock(std::move(clock)) {}

SendFrameTransform::~SendFrameTransform() { close(); }

void SendFrameTransform::install(rtc::scoped_refptr<webrtc::FrameTransformerInterface> transformer) {
  std::lock_guard installing(m_installMutex);
  {
    std::lock_guard lock(m_mutex);
    if (m_closed || transformer == m_transformer) return;
  }
  rtc::scoped_refptr<Callback> callback;
  if (transformer) {
    callback = rtc::make_ref_counted<Callback>(m_stream.kind, m_deliver, m_dropped);
    // Registered before the first frame reaches Transform.
    transformer->RegisterTransformedFrameSinkCallback(callback, m_stream.ssrc);
  }
  rtc::scoped_refptr<webrtc::FrameTransformerInterface> old;
  rtc::scoped_refptr<Callback> oldCallback;
  {
    std::lock_guard lock(m_mutex);
    old = std::exchange(m_transformer, std::move(transformer));
    oldCallback = std::exchange(m_callback, std::move(callback));
  }
  if (oldCallback) oldCallback->close();
  if (old) old->UnregisterTransformedFrameSinkCallback(m_stream.ssrc);
}

void SendFrameTransform::close() {
  std::lock_guard installing(m_installMutex);
  rtc::scoped_refptr<webrtc::FrameTransformerInterface> old;
  rtc::scoped_refptr<Callback> oldCallback;
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    old = std::exchange(m_transformer, nullptr);
    oldCallback = std::exchange(m_callback, nullptr);
  }
  if (oldCallback) oldCallback->close();
  if (old) old->UnregisterTransformedFrameSinkCallback(m_stream.ssrc);
}

bool SendFrameTransform::send(const uint8_t* data, size_t size, bool keyFrame, int64_t durationUs,
                              uint32_t rtpTimestamp) {
  rtc::scoped_refptr<webrtc::FrameTransformerInterface> transformer;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return false;
    transformer = m_transformer;
  }
  if (!transformer) return m_deliver(data, size, keyFrame, durationUs, -1);
  FrameFields fields;
  fields.data.assign(data, data + size);
  fields.payloadType = m_stream.payloadType;
  fields.ssrc = m_stream.ssrc;
  fields.rtpTimestamp = rtpTimestamp;
  fields.mimeType = m_stream.mimeType;
  fields.keyFrame = keyFrame;
  fields.durationUs = durationUs;
  // The time it would have had without the transformer.
  if (m_clock) fields.ptsNs = m_clock();
  if (m_stream.kind == cricket::MEDIA_TYPE_VIDEO) {
    transformer->Transform(std::make_unique<VideoSendFrame>(std::move(fields)));
  } else {
    transformer->Transform(std::make_unique<AudioSendFrame>(std::move(fields)));
  }
  return true;
}

uint64_t SendFrameTransform::droppedReturns() const { return m_dropped->load(); }

}  // namespace webrtc_engine
