#include "std_utils/assert_info.h"

#include <ostream>
#include <sstream>

namespace std_utils {
namespace {

void writeLocation(std::ostream& os, const boost::source_location& loc) {
  if (loc.line() == 0) {
    os << "(unknown source location)";
    return;
  }
  os << loc.file_name() << ':' << loc.line();
  if (loc.column() != 0) os << ':' << loc.column();
  const char* function = loc.function_name();
  if (function != nullptr && *function != '\0') os << " in function '" << function << '\'';
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const AssertInfo& info) {
  os << "Assertion failed ";
  if (info.message != nullptr) os << '"' << info.message << "\" ";
  os << '(' << (info.expression != nullptr ? info.expression : "") << ") ";
  writeLocation(os, info.location);
  if (info.callStack) os << ", call stack:\n " << *info.callStack;
  return os;
}

std::string toString(const AssertInfo& info) {
  std::ostringstream out;
  out << info;
  return out.str();
}

}  // namespace std_utils
