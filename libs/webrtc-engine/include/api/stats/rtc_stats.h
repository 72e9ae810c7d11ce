#pragma once

// Base of one statistics object of a peer connection's statistics report:
// its id (unique within the report), the time it was measured and its type
// text ("outbound-rtp", ...). Members of the concrete objects are
// RTCStatsMember values, any of which may be undefined. Objects are plain
// data, filled by the engine on its own thread and read-only afterwards, so
// any thread may read a delivered report.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "api/units/timestamp.h"

namespace webrtc {

// One member of a statistics object; "undefined" while it holds no value.
template <typename T>
class RTCStatsMember {
public:
  RTCStatsMember() = default;
  RTCStatsMember(std::nullopt_t) {}                          // NOLINT: implicit like std::optional
  RTCStatsMember(T value) : m_value(std::move(value)) {}  // NOLINT: implicit like std::optional

  RTCStatsMember& operator=(T value) {
    m_value = std::move(value);
    return *this;
  }
  RTCStatsMember& operator=(std::nullopt_t) {
    m_value.reset();
    return *this;
  }

  bool is_defined() const { return m_value.has_value(); }
  bool has_value() const { return m_value.has_value(); }
  explicit operator bool() const { return m_value.has_value(); }

  // Only when defined.
  const T& operator*() const { return *m_value; }
  T& operator*() { return *m_value; }
  const T* operator->() const { return &*m_value; }
  const T& value() const { return m_value.value(); }

  T ValueOrDefault(T defaultValue) const { return m_value.value_or(std::move(defaultValue)); }
  T value_or(T defaultValue) const { return m_value.value_or(std::move(defaultValue)); }
  const std::optional<T>& as_optional() const { return m_value; }

  friend bool operator==(const RTCStatsMember&, const RTCStatsMember&) = default;

private:
  std::optional<T> m_value;
};

class RTCStats {
public:
  RTCStats(std::string id, Timestamp timestamp) : m_id(std::move(id)), m_timestamp(timestamp) {}
  virtual ~RTCStats() = default;

  virtual std::unique_ptr<RTCStats> copy() const = 0;
  // One of the W3C type texts; the concrete class's kType.
  virtual const char* type() const = 0;

  const std::string& id() const { return m_id; }
  Timestamp timestamp() const { return m_timestamp; }
  int64_t timestamp_us() const { return m_timestamp.us(); }

  // Null when the object is of another type, so a mislabelled object is
  // skipped rather than misread. Audio and video sources share one type
  // text, hence the class check as well.
  template <typename T>
  const T* as() const {
    return std::strcmp(type(), T::kType) == 0 ? dynamic_cast<const T*>(this) : nullptr;
  }

  // The caller has checked type() == T::kType.
  template <typename T>
  const T& cast_to() const {
    return static_cast<const T&>(*this);
  }

protected:
  RTCStats(const RTCStats&) = default;
  RTCStats& operator=(const RTCStats&) = default;

private:
  std::string m_id;
  Timestamp m_timestamp;
};

}  // namespace webrtc
