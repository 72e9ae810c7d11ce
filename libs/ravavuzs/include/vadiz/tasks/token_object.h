#pragma once

namespace vadiz::tasks::impl {

// Cancellation token: the owner keeps a std::shared_ptr made with
// std::make_shared and hands out std::weak_ptr copies; replacing its token
// expires every earlier copy, and work that finds its copy expired does
// nothing.
struct TokenObject {};

}  // namespace vadiz::tasks::impl
