#pragma once

// A session description as an editable model: its m-sections (contents) in
// order, each with its kind, direction and codecs. Made by parsing SDP text
// (SessionDescriptionInterface::description() hands it out) and written back
// to text with every line the model does not read kept as it was. Owned by
// its SessionDescriptionInterface; plain values used from one thread at a
// time.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/media_types.h"
#include "api/rtp_transceiver_direction.h"
#include "media/base/codec.h"

namespace webrtc_engine {
// The text a section or a session was parsed from (private to the engine).
struct SdpSectionText;
struct SdpSessionText;
}  // namespace webrtc_engine

namespace cricket {

class AudioContentDescription;
class VideoContentDescription;
class SctpDataContentDescription;

// What one m-section says, of any kind; owned by its ContentInfo.
class MediaContentDescription {
public:
  virtual ~MediaContentDescription();

  virtual MediaType type() const = 0;
  virtual std::unique_ptr<MediaContentDescription> Clone() const = 0;

  virtual AudioContentDescription* as_audio() { return nullptr; }
  virtual const AudioContentDescription* as_audio() const { return nullptr; }
  virtual VideoContentDescription* as_video() { return nullptr; }
  virtual const VideoContentDescription* as_video() const { return nullptr; }
  virtual SctpDataContentDescription* as_sctp() { return nullptr; }
  virtual const SctpDataContentDescription* as_sctp() const { return nullptr; }

  // The m= line's kind as written ("audio", "video", "application", ...).
  const std::string& media_name() const { return m_mediaName; }
  void set_media_name(const std::string& name) { m_mediaName = name; }
  // "UDP/TLS/RTP/SAVPF", "UDP/DTLS/SCTP", ...
  const std::string& protocol() const { return m_protocol; }
  void set_protocol(const std::string& protocol) { m_protocol = protocol; }

  webrtc::RtpTransceiverDirection direction() const { return m_direction; }
  void set_direction(webrtc::RtpTransceiverDirection direction) { m_direction = direction; }
  // As parsed; written only for sections made in code.
  bool rtcp_mux() const { return m_rtcpMux; }
  void set_rtcp_mux(bool mux) { m_rtcpMux = mux; }

  // The payload formats in the m= line's order; empty for non-RTP sections.
  const std::vector<Codec>& codecs() const { return m_codecs; }
  void set_codecs(const std::vector<Codec>& codecs) { m_codecs = codecs; }
  void AddCodec(const Codec& codec) { m_codecs.push_back(codec); }
  bool has_codecs() const { return !m_codecs.empty(); }

