#pragma once

// Tells the media server which remote video streams we want, at which size,
// priority and fit, through "update-display-layout" commands. The call screen
// states everything it shows at once; we merge duplicate requests, cap the
// number of streams, remember the request accepted last and send only the
// differences from it. The last decoded size of every remote stream decides which of
// two requests for one stream asks for the larger picture.
//
// Owned by the SDK state, created and destroyed with it. Lives on the call
// core's internal task queue: every method runs there, so there is no lock.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vadiz/math/geometry/size.h"
#include "vadiz/participant_key.h"
#include "vadiz/signaling/commands_call.h"
#include "vadiz/stream_key.h"
#include "vadiz/video_layout.h"

namespace vadiz {

class DisplayLayout {
public:
    using Entry = std::pair<VideoStreamKeyInternal, VideoLayout>;
    using SendUpdateDisplayLayoutCommand = std::function<void(signaling::UpdateDisplayLayoutCommand)>;

    // `maxLayouts` caps the distinct streams taken from one request; commands
    // go out through `sendUpdateDisplayLayoutCommand`, which must not be empty.
    DisplayLayout(std::uint64_t maxLayouts, SendUpdateDisplayLayoutCommand sendUpdateDisplayLayoutCommand);

    DisplayLayout(const DisplayLayout&) = delete;
    DisplayLayout& operator=(const DisplayLayout&) = delete;

    // Our own camera and screen are never requested from the server.
    void setSelfParticipantKey(const ParticipantKeyInternal& key);

    // Replaces what the call screen shows; `layouts` in the screen's order.
    void update(std::vector<Entry> layouts);

    // The command channel to the media server is open: tells it everything
    // stored so far, then sends differences from now on.
    void onSendingLayoutsUpdateAllowed();

    // Withdraws and forgets every stream of the participant.
    void eraseParticipant(const ParticipantKeyInternal& key);

    // Remembers the stream's decoded size for later merges; sends nothing.
    void onVideoStreamSizeChanged(const VideoStreamKeyInternal& key, const math::geometry::Size& size);

    // Pixels the stream covers when scaled into the layout: 0 for an empty
    // stream size (reported); a fit outside the enumeration stops the process.
    static std::int64_t getScaleFactor(const math::geometry::Size& streamSize, const VideoLayout& layout);

private:
    using Layouts = std::unordered_map<VideoStreamKeyInternal, VideoLayout>;

    Layouts merge(const std::vector<Entry>& layouts) const;
    bool isSelfStream(const VideoStreamKeyInternal& key) const;
    // What to tell the server about `next`, measured against the request
    // accepted last: a tile resized in small steps is never resent.
    signaling::UpdateDisplayLayoutCommand makeDifference(const Layouts& next) const;
    void send(signaling::UpdateDisplayLayoutCommand command) const;

    ParticipantKeyInternal m_selfParticipantKey;
    // The request accepted last; once sending is allowed, the differences
    // from it are what the server has been told.
    Layouts m_layouts;
    std::unordered_map<VideoStreamKeyInternal, math::geometry::Size> m_streamSizes;
    SendUpdateDisplayLayoutCommand m_sendUpdateDisplayLayoutCommand;
    std::uint64_t m_maxLayouts = 0;
    bool m_sendingAllowed = false;
};

}  // namespace vadiz
