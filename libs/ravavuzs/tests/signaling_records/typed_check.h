#pragma once

// A per-class check over a message read through the registry: the message
// must be exactly of class T, then `check` looks at its members.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "vadiz/signaling/message.h"

namespace vadiz::signaling::testing {

using MessageCheck = std::function<void(const Message&)>;

template <class T>
MessageCheck typed(std::function<void(const T&)> check = {})
{
    return [check](const Message& message) {
        const auto* typedMessage = dynamic_cast<const T*>(&message);
        ASSERT_NE(typedMessage, nullptr) << "read as " << typeid(message).name();
        EXPECT_EQ(typeid(message), typeid(T));
        if (check) check(*typedMessage);
    };
}

} // namespace vadiz::signaling::testing