  // The section as parsed, so that writing keeps what the model does not
  // read; null for a section made in code.
  const std::shared_ptr<const webrtc_engine::SdpSectionText>& source_text() const { return m_source; }
  void set_source_text(std::shared_ptr<const webrtc_engine::SdpSectionText> source);

protected:
  MediaContentDescription() = default;
  MediaContentDescription(const MediaContentDescription&) = default;
  MediaContentDescription& operator=(const MediaContentDescription&) = default;

private:
  std::string m_mediaName;
  std::string m_protocol;
  webrtc::RtpTransceiverDirection m_direction = webrtc::RtpTransceiverDirection::kSendRecv;
  bool m_rtcpMux = false;
  std::vector<Codec> m_codecs;
  std::shared_ptr<const webrtc_engine::SdpSectionText> m_source;
};

// An m=audio section.
class AudioContentDescription final : public MediaContentDescription {
public:
  AudioContentDescription() { set_media_name("audio"); }
  MediaType type() const override { return MEDIA_TYPE_AUDIO; }
  std::unique_ptr<MediaContentDescription> Clone() const override;
  AudioContentDescription* as_audio() override { return this; }
  const AudioContentDescription* as_audio() const override { return this; }
};

// An m=video section.
class VideoContentDescription final : public MediaContentDescription {
public:
  VideoContentDescription() { set_media_name("video"); }
  MediaType type() const override { return MEDIA_TYPE_VIDEO; }
  std::unique_ptr<MediaContentDescription> Clone() const override;
  VideoContentDescription* as_video() override { return this; }
  const VideoContentDescription* as_video() const override { return this; }
};

// An m=application section carrying data channels over SCTP.
class SctpDataContentDescription final : public MediaContentDescription {
public:
  SctpDataContentDescription() { set_media_name("application"); }
  MediaType type() const override { return MEDIA_TYPE_DATA; }
  std::unique_ptr<MediaContentDescription> Clone() const override;
  SctpDataContentDescription* as_sctp() override { return this; }
  const SctpDataContentDescription* as_sctp() const override { return this; }
};

// Any other m-section (m=text, m=message, RTP over an unknown kind): kept as
// written.
class UnsupportedContentDescription final : public MediaContentDescription {
public:
  explicit UnsupportedContentDescription(const std::string& media_name) { set_media_name(media_name); }
  MediaType type() const override { return MEDIA_TYPE_UNSUPPORTED; }
  std::unique_ptr<MediaContentDescription> Clone() const override;
};

enum class MediaProtocolType {
  kRtp,
  kSctp,
  kOther,
};

// One m-section: its mid, whether it was turned down, and what it says
// (owned here). Held in its SessionDescription's contents; copies are deep.
class ContentInfo {
public:
  explicit ContentInfo(MediaProtocolType type) : type(type) {}
  ContentInfo(const ContentInfo& other);
  ContentInfo& operator=(const ContentInfo& other);
  ContentInfo(ContentInfo&&) = default;
  ContentInfo& operator=(ContentInfo&&) = default;
  ~ContentInfo() = default;

  const std::string& mid() const { return name; }
  void set_mid(const std::string& mid) { name = mid; }

  MediaContentDescription* media_description() { return m_description.get(); }
  const MediaContentDescription* media_description() const { return m_description.get(); }
  void set_media_description(std::unique_ptr<MediaContentDescription> description) {
    m_description = std::move(description);
  }

  // As parsed. Writing a parsed section keeps its m= port and a=mid as
  // written; these steer only sections made in code.
  std::string name;  // the mid; empty when the section has none
  MediaProtocolType type;
  bool rejected = false;  // port 0 without bundle-only
  bool bundle_only = false;

private:
  std::unique_ptr<MediaContentDescription> m_description;
};

using ContentInfos = std::vector<ContentInfo>;

// The whole description: session-level lines and the m-sections in order.
// Owned by its SessionDescriptionInterface (or by whoever cloned it).
class SessionDescription {
public:
  SessionDescription();
  ~SessionDescription();
  SessionDescription(const SessionDescription&) = delete;
  SessionDescription& operator=(const SessionDescription&) = delete;

  std::unique_ptr<SessionDescription> Clone() const;

  const ContentInfos& contents() const { return m_contents; }
  ContentInfos& contents() { return m_contents; }
  void AddContent(ContentInfo content) { m_contents.push_back(std::move(content)); }
  // Whether a section with that mid was there.
  bool RemoveContentByName(const std::string& mid);

  // Null when no section has that mid.
  const ContentInfo* GetContentByName(const std::string& mid) const;
  ContentInfo* GetContentByName(const std::string& mid);
  const MediaContentDescription* GetContentDescriptionByName(const std::string& mid) const;
  MediaContentDescription* GetContentDescriptionByName(const std::string& mid);
  // The first section of that kind, or null.
  const ContentInfo* FirstContentByType(MediaType type) const;

  // The lines before the first m-section as parsed; null for a description
  // made in code.
  const std::shared_ptr<const webrtc_engine::SdpSessionText>& source_text() const { return m_source; }
  void set_source_text(std::shared_ptr<const webrtc_engine::SdpSessionText> source);

private:
  ContentInfos m_contents;
  std::shared_ptr<const webrtc_engine::SdpSessionText> m_source;
};

}  // namespace cricket
