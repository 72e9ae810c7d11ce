#include "vadiz/meta/serialize_json_std.h"

#include "std_utils/library_assertion.h"

namespace vadiz::meta::detail {

void reportIntegerKeyedMap(bool unordered) {
  // Reported as the map reader's own check, named as cereal names its map readers.
  ::std_utils::AssertHandler::instance().assertionFailed(
      "false", ::boost::source_location(__FILE__, __LINE__, "load"), &logLibraryAssertion,
      unordered ? "Deserializing an unordered map with integer keys from JSON is not practical but needs to be compilable"
                : "Deserializing a map with integer keys from JSON is not practical but needs to be compilable");
}

}  // namespace vadiz::meta::detail
