#pragma once

// What is known about one received RTP packet that went into a frame: its
// SSRC, contributing sources, RTP timestamp and arrival time. The engine
// fills it from the depayloaded packets; plain value, any thread.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "api/units/timestamp.h"

namespace webrtc {

class RtpPacketInfo {
public:
  RtpPacketInfo() = default;
  RtpPacketInfo(uint32_t ssrc, std::vector<uint32_t> csrcs, uint32_t rtp_timestamp, Timestamp receive_time)
      : m_ssrc(ssrc), m_csrcs(std::move(csrcs)), m_rtpTimestamp(rtp_timestamp), m_receiveTime(receive_time) {}

  uint32_t ssrc() const { return m_ssrc; }
  void set_ssrc(uint32_t value) { m_ssrc = value; }

  const std::vector<uint32_t>& csrcs() const { return m_csrcs; }
  void set_csrcs(std::vector<uint32_t> value) { m_csrcs = std::move(value); }

  uint32_t rtp_timestamp() const { return m_rtpTimestamp; }
  void set_rtp_timestamp(uint32_t value) { m_rtpTimestamp = value; }

  Timestamp receive_time() const { return m_receiveTime; }
  void set_receive_time(Timestamp value) { m_receiveTime = value; }

  // The RFC 6464 level (0 loudest .. 127) when the packet carried one.
  std::optional<uint8_t> audio_level() const { return m_audioLevel; }
  void set_audio_level(std::optional<uint8_t> value) { m_audioLevel = value; }

  friend bool operator==(const RtpPacketInfo&, const RtpPacketInfo&) = default;

private:
  uint32_t m_ssrc = 0;
  std::vector<uint32_t> m_csrcs;
  uint32_t m_rtpTimestamp = 0;
  Timestamp m_receiveTime = Timestamp::MinusInfinity();
  std::optional<uint8_t> m_audioLevel;
};

}  // namespace webrtc
