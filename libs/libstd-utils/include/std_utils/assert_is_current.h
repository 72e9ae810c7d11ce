#pragma once

#include "std_utils/library_assertion.h"

namespace std_utils {

// Code bound to a Boost.Asio strand checks with this that it runs inside it;
// a call from elsewhere is reported and the caller goes on.
template <typename Strand>
void assertIsCurrent(const Strand& strand) {
  LIB_ASSERT(strand.running_in_this_thread());
}

}  // namespace std_utils
