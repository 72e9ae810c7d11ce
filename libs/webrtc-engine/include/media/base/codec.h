#pragma once

// One RTP payload format of an m-section as the session description states
// it: payload type, encoding name, clock rate, channels, fmtp parameters and
// RTCP feedback. What the a=rtpmap, a=fmtp and a=rtcp-fb lines of one payload
// type say, editable before the description is applied or sent. Plain
// values; any thread.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace cricket {

// fmtp parameters by name. A parameter written without "=" (RED's
// "111/111") sits under the empty name.
using CodecParameterMap = std::map<std::string, std::string>;

// One a=rtcp-fb value: "nack" with no parameter, "nack" with "pli", "ccm"
// with "fir", "transport-cc", ...
class FeedbackParam {
public:
  FeedbackParam() = default;
  FeedbackParam(const std::string& id, const std::string& param) : m_id(id), m_param(param) {}
  explicit FeedbackParam(const std::string& id) : m_id(id) {}

  const std::string& id() const { return m_id; }
  const std::string& param() const { return m_param; }

  friend bool operator==(const FeedbackParam&, const FeedbackParam&) = default;

private:
  std::string m_id;
  std::string m_param;
};

// The RTCP feedback of one codec, in the order the description lists it,
// without duplicates.
class FeedbackParams {
public:
  bool Has(const FeedbackParam& param) const;
  // Does nothing when the parameter is already there.
  void Add(const FeedbackParam& param);
  // Whether it was there.
  bool Remove(const FeedbackParam& param);
  const std::vector<FeedbackParam>& params() const { return m_params; }

  friend bool operator==(const FeedbackParams&, const FeedbackParams&) = default;

private:
  std::vector<FeedbackParam> m_params;
};

// One payload format of an m-section; a plain value, held in the codec list
// of its MediaContentDescription or in the caller's copy of that list.
struct Codec {
  enum class Type {
    kAudio,
    kVideo,
  };

  Type type = Type::kAudio;
  int id = 0;        // RTP payload type
  std::string name;  // as written: "opus", "VP8", "red", "rtx"
  int clockrate = 0;
  size_t channels = 1;  // audio only
  CodecParameterMap params;
  FeedbackParams feedback_params;

  Codec() = default;
  Codec(Type type, int id, const std::string& name, int clockrate, size_t channels = 1);

  bool GetParam(const std::string& name, std::string* out) const;
  // False also when the value is not a whole number.
  bool GetParam(const std::string& name, int* out) const;
  void SetParam(const std::string& name, const std::string& value);
  void SetParam(const std::string& name, int value);
  // Whether it was there.
  bool RemoveParam(const std::string& name);

  void AddFeedbackParam(const FeedbackParam& param) { feedback_params.Add(param); }
  bool HasFeedbackParam(const FeedbackParam& param) const { return feedback_params.Has(param); }

  // Case-insensitive name comparison, as SDP encoding names are.
  bool IsNamed(const std::string& other) const;
  // The payload type this retransmission or redundancy format repeats
  // ("apt" of rtx), or -1.
  int AssociatedPayloadType() const;

  friend bool operator==(const Codec&, const Codec&) = default;
};

using AudioCodec = Codec;
using VideoCodec = Codec;
using Codecs = std::vector<Codec>;

Codec CreateAudioCodec(int id, const std::string& name, int clockrate, size_t channels);
Codec CreateVideoCodec(int id, const std::string& name);

}  // namespace cricket
