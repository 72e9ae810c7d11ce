#pragma once

#include <string_view>

namespace vadiz::events {

// The qualified type name of an event, "vadiz::events::<Type>", used by the
// dispatcher's log lines. Only event types have one: naming anything else
// fails to compile.
template <typename Event>
struct EventName;

template <typename Event>
inline constexpr std::string_view eventName = EventName<Event>::value;

}  // namespace vadiz::events

// Declares the name of vadiz::events::Type; expand at namespace scope.
#define VADIZ_DECLARE_EVENT_NAME(Type)                                 \
  template <>                                                          \
  struct vadiz::events::EventName<vadiz::events::Type> {               \
    static constexpr std::string_view value = "vadiz::events::" #Type; \
  };
