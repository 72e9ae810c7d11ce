#pragma once

// Owns one reference to a GObject (elements, webrtcbin's transports and
// channels) and drops it on destruction. Move-only; the object itself is as
// thread-safe as GObject reference counting, i.e. any thread.

#include <glib-object.h>

#include <utility>

namespace webrtc::gst {

template <class T>
class GObjectPtr {
public:
  GObjectPtr() = default;
  // Takes over a reference the caller already holds (transfer full).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Takes a new reference (transfer none).
  static GObjectPtr ref(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }

  GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() { reset(); }

  void reset() {
    if (m_object != nullptr) g_object_unref(std::exchange(m_object, nullptr));
  }

  T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

private:
  explicit GObjectPtr(T* object) : m_object(object) {}

  T* m_object = nullptr;
};

}  // namespace webrtc::gst
