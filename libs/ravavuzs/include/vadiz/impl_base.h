#pragma once

namespace vadiz {

// Base of the SDK implementation object. Code that posts work on its behalf
// holds it weakly, so a task outliving the implementation finds it gone and
// does nothing. Owned through std::shared_ptr by the public SDK object; used
// on any thread (only its lifetime is observed).
class ImplBase {
public:
  virtual ~ImplBase() = default;

protected:
  ImplBase() = default;
  ImplBase(const ImplBase&) = default;
  ImplBase& operator=(const ImplBase&) = default;
};

}  // namespace vadiz
