#include "api/video/encoded_image.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "api/make_ref_counted.h"

namespace webrtc {

EncodedImageBuffer::EncodedImageBuffer(std::size_t size)
    : m_size(size), m_data(static_cast<uint8_t*>(std::malloc(size ? size : 1))) {
  if (!m_data) throw std::bad_alloc();
}

EncodedImageBuffer::EncodedImageBuffer(const uint8_t* data, std::size_t size) : EncodedImageBuffer(size) {
  if (size) std::memcpy(m_data, data, size);
}

EncodedImageBuffer::~EncodedImageBuffer() { std::free(m_data); }

rtc::scoped_refptr<EncodedImageBuffer> EncodedImageBuffer::Create(std::size_t size) {
  return rtc::make_ref_counted<EncodedImageBuffer>(size);
}

rtc::scoped_refptr<EncodedImageBuffer> EncodedImageBuffer::Create(const uint8_t* data, std::size_t size) {
  return rtc::make_ref_counted<EncodedImageBuffer>(data, size);
}

void EncodedImageBuffer::Realloc(std::size_t size) {
  auto* grown = static_cast<uint8_t*>(std::realloc(m_data, size ? size : 1));
  if (!grown) throw std::bad_alloc();
  m_data = grown;
  m_size = size;
}

}  // namespace webrtc
