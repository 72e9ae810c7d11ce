#pragma once

// The packets a frame was made from, in arrival order. Immutable and shared:
// copying a frame copies a pointer, never the list. Any thread.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "api/rtp_packet_info.h"

namespace webrtc {

class RtpPacketInfos {
public:
  using vector_type = std::vector<RtpPacketInfo>;
  using value_type = RtpPacketInfo;
  using const_iterator = vector_type::const_iterator;
  using size_type = std::size_t;

  RtpPacketInfos() = default;
  explicit RtpPacketInfos(vector_type entries)
      : m_entries(entries.empty() ? nullptr : std::make_shared<const vector_type>(std::move(entries))) {}

  bool empty() const { return size() == 0; }
  std::size_t size() const { return m_entries ? m_entries->size() : 0; }
  const RtpPacketInfo& operator[](std::size_t index) const { return (*m_entries)[index]; }
  const RtpPacketInfo& at(std::size_t index) const { return m_entries->at(index); }
  const RtpPacketInfo& front() const { return m_entries->front(); }
  const RtpPacketInfo& back() const { return m_entries->back(); }
  const_iterator begin() const { return entries().begin(); }
  const_iterator end() const { return entries().end(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  friend bool operator==(const RtpPacketInfos& a, const RtpPacketInfos& b) { return a.entries() == b.entries(); }

private:
  const vector_type& entries() const {
    static const vector_type kEmpty;
    return m_entries ? *m_entries : kEmpty;
  }

  std::shared_ptr<const vector_type> m_entries;
};

}  // namespace webrtc
