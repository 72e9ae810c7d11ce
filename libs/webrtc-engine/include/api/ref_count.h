#pragma once

// The base of engine objects that are shared through rtc::scoped_refptr behind
// an abstract interface: the implementation keeps the count, the interface
// only promises AddRef and Release. Both may be called from any thread.

#include "api/ref_counted_base.h"

namespace rtc {

class RefCountInterface {
public:
  virtual void AddRef() const = 0;
  virtual RefCountReleaseStatus Release() const = 0;

protected:
  // Only the last Release destroys the object.
  virtual ~RefCountInterface() = default;
};

}  // namespace rtc
