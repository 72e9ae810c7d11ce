#include "vadiz/events/call_event_dispatcher.h"

namespace vadiz {

// Every call event gets both operations here, so a new event that cannot be
// subscribed to or raised fails this library's build rather than a user's.
#define VADIZ_DETAIL_INSTANTIATE_EVENT_OPERATIONS(Type)                                             \
  template void EventDispatcher::subscribe<events::Type>(common::TaskThread,                        \
                                                         std::function<void(const events::Type&)>); \
  template void EventDispatcher::dispatch<events::Type>(std::shared_ptr<events::Type>);

VADIZ_FOR_EACH_CALL_EVENT(VADIZ_DETAIL_INSTANTIATE_EVENT_OPERATIONS)

#undef VADIZ_DETAIL_INSTANTIATE_EVENT_OPERATIONS

}  // namespace vadiz
