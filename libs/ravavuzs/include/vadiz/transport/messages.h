#pragma once

// The media server's status messages on the producer data channel, one record
// per type id, and their registration with the reader registry.
//
// On the wire a message is a run of MessagePack values: the type id, then the
// record's fields by position in the order forEachField lists them. Nested
// records may come as an array (by position) or as a map (by field name).
// The participant and movie numbers are compact ids, which IDMappings maps
// from the composite entity id texts.
//
// Records are plain values built by their reader on the transport message
// dispatcher's queue and only read afterwards.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vadiz/transport/message.h"
#include "vadiz/transport/message_deserializer.h"
#include "vadiz/transport/message_deserializer_dispatcher.h"

namespace vadiz::transport {

// Type id 1: composite entity id text to compact id.
struct IDMappings final : DeserializableMessage<IDMappings> {
  static constexpr std::int32_t kTypeId = 1;
  static constexpr std::string_view kName = "IDMappings";

  std::map<std::string, std::int32_t> composite2compactIDs;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("composite2compactIDs", self.composite2compactIDs);
  }
  bool operator==(const IDMappings&) const = default;
};

// Type id 2: who is speaking now. Absent (nil) and empty differ.
struct AudioActivity final : DeserializableMessage<AudioActivity> {
  static constexpr std::int32_t kTypeId = 2;
  static constexpr std::string_view kName = "AudioActivity";

  std::optional<std::vector<std::int32_t>> activeParticipants;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("activeParticipants", self.activeParticipants);
  }
  bool operator==(const AudioActivity&) const = default;
};

// Type id 3: the current speaker.
struct SpeakerChanged final : DeserializableMessage<SpeakerChanged> {
  static constexpr std::int32_t kTypeId = 3;
  static constexpr std::string_view kName = "SpeakerChanged";

  std::int32_t speaker = 0;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("speaker", self.speaker);
  }
  bool operator==(const SpeakerChanged&) const = default;
};

// Type id 4: participants whose media has stalled.
struct StalledActivity final : DeserializableMessage<StalledActivity> {
  static constexpr std::int32_t kTypeId = 4;
  static constexpr std::string_view kName = "StalledActivity";

  std::optional<std::vector<std::int32_t>> stalledParticipants;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("stalledParticipants", self.stalledParticipants);
  }
  bool operator==(const StalledActivity&) const = default;
};

// Nested records are plain aggregates; like the messages they list their
// fields for the readers in forEachField.

// What the media server asks of our outgoing video.
struct VideoQualityPayload {
  std::int32_t maxBitrate = 0;
  std::int32_t maxDimension = 0;
  std::optional<std::int32_t> mediaSource;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("maxBitrate", self.maxBitrate);
    visit("maxDimension", self.maxDimension);
    visit("mediaSource", self.mediaSource);
  }
  bool operator==(const VideoQualityPayload&) const = default;
};

// Type id 5.
struct VideoQualityUpdate final : DeserializableMessage<VideoQualityUpdate> {
  static constexpr std::int32_t kTypeId = 5;
  static constexpr std::string_view kName = "VideoQualityUpdate";

  VideoQualityPayload payload;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("payload", self.payload);
  }
  bool operator==(const VideoQualityUpdate&) const = default;
};

// Type id 6: network score per compact id.
struct NetworkStatus final : DeserializableMessage<NetworkStatus> {
  static constexpr std::int32_t kTypeId = 6;
  static constexpr std::string_view kName = "NetworkStatus";

  std::map<std::int32_t, std::int32_t> compactId2score;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("compactId2score", self.compactId2score);
  }
  bool operator==(const NetworkStatus&) const = default;
};

// Both fields may be nil, but both must be present.
struct ParticipantSourceInfo {
  std::optional<std::int32_t> compactID;
  std::optional<std::int32_t> rtpTimestamp;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("compactID", self.compactID);
    visit("rtpTimestamp", self.rtpTimestamp);
  }
  bool operator==(const ParticipantSourceInfo&) const = default;
};

// Type id 7: read and logged; nobody acts on it.
struct ParticipantSourcesUpdate final : DeserializableMessage<ParticipantSourcesUpdate> {
  static constexpr std::int32_t kTypeId = 7;
  static constexpr std::string_view kName = "ParticipantSourcesUpdate";

  std::map<std::int32_t, ParticipantSourceInfo> sources;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("sources", self.sources);
  }
  bool operator==(const ParticipantSourcesUpdate&) const = default;
};

// Playback state of one shared movie. The optionals may be nil, but every
// field must be present.
struct MovieUpdate {
  std::int32_t compactId = 0;
  std::optional<double> gain;
  std::optional<bool> pause;
  std::optional<std::int32_t> offset;
  std::optional<bool> mute;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("compactId", self.compactId);
    visit("gain", self.gain);
    visit("pause", self.pause);
    visit("offset", self.offset);
    visit("mute", self.mute);
  }
  bool operator==(const MovieUpdate&) const = default;
};

// Type id 8.
struct MovieUpdateNotification final : DeserializableMessage<MovieUpdateNotification> {
  static constexpr std::int32_t kTypeId = 8;
  static constexpr std::string_view kName = "MovieUpdateNotification";

  std::vector<MovieUpdate> movies;

  template <class Self, class Visit>
  static void forEachField(Self& self, Visit&& visit) {
    visit("movies", self.movies);
  }
  bool operator==(const MovieUpdateNotification&) const = default;
};

extern template class MessageDeserializer<IDMappings>;
extern template class MessageDeserializer<AudioActivity>;
extern template class MessageDeserializer<SpeakerChanged>;
extern template class MessageDeserializer<StalledActivity>;
extern template class MessageDeserializer<VideoQualityUpdate>;
extern template class MessageDeserializer<NetworkStatus>;
extern template class MessageDeserializer<ParticipantSourcesUpdate>;
extern template class MessageDeserializer<MovieUpdateNotification>;

// Registers the eight readers in type-id order; the first registration of an
// id wins, so running it from every translation unit is harmless.
inline bool registerTransportMessages() {
  registerMessageDeserializer<IDMappings>(IDMappings::kTypeId);
  registerMessageDeserializer<AudioActivity>(AudioActivity::kTypeId);
  registerMessageDeserializer<SpeakerChanged>(SpeakerChanged::kTypeId);
  registerMessageDeserializer<StalledActivity>(StalledActivity::kTypeId);
  registerMessageDeserializer<VideoQualityUpdate>(VideoQualityUpdate::kTypeId);
  registerMessageDeserializer<NetworkStatus>(NetworkStatus::kTypeId);
  registerMessageDeserializer<ParticipantSourcesUpdate>(ParticipantSourcesUpdate::kTypeId);
  registerMessageDeserializer<MovieUpdateNotification>(MovieUpdateNotification::kTypeId);
  return true;
}

// Each including translation unit fills the registry before main(), whatever
// the order the linker puts the libraries in.
[[maybe_unused]] static const bool kTransportMessagesRegistered = registerTransportMessages();

}  // namespace vadiz::transport
