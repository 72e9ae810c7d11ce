#pragma once

// rtc::make_ref_counted<T>(args...): the one way to create a reference-counted
// object. An interface whose AddRef/Release are still pure gets the counter
// of RefCountedObject; a type that counts itself is created as it is; a plain
// type is wrapped in FinalRefCountedObject.

#include <type_traits>
#include <utility>

#include "api/scoped_refptr.h"
#include "rtc_base/ref_counted_object.h"

namespace rtc {

namespace ref_count_detail {
template <class T>
concept CountsItself = requires(const T& t) {
  t.AddRef();
  t.Release();
};
}  // namespace ref_count_detail

template <class T, class... Args>
auto make_ref_counted(Args&&... args) {
  if constexpr (std::is_abstract_v<T>) {
    return scoped_refptr<T>(new RefCountedObject<T>(std::forward<Args>(args)...));
  } else if constexpr (ref_count_detail::CountsItself<T>) {
    return scoped_refptr<T>(new T(std::forward<Args>(args)...));
  } else {
    return scoped_refptr<FinalRefCountedObject<T>>(new FinalRefCountedObject<T>(std::forward<Args>(args)...));
  }
}

}  // namespace rtc
