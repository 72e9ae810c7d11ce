#pragma once

// The call's media transport as the SDK state sees it: local media switches,
// forgetting a participant, and the decoded sizes of remote video streams.
// Every operation hands its work to the transport's own thread and returns at
// once, so callers may hold locks. The transport calls the size callbacks on
// its own threads; there is no way to remove one.

#include <functional>

#include "vadiz/math/geometry/size.h"
#include "vadiz/participant_key.h"
#include "vadiz/stream_key.h"

namespace vadiz::transport {

class WebRTCClient {
public:
    using VideoStreamSizeChanged = std::function<void(const VideoStreamKeyInternal&, const math::geometry::Size&)>;

    virtual ~WebRTCClient() = default;

    virtual void setMicrophoneEnabled(bool enabled) = 0;
    virtual void setCameraEnabled(bool enabled) = 0;
    // False when the fast screencast is switched off for this SDK.
    virtual bool setFastScreencastEnabled(bool enabled) = 0;
    virtual void setScreencastEnabled(bool enabled) = 0;
    virtual void eraseParticipant(const ParticipantKeyInternal& key) = 0;
    virtual void subscribeVideoStreamSizeChanged(VideoStreamSizeChanged callback) = 0;
};

}  // namespace vadiz::transport
