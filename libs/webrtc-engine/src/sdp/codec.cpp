#include "media/base/codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace cricket {

bool FeedbackParams::Has(const FeedbackParam& param) const {
  return std::find(m_params.begin(), m_params.end(), param) != m_params.end();
}

void FeedbackParams::Add(const FeedbackParam& param) {
  if (param.id().empty() || Has(param)) return;
  m_params.push_back(param);
}

bool FeedbackParams::Remove(const FeedbackParam& param) {
  const auto found = std::find(m_params.begin(), m_params.end(), param);
  if (found == m_params.end()) return false;
  m_params.erase(found);
  return true;
}

Codec::Codec(Type type, int id, const std::string& name, int clockrate, size_t channels)
    : type(type), id(id), name(name), clockrate(clockrate), channels(channels) {}

bool Codec::GetParam(const std::string& key, std::string* out) const {
  const auto found = params.find(key);
  if (found == params.end()) return false;
  if (out != nullptr) *out = found->second;
  return true;
}

bool Codec::GetParam(const std::string& key, int* out) const {
  const auto found = params.find(key);
  if (found == params.end()) return false;
  const std::string& text = found->second;
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  if (out != nullptr) *out = value;
  return true;
}

void Codec::SetParam(const std::string& key, const std::string& value) {
  params[key] = value;
}

void Codec::SetParam(const std::string& key, int value) {
  params[key] = std::to_string(value);
}

bool Codec::RemoveParam(const std::string& key) {
  return params.erase(key) > 0;
}

bool Codec::IsNamed(const std::string& other) const {
  return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

int Codec::AssociatedPayloadType() const {
  int apt = -1;
  return GetParam("apt", &apt) ? apt : -1;
}

Codec CreateAudioCodec(int id, const std::string& name, int clockrate, size_t channels) {
  return Codec(Codec::Type::kAudio, id, name, clockrate, channels);
}

Codec CreateVideoCodec(int id, const std::string& name) {
  return Codec(Codec::Type::kVideo, id, name, 90000);
}

}  // namespace cricket
