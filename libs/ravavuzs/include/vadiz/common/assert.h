#pragma once

#include "std_utils/library_assertion.h"

// Call-core checks report through the library assertion handler.
#define VADIZ_ASSERT(cond) LIB_ASSERT(cond)
#define VADIZ_ASSERT_MSG(cond, msg) LIB_ASSERT_MSG(cond, msg)
#define VADIZ_UNREACHABLE() LIB_ASSERT_MSG(false, "VADIZ_UNREACHABLE was reached")
