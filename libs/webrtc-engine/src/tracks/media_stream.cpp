#include "pc/media_stream.h"

#include <algorithm>
#include <utility>

#include "api/make_ref_counted.h"

namespace webrtc {

namespace {

template <class Vector>
auto findById(Vector& tracks, const std::string& id) {
  return std::find_if(tracks.begin(), tracks.end(), [&id](const auto& track) { return track->id() == id; });
}

}  // namespace

rtc::scoped_refptr<MediaStream> MediaStream::Create(const std::string& id) {
  return rtc::make_ref_counted<MediaStream>(id);
}

MediaStream::MediaStream(const std::string& id) : m_id(id) {}
MediaStream::~MediaStream() = default;

AudioTrackVector MediaStream::GetAudioTracks() {
  std::lock_guard lock(m_mutex);
  return m_audioTracks;
}

VideoTrackVector MediaStream::GetVideoTracks() {
  std::lock_guard lock(m_mutex);
  return m_videoTracks;
}

rtc::scoped_refptr<AudioTrackInterface> MediaStream::FindAudioTrack(const std::string& track_id) {
  std::lock_guard lock(m_mutex);
  auto it = findById(m_audioTracks, track_id);
  return it == m_audioTracks.end() ? nullptr : *it;
}

rtc::scoped_refptr<VideoTrackInterface> MediaStream::FindVideoTrack(const std::string& track_id) {
  std::lock_guard lock(m_mutex);
  auto it = findById(m_videoTracks, track_id);
  return it == m_videoTracks.end() ? nullptr : *it;
}

bool MediaStream::AddTrack(rtc::scoped_refptr<AudioTrackInterface> track) {
  if (track == nullptr) return false;
  {
    std::lock_guard lock(m_mutex);
    if (findById(m_audioTracks, track->id()) != m_audioTracks.end()) return false;
    m_audioTracks.push_back(std::move(track));
  }
  FireOnChanged();
  return true;
}

bool MediaStream::AddTrack(rtc::scoped_refptr<VideoTrackInterface> track) {
  if (track == nullptr) return false;
  {
    std::lock_guard lock(m_mutex);
    if (findById(m_videoTracks, track->id()) != m_videoTracks.end()) return false;
    m_videoTracks.push_back(std::move(track));
  }
  FireOnChanged();
  return true;
}

bool MediaStream::RemoveTrack(rtc::scoped_refptr<AudioTrackInterface> track) {
  {
    std::lock_guard lock(m_mutex);
    if (std::erase(m_audioTracks, track) == 0) return false;
  }
  FireOnChanged();
  return true;
}

bool MediaStream::RemoveTrack(rtc::scoped_refptr<VideoTrackInterface> track) {
  {
    std::lock_guard lock(m_mutex);
    if (std::erase(m_videoTracks, track) == 0) return false;
  }
  FireOnChanged();
  return true;
}

}  // namespace webrtc
