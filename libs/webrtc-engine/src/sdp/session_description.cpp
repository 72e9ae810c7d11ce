#include "pc/session_description.h"

#include <algorithm>

#include "sdp/sdp_text.h"

namespace cricket {

MediaContentDescription::~MediaContentDescription() = default;

void MediaContentDescription::set_source_text(std::shared_ptr<const webrtc_engine::SdpSectionText> source) {
  m_source = std::move(source);
}

std::unique_ptr<MediaContentDescription> AudioContentDescription::Clone() const {
  return std::make_unique<AudioContentDescription>(*this);
}

std::unique_ptr<MediaContentDescription> VideoContentDescription::Clone() const {
  return std::make_unique<VideoContentDescription>(*this);
}

std::unique_ptr<MediaContentDescription> SctpDataContentDescription::Clone() const {
  return std::make_unique<SctpDataContentDescription>(*this);
}

std::unique_ptr<MediaContentDescription> UnsupportedContentDescription::Clone() const {
  return std::make_unique<UnsupportedContentDescription>(*this);
}

ContentInfo::ContentInfo(const ContentInfo& other)
    : name(other.name),
      type(other.type),
      rejected(other.rejected),
      bundle_only(other.bundle_only),
      m_description(other.m_description ? other.m_description->Clone() : nullptr) {}

ContentInfo& ContentInfo::operator=(const ContentInfo& other) {
  if (this == &other) return *this;
  ContentInfo copy(other);
  *this = std::move(copy);
  return *this;
}

SessionDescription::SessionDescription() = default;
SessionDescription::~SessionDescription() = default;

std::unique_ptr<SessionDescription> SessionDescription::Clone() const {
  auto copy = std::make_unique<SessionDescription>();
  copy->m_contents = m_contents;
  copy->m_source = m_source;
  return copy;
}

bool SessionDescription::RemoveContentByName(const std::string& mid) {
  const auto found = std::find_if(m_contents.begin(), m_contents.end(),
                                  [&](const ContentInfo& content) { return content.name == mid; });
  if (found == m_contents.end()) return false;
  m_contents.erase(found);
  return true;
}

const ContentInfo* SessionDescription::GetContentByName(const std::string& mid) const {
  for (const ContentInfo& content : m_contents) {
    if (content.name == mid) return &content;
  }
  return nullptr;
}

ContentInfo* SessionDescription::GetContentByName(const std::string& mid) {
  return const_cast<ContentInfo*>(std::as_const(*this).GetContentByName(mid));
}

const MediaContentDescription* SessionDescription::GetContentDescriptionByName(const std::string& mid) const {
  const ContentInfo* content = GetContentByName(mid);
  return content != nullptr ? content->media_description() : nullptr;
}

MediaContentDescription* SessionDescription::GetContentDescriptionByName(const std::string& mid) {
  ContentInfo* content = GetContentByName(mid);
  return content != nullptr ? content->media_description() : nullptr;
}

const ContentInfo* SessionDescription::FirstContentByType(MediaType type) const {
  for (const ContentInfo& content : m_contents) {
    if (content.media_description() != nullptr && content.media_description()->type() == type) return &content;
  }
  return nullptr;
}

void SessionDescription::set_source_text(std::shared_ptr<const webrtc_engine::SdpSessionText> source) {
  m_source = std::move(source);
}

}  // namespace cricket
