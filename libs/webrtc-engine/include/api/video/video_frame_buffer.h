#pragma once

// The pixels of a video frame, shared by reference count between the
// source, the encoder, the decoder and the sinks; a buffer is not changed
// once it has been handed on, so any thread may read it. Planar YUV (I420)
// and biplanar YUV (NV12) buffers expose their planes; anything else
// converts to I420 on demand.

#include <cstdint>
#include <string>

#include "api/ref_count.h"
#include "api/scoped_refptr.h"

namespace webrtc {

class I420BufferInterface;
class NV12BufferInterface;

class VideoFrameBuffer : public rtc::RefCountInterface {
public:
  enum class Type {
    kNative,  // opaque (e.g. a GPU texture); ToI420 to read
    kI420,
    kI420A,
    kI422,
    kI444,
    kI010,
    kI210,
    kI410,
    kNV12,
  };

  virtual Type type() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;

  // An I420 copy (or this buffer, when it already is I420); null when the
  // pixels cannot be read.
  virtual rtc::scoped_refptr<I420BufferInterface> ToI420() = 0;

  // This buffer seen as I420 / NV12; null when it is of another type.
  const I420BufferInterface* GetI420() const;
  const NV12BufferInterface* GetNV12() const;

  // A new buffer of scaledWidth x scaledHeight from the given crop of this one.
  virtual rtc::scoped_refptr<VideoFrameBuffer> CropAndScale(int offset_x, int offset_y, int crop_width,
                                                            int crop_height, int scaled_width, int scaled_height);
  rtc::scoped_refptr<VideoFrameBuffer> Scale(int scaled_width, int scaled_height) {
    return CropAndScale(0, 0, width(), height(), scaled_width, scaled_height);
  }

  // For log lines: what holds the pixels.
  virtual std::string storage_representation() const { return "?"; }

protected:
  ~VideoFrameBuffer() override = default;
};

const char* VideoFrameBufferTypeToString(VideoFrameBuffer::Type type);

// Three planes, chroma possibly subsampled.
class PlanarYuvBuffer : public VideoFrameBuffer {
public:
  virtual int ChromaWidth() const = 0;
  virtual int ChromaHeight() const = 0;
  virtual int StrideY() const = 0;
  virtual int StrideU() const = 0;
  virtual int StrideV() const = 0;

protected:
  ~PlanarYuvBuffer() override = default;
};

// Planar YUV with 8-bit samples.
class PlanarYuv8Buffer : public PlanarYuvBuffer {
public:
  virtual const uint8_t* DataY() const = 0;
  virtual const uint8_t* DataU() const = 0;
  virtual const uint8_t* DataV() const = 0;

protected:
  ~PlanarYuv8Buffer() override = default;
};

// 8-bit planar YUV with both chroma planes at half width and half height
// (rounded up).
class I420BufferInterface : public PlanarYuv8Buffer {
public:
  Type type() const override { return Type::kI420; }
  int ChromaWidth() const final { return (width() + 1) / 2; }
  int ChromaHeight() const final { return (height() + 1) / 2; }
  rtc::scoped_refptr<I420BufferInterface> ToI420() final { return rtc::scoped_refptr<I420BufferInterface>(this); }

protected:
  ~I420BufferInterface() override = default;
};

// A luma plane and one plane of interleaved chroma.
class BiplanarYuvBuffer : public VideoFrameBuffer {
public:
  virtual int ChromaWidth() const = 0;
  virtual int ChromaHeight() const = 0;
  virtual int StrideY() const = 0;
  virtual int StrideUV() const = 0;

protected:
  ~BiplanarYuvBuffer() override = default;
};

class BiplanarYuv8Buffer : public BiplanarYuvBuffer {
public:
  virtual const uint8_t* DataY() const = 0;
  virtual const uint8_t* DataUV() const = 0;

protected:
  ~BiplanarYuv8Buffer() override = default;
};

// 8-bit NV12: luma, then U and V interleaved at half width and half height.
class NV12BufferInterface : public BiplanarYuv8Buffer {
public:
  Type type() const override { return Type::kNV12; }
  int ChromaWidth() const final { return (width() + 1) / 2; }
  int ChromaHeight() const final { return (height() + 1) / 2; }

protected:
  ~NV12BufferInterface() override = default;
};

}  // namespace webrtc
