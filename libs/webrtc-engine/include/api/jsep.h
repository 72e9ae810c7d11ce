#pragma once

// The session descriptions and ICE candidates that peers exchange (JSEP),
// and the observers of the asynchronous offer/answer steps. Descriptions and
// candidates are plain values owned through std::unique_ptr, usable on any
// thread; the observers are reference counted and called on the peer
// connection's signaling thread.

#include <cstddef>
#include <memory>
#include <string>

#include "absl/types/optional.h"
#include "api/ref_count.h"
#include "api/rtc_error.h"
#include "p2p/base/candidate.h"

namespace cricket {
class SessionDescription;
}  // namespace cricket

namespace webrtc {

enum class SdpType {
  kOffer,
  kPrAnswer,
  kAnswer,
  kRollback,
};

// "offer", "pranswer", "answer", "rollback".
const char* SdpTypeToString(SdpType type);
absl::optional<SdpType> SdpTypeFromString(const std::string& type_str);

// Where parsing failed: the offending line as written and what is wrong
// with it.
struct SdpParseError {
  std::string line;
  std::string description;
};

// One ICE candidate with the media section it belongs to.
class IceCandidateInterface {
public:
  virtual ~IceCandidateInterface() = default;

  // The media section's mid; empty when only the index is known.
  virtual std::string sdp_mid() const = 0;
  // The media section's index in the description; -1 when only the mid is
  // known.
  virtual int sdp_mline_index() const = 0;
  virtual const cricket::Candidate& candidate() const = 0;
  virtual std::string server_url() const { return candidate().url(); }
  // The candidate attribute without "a=": "candidate:<foundation> ...".
  virtual bool ToString(std::string* out) const = 0;
};

// Parses "candidate:..." (with or without a leading "a="). Null and `error`
// filled when the text is not a candidate attribute.
IceCandidateInterface* CreateIceCandidate(const std::string& sdp_mid, int sdp_mline_index, const std::string& sdp,
                                          SdpParseError* error);
std::unique_ptr<IceCandidateInterface> CreateIceCandidate(const std::string& sdp_mid, int sdp_mline_index,
                                                          const cricket::Candidate& candidate);

// A whole offer or answer.
class SessionDescriptionInterface {
public:
  static constexpr char kOffer[] = "offer";
  static constexpr char kPrAnswer[] = "pranswer";
  static constexpr char kAnswer[] = "answer";
  static constexpr char kRollback[] = "rollback";

  virtual ~SessionDescriptionInterface() = default;

  virtual std::unique_ptr<SessionDescriptionInterface> Clone() const = 0;

  virtual SdpType GetType() const = 0;
  // The type as text, one of the constants above.
  virtual std::string type() const = 0;

  // The o= line's session id and version.
  virtual std::string session_id() const = 0;
  virtual std::string session_version() const = 0;

  virtual size_t number_of_mediasections() const = 0;

  // The parsed description, editable in place before the description is
  // applied or sent: ToString and the peer connection then use the edited
  // form. Owned by this object; null for a rollback.
  virtual cricket::SessionDescription* description() = 0;
  virtual const cricket::SessionDescription* description() const = 0;

  // The SDP text, CRLF line ends.
  virtual bool ToString(std::string* out) const = 0;
};

// Parses SDP text. Null and `error` (when given) filled when the text is not
// a usable description; a rollback needs no text.
std::unique_ptr<SessionDescriptionInterface> CreateSessionDescription(SdpType type, const std::string& sdp,
                                                                      SdpParseError* error);
std::unique_ptr<SessionDescriptionInterface> CreateSessionDescription(SdpType type, const std::string& sdp);
// The older form with the type as text; null for an unknown type.
SessionDescriptionInterface* CreateSessionDescription(const std::string& type, const std::string& sdp,
                                                      SdpParseError* error);

// Hears the outcome of CreateOffer or CreateAnswer.
class CreateSessionDescriptionObserver : public rtc::RefCountInterface {
public:
  // Takes ownership of `desc`.
  virtual void OnSuccess(SessionDescriptionInterface* desc) = 0;
  virtual void OnFailure(RTCError error) = 0;

protected:
  ~CreateSessionDescriptionObserver() override = default;
};

// Hears the outcome of the raw-pointer SetLocalDescription and
// SetRemoteDescription.
class SetSessionDescriptionObserver : public rtc::RefCountInterface {
public:
  virtual void OnSuccess() = 0;
  virtual void OnFailure(RTCError error) = 0;

protected:
  ~SetSessionDescriptionObserver() override = default;
};

}  // namespace webrtc
