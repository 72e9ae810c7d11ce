#include "page_message.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace interop {
namespace {

// Parsing on every read keeps PageMessage a plain copyable value; messages are
// a few kilobytes at most.
bool parseObject(const std::string& text, rapidjson::Document& doc) {
  doc.Parse(text.c_str(), text.size());
  return !doc.HasParseError() && doc.IsObject();
}

// HasMember rather than FindMember: comparing RapidJSON's member iterators is
// ambiguous in C++20.
const rapidjson::Value* field(const rapidjson::Document& doc, const char* name) {
  return doc.HasMember(name) ? &doc[name] : nullptr;
}

}  // namespace

PageMessage PageMessage::Parse(std::string text) {
  PageMessage message;
  rapidjson::Document doc;
  if (!parseObject(text, doc)) {
    message.type = "invalid-json";
  } else if (const auto* type = field(doc, "type"); type && type->IsString()) {
    message.type.assign(type->GetString(), type->GetStringLength());
  }
  message.text = std::move(text);
  return message;
}

std::string PageMessage::Make(std::string_view type,
                              std::initializer_list<std::pair<const char*, Field>> fields) {
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  writer.StartObject();
  writer.Key("type");
  writer.String(type.data(), static_cast<rapidjson::SizeType>(type.size()));
  for (const auto& [name, value] : fields) {
    writer.Key(name);
    if (const auto* s = std::get_if<std::string>(&value)) {
      writer.String(s->data(), static_cast<rapidjson::SizeType>(s->size()));
    } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
      writer.Int64(*n);
    } else {
      writer.Bool(std::get<bool>(value));
    }
  }
  writer.EndObject();
  return std::string(out.GetString(), out.GetSize());
}

std::string PageMessage::str(const char* name) const {
  rapidjson::Document doc;
  if (!parseObject(text, doc)) return {};
  const auto* value = field(doc, name);
  if (!value || !value->IsString()) return {};
  return std::string(value->GetString(), value->GetStringLength());
}

double PageMessage::num(const char* name, double fallback) const {
  rapidjson::Document doc;
  if (!parseObject(text, doc)) return fallback;
  const auto* value = field(doc, name);
  if (!value || !value->IsNumber()) return fallback;
  return value->GetDouble();
}

bool PageMessage::has(const char* name) const {
  rapidjson::Document doc;
  return parseObject(text, doc) && doc.HasMember(name);
}

}  // namespace interop
