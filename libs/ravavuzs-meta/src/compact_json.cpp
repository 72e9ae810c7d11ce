#include "vadiz/meta/compact_json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

namespace vadiz::meta {
namespace {

// RapidJSON 1.1.0's full-precision number conversion, which cereal's parse
// uses, misbehaves outside its fast path: a zero written with a large
// exponent hands 0 to clz, a mantissa of 20+ digits can overflow to 0, and
// very small exponents index before its table of powers. Numbers that would
// leave the fast path are therefore rewritten before the archive parses the
// text: as the shortest text of the same double (at most 17 digits, which
// the conversion handles), or as 0.0 when smaller than 1e-300.
class NumberText {
public:
  enum class Verdict { Keep, Rewrite, TooBig };

  explicit NumberText(std::string_view text) : m_text(text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
      m_negative = true;
      ++i;
    }
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    m_intDigits = text.substr(intStart, i - intStart);
    if (i < text.size() && text[i] == '.') {
      const std::size_t fracStart = ++i;
      while (i < text.size() && isDigit(text[i])) ++i;
      m_fracDigits = text.substr(fracStart, i - fracStart);
      m_integer = false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      m_integer = false;
      ++i;
      bool negative = false;
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
      while (i < text.size() && isDigit(text[i])) {
        if (m_exponent < 100000) m_exponent = m_exponent * 10 + (text[i] - '0');
        ++i;
      }
      if (negative) m_exponent = -m_exponent;
    }
    m_wellFormed = i == text.size() && !m_intDigits.empty();
  }

  Verdict verdict() const {
    if (!m_wellFormed) return Verdict::Keep;  // NaN, Infinity: no conversion involved
    if (m_integer) {
      // Integers in the 64-bit ranges are read exactly, without conversion.
      if (m_negative) {
        std::int64_t value = 0;
        if (std::from_chars(m_text.data(), m_text.data() + m_text.size(), value).ec == std::errc()) {
          return Verdict::Keep;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(m_text.data(), m_text.data() + m_text.size(), value).ec == std::errc()) {
          return Verdict::Keep;
        }
      }
    }
    const long power = m_exponent - static_cast<long>(m_fracDigits.size());
    const std::size_t significant = significantDigits();
    if (power >= -22 && power <= 22 && significant <= 15) return Verdict::Keep;  // the exact fast path
    if (significant > 0 && order() > 300) {
      double value = 0;
      const auto parsed = std::from_chars(m_text.data(), m_text.data() + m_text.size(), value);
      if (parsed.ec == std::errc::result_out_of_range) return Verdict::TooBig;
    }
    return Verdict::Rewrite;
  }

  // The text that reads as the same double, or 0.0 for a value below 1e-300.
  std::string rewritten() const {
    const char* sign = m_negative ? "-" : "";
    if (significantDigits() == 0 || order() <= -300) return std::string(sign) + "0.0";
    double value = 0;
    const auto parsed = std::from_chars(m_text.data(), m_text.data() + m_text.size(), value);
    if (parsed.ec != std::errc()) return std::string(sign) + "0.0";
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value);
    std::string text(buffer, written.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";  // stays a double
    return text;
  }

private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Digits from the first non-zero one to the end of the mantissa.
  std::size_t significantDigits() const {
    const std::size_t total = m_intDigits.size() + m_fracDigits.size();
    std::size_t leading = 0;
    for (const char c : m_intDigits) {
      if (c != '0') return total - leading;
      ++leading;
    }
    for (const char c : m_fracDigits) {
      if (c != '0') return total - leading;
      ++leading;
    }
    return 0;
  }

  // Decimal order of magnitude: the value lies in [10^(order-1), 10^order).
  long order() const {
    const auto firstNonZero = m_intDigits.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos) {
      return static_cast<long>(m_intDigits.size() - firstNonZero) + m_exponent;
    }
    const auto fracNonZero = m_fracDigits.find_first_not_of('0');
    return -static_cast<long>(fracNonZero) + m_exponent;
  }

  std::string_view m_text;
  std::string_view m_intDigits;
  std::string_view m_fracDigits;
  long m_exponent = 0;
  bool m_negative = false;
  bool m_integer = true;
  bool m_wellFormed = false;
};

