#pragma once

#include <functional>
#include <memory>

#include "vadiz/common/event_dispatcher.h"
#include "vadiz/events/call_events.h"

namespace vadiz {

namespace detail {

template <typename Ignored, typename... Events>
struct CallEventDispatcherOf {
  using type = common::EventDispatcher<Events...>;
};

}  // namespace detail

#define VADIZ_DETAIL_COMMA_EVENT(Type) , ::vadiz::events::Type

// The call core's one dispatcher type: every call event, in the events' order.
// The SDK implementation owns the only instance.
using EventDispatcher = detail::CallEventDispatcherOf<void VADIZ_FOR_EACH_CALL_EVENT(VADIZ_DETAIL_COMMA_EVENT)>::type;

#undef VADIZ_DETAIL_COMMA_EVENT

// subscribe and dispatch are compiled once for every call event, in the
// events library; users link them instead of instantiating them again.
#define VADIZ_DETAIL_EXTERN_EVENT_OPERATIONS(Type)                                                         \
  extern template void EventDispatcher::subscribe<events::Type>(common::TaskThread,                        \
                                                                std::function<void(const events::Type&)>); \
  extern template void EventDispatcher::dispatch<events::Type>(std::shared_ptr<events::Type>);

VADIZ_FOR_EACH_CALL_EVENT(VADIZ_DETAIL_EXTERN_EVENT_OPERATIONS)

#undef VADIZ_DETAIL_EXTERN_EVENT_OPERATIONS

}  // namespace vadiz
