#include "vadiz/meta/json_body.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include "vadiz/meta/archive_cursor.h"

namespace vadiz::meta {
namespace {

// The text of one JSON number, as the parser hands it over, and the value we
// give it. Integers that fit 64 bits are kept exactly; everything else is
// converted with std::from_chars (correctly rounded), so RapidJSON's own
// conversion, unsafe off its fast path, never runs.
class NumberText {
public:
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

  // Hands the value to the document; false for a number beyond the double range.
  bool emit(rapidjson::Document& document) const {
    if (!m_wellFormed) return document.Double(nanOrInfinity());
    if (m_integer) {
      const char* const first = m_text.data();
      const char* const last = first + m_text.size();
      if (m_negative) {
        std::int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) return document.Int64(value);
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) return document.Uint64(value);
      }
    }
    // Nothing we exchange lives below 1e-300; subnormals are not worth a path of their own.
    const double zero = m_negative ? -0.0 : 0.0;
    if (significantDigits() == 0 || order() <= -300) return document.Double(zero);
    double value = 0;
    const auto parsed = std::from_chars(m_text.data(), m_text.data() + m_text.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) return false;  // order() > -300: an overflow
    if (parsed.ec != std::errc()) return document.Double(zero);
    return document.Double(value);
  }

private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // NaN, Infinity or -Infinity: the only texts the parser passes that are not decimal.
  double nanOrInfinity() const {
    if (m_text.find('N') != std::string_view::npos) return std::numeric_limits<double>::quiet_NaN();
    return m_negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }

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

// Builds the document from the parser's events, counting nesting and
// converting numbers on the way.
class Builder {
public:
  Builder(rapidjson::Document& document, std::size_t maxDepth) : m_document(document), m_maxDepth(maxDepth) {}

  bool Null() { return m_document.Null(); }
  bool Bool(bool value) { return m_document.Bool(value); }
  // Numbers arrive as text (RawNumber); these only complete the handler.
  bool Int(int value) { return m_document.Int(value); }
  bool Uint(unsigned value) { return m_document.Uint(value); }
  bool Int64(std::int64_t value) { return m_document.Int64(value); }
  bool Uint64(std::uint64_t value) { return m_document.Uint64(value); }
  bool Double(double value) { return m_document.Double(value); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    if (NumberText(std::string_view(text, length)).emit(m_document)) return true;
    m_tooBig = true;
    return false;
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return m_document.String(text, length, copy);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_document.Key(text, length, copy); }
  bool StartObject() { return enter() && m_document.StartObject(); }
  bool EndObject(rapidjson::SizeType members) {
    --m_depth;
    return m_document.EndObject(members);
  }
  bool StartArray() { return enter() && m_document.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --m_depth;
    return m_document.EndArray(elements);
  }

  bool tooDeep() const { return m_tooDeep; }
  bool tooBig() const { return m_tooBig; }

private:
  bool enter() {
    if (++m_depth > m_maxDepth) {
      m_tooDeep = true;
      return false;
    }
    return true;
  }

  rapidjson::Document& m_document;
  std::size_t m_maxDepth;
  std::size_t m_depth = 0;
  bool m_tooDeep = false;
  bool m_tooBig = false;
};

// Parses `text` into `document`; the reason on failure.
std::optional<std::string> parse(std::string_view text, std::size_t maxDepth, rapidjson::Document& document) {
  // Cereal's grammar (NaN and infinities allowed), iterative so that the
  // parse cannot run out of stack, numbers as text for NumberText.
  constexpr unsigned kFlags =
      rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::Reader reader;
  rapidjson::ParseResult result;
  bool tooDeep = false;
  bool tooBig = false;
  auto generator = [&](rapidjson::Document& handler) {
    Builder builder(handler, maxDepth);
    result = reader.Parse<kFlags>(stream, builder);
    tooDeep = builder.tooDeep();
    tooBig = builder.tooBig();
    return !result.IsError();
  };
  document.Populate(generator);
  if (!result.IsError()) return std::nullopt;
  if (tooDeep) return fmt::format("JSON nested deeper than {} levels (offset {})", maxDepth, result.Offset());
  // A stopped number reports the offset of its first character.
  const rapidjson::ParseErrorCode code = tooBig ? rapidjson::kParseErrorNumberTooBig : result.Code();
  return fmt::format("{} (offset {})", rapidjson::GetParseError_En(code), result.Offset());
}

}  // namespace

JsonBody::JsonBody(std::string_view text, std::size_t maxDepth) {
  if (auto reason = parse(text, maxDepth, m_document)) throw cereal::Exception(*reason);
}

std::optional<std::string> JsonBody::check(std::string_view text, std::size_t maxDepth) {
  rapidjson::Document document;
  return parse(text, maxDepth, document);
}

JsonTextReader::JsonTextReader(std::string_view text, std::size_t maxDepth)
    : JsonTextReader(JsonBody(text, maxDepth)) {}

JsonTextReader::JsonTextReader(JsonBody body) : m_placeholder("{}"), m_archive(m_placeholder) {
  adoptDocument(m_archive, body.document());
}

}  // namespace vadiz::meta