// Counts nesting while the iterative parser checks the grammar, stopping it
// once the document goes deeper than allowed. Numbers arrive as their text,
// so the check converts none of them; it notes those to be rewritten.
class Checker : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Checker> {
public:
  struct Rewrite {
    std::size_t offset;
    std::size_t length;
    std::string text;
  };

  Checker(std::string_view text, std::size_t maxDepth, const rapidjson::MemoryStream& stream)
      : m_text(text), m_maxDepth(maxDepth), m_stream(stream) {}

  bool StartObject() { return enter(); }
  bool EndObject(rapidjson::SizeType) { return leave(); }
  bool StartArray() { return enter(); }
  bool EndArray(rapidjson::SizeType) { return leave(); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) {
    // The number ends where the stream stands; it starts after the last
    // character that cannot belong to a number.
    const std::size_t end = m_stream.Tell();
    std::size_t start = end;
    while (start > 0 && isNumberChar(m_text[start - 1])) --start;
    const NumberText number(m_text.substr(start, end - start));
    switch (number.verdict()) {
      case NumberText::Verdict::Keep:
        return true;
      case NumberText::Verdict::Rewrite:
        m_rewrites.push_back({start, end - start, number.rewritten()});
        return true;
      case NumberText::Verdict::TooBig:
        m_tooBig = true;
        m_tooBigOffset = start;
        return false;
    }
    return true;
  }

  bool tooDeep() const { return m_tooDeep; }
  bool tooBig() const { return m_tooBig; }
  std::size_t tooBigOffset() const { return m_tooBigOffset; }
  const std::vector<Rewrite>& rewrites() const { return m_rewrites; }

private:
  static bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  }

  bool enter() {
    if (++m_depth > m_maxDepth) {
      m_tooDeep = true;
      return false;
    }
    return true;
  }
  bool leave() {
    --m_depth;
    return true;
  }

  std::string_view m_text;
  std::size_t m_maxDepth;
  const rapidjson::MemoryStream& m_stream;
  std::size_t m_depth = 0;
  bool m_tooDeep = false;
  bool m_tooBig = false;
  std::size_t m_tooBigOffset = 0;
  std::vector<Rewrite> m_rewrites;
};

// Checks `text`; on success returns it in `out`, numbers rewritten as needed.
std::optional<std::string> check(std::string_view text, std::size_t maxDepth, std::string* out) {
  // Same grammar as the archive's own parse (cereal's default flags), but
  // iterative, so the check itself cannot run out of stack.
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::Reader reader;
  Checker checker(text, maxDepth, stream);
  constexpr unsigned kFlags =
      rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, checker);
  if (!result) {
    if (checker.tooDeep()) {
      return fmt::format("JSON nested deeper than {} levels (offset {})", maxDepth, result.Offset());
    }
    if (checker.tooBig()) {
      return fmt::format("{} (offset {})", rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig),
                         checker.tooBigOffset());
    }
    return fmt::format("{} (offset {})", rapidjson::GetParseError_En(result.Code()), result.Offset());
  }
  if (out != nullptr) {
    out->clear();
    std::size_t done = 0;
    for (const auto& rewrite : checker.rewrites()) {
      out->append(text.substr(done, rewrite.offset - done));
      out->append(rewrite.text);
      done = rewrite.offset + rewrite.length;
    }
    out->append(text.substr(done));
  }
  return std::nullopt;
}

std::string checkedText(std::string_view text, std::size_t maxDepth) {
  std::string checked;
  if (auto error = check(text, maxDepth, &checked)) throw cereal::Exception(*error);
  return checked;
}

}  // namespace

std::string compactJsonText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      out.push_back(c);
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
      out.push_back(c);
    } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> checkJsonText(std::string_view text, std::size_t maxDepth) {
  return check(text, maxDepth, nullptr);
}

JsonTextReader::JsonTextReader(std::string_view text, std::size_t maxDepth)
    : m_stream(checkedText(text, maxDepth)), m_archive(m_stream) {}

}  // namespace vadiz::meta
