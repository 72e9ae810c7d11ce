#pragma once

// A set of tracks under one stream id (the SDP msid): the peer connection
// makes one per remote stream id and hands it with each new track. Reference
// counted; thread-safe; adding or removing a track tells the observers.

#include <mutex>
#include <string>
#include <type_traits>

#include "api/media_stream_interface.h"
#include "api/notifier.h"
#include "api/scoped_refptr.h"

namespace webrtc {

namespace media_stream_detail {
// A track class below the two interfaces (AudioTrack, VideoTrack, ...).
template <class Track>
inline constexpr bool kDerivesFromTrackInterface =
    std::is_base_of_v<AudioTrackInterface, Track> || std::is_base_of_v<VideoTrackInterface, Track>;
template <class Track>
inline constexpr bool kIsTrackInterface =
    std::is_same_v<Track, AudioTrackInterface> || std::is_same_v<Track, VideoTrackInterface>;
template <class Track>
concept TrackClass = kDerivesFromTrackInterface<Track> && !kIsTrackInterface<Track>;
}  // namespace media_stream_detail

class MediaStream : public Notifier<MediaStreamInterface> {
public:
  static rtc::scoped_refptr<MediaStream> Create(const std::string& id);

  std::string id() const override { return m_id; }
  AudioTrackVector GetAudioTracks() override;
  VideoTrackVector GetVideoTracks() override;
  // Null when the stream has no such track.
  rtc::scoped_refptr<AudioTrackInterface> FindAudioTrack(const std::string& track_id);
  rtc::scoped_refptr<VideoTrackInterface> FindVideoTrack(const std::string& track_id);

  // False for a null track or one whose id the stream already has.
  bool AddTrack(rtc::scoped_refptr<AudioTrackInterface> track);
  bool AddTrack(rtc::scoped_refptr<VideoTrackInterface> track);
  // False when the track is not in the stream.
  bool RemoveTrack(rtc::scoped_refptr<AudioTrackInterface> track);
  bool RemoveTrack(rtc::scoped_refptr<VideoTrackInterface> track);

  // A reference to a concrete track class would match both overloads above
  // (scoped_refptr converts from any pointer); these pick the right one.
  template <media_stream_detail::TrackClass Track>
  bool AddTrack(const rtc::scoped_refptr<Track>& track) {
    return AddTrack(upcast(track));
  }
  template <media_stream_detail::TrackClass Track>
  bool RemoveTrack(const rtc::scoped_refptr<Track>& track) {
    return RemoveTrack(upcast(track));
  }

protected:
  explicit MediaStream(const std::string& id);
  ~MediaStream() override;

private:
  template <class Track>
  static auto upcast(const rtc::scoped_refptr<Track>& track) {
    if constexpr (std::is_base_of_v<AudioTrackInterface, Track>) {
      return rtc::scoped_refptr<AudioTrackInterface>(track.get());
    } else {
      return rtc::scoped_refptr<VideoTrackInterface>(track.get());
    }
  }

  const std::string m_id;
  mutable std::mutex m_mutex;
  AudioTrackVector m_audioTracks;
  VideoTrackVector m_videoTracks;
};

}  // namespace webrtc
