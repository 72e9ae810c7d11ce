#include "vadiz/common/task_thread.h"

#include "vadiz/common/assert.h"

namespace vadiz::common {

std::string toString(TaskThread thread) {
  switch (thread) {
    case TaskThread::IMMEDIATE:
      return "immediate";
    case TaskThread::INTERNAL:
      return "internal";
    case TaskThread::EXTERNAL:
      return "external";
  }
  VADIZ_ASSERT(false);
  return {};
}

}  // namespace vadiz::common
