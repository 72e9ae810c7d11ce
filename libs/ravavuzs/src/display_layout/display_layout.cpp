#include "vadiz/display_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"

namespace vadiz {

namespace {

// The server's word for "stop sending me this stream".
constexpr char kStopStream[] = "ss";

// A resize by at most this share of the old area is not worth a message.
constexpr float kMaxUnnoticedSizeChange = 0.1f;

// Truncates towards zero; a value beyond 32 bits saturates instead of being
// undefined (stream sizes come from decoders, not from us).
std::int32_t truncateToInt32(double value) {
    if (!(value > static_cast<double>(std::numeric_limits<std::int32_t>::min()))) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

std::int64_t area(const VideoLayout& layout) {
    return static_cast<std::int64_t>(layout.width) * static_cast<std::int64_t>(layout.height);
}

// Share of the old area that the resize adds or removes (symmetric difference
// of the two rectangles placed at one corner, over the old area).
bool sizeChangedNoticeably(const VideoLayout& before, const VideoLayout& after) {
    const std::int64_t w0 = before.width;
    const std::int64_t h0 = before.height;
    const std::int64_t w1 = after.width;
    const std::int64_t h1 = after.height;
    const std::int64_t difference = w1 * h1 + w0 * h0 - 2 * std::min(w0, w1) * std::min(h0, h1);
    const std::int64_t oldArea = w0 * h0;
    if (oldArea == 0) {
        // Growing from nothing is a change; nothing to nothing is not.
        return difference != 0;
    }
    return static_cast<float>(difference) / static_cast<float>(oldArea) > kMaxUnnoticedSizeChange;
}

}  // namespace

DisplayLayout::DisplayLayout(std::uint64_t maxLayouts, SendUpdateDisplayLayoutCommand sendUpdateDisplayLayoutCommand)
    : m_sendUpdateDisplayLayoutCommand(std::move(sendUpdateDisplayLayoutCommand)), m_maxLayouts(maxLayouts) {
    VADIZ_ASSERT(m_sendUpdateDisplayLayoutCommand);
}

void DisplayLayout::setSelfParticipantKey(const ParticipantKeyInternal& key) { m_selfParticipantKey = key; }

std::int64_t DisplayLayout::getScaleFactor(const math::geometry::Size& streamSize, const VideoLayout& layout) {
    if (!VADIZ_ASSERT_MSG(!streamSize.isEmpty(), "Unexpected empty streamSize")) {
        return 0;
    }
    const double scaleX = static_cast<double>(layout.width) / streamSize.width;
    const double scaleY = static_cast<double>(layout.height) / streamSize.height;
    double scale = 0.0;
    switch (layout.fit) {
        case VideoLayout::Fit::COVER:
            scale = std::max(scaleX, scaleY);
            break;
        case VideoLayout::Fit::CONTAIN:
            scale = std::min(scaleX, scaleY);
            break;
        default:
            VADIZ_UNREACHABLE();
    }
    const std::int32_t width = truncateToInt32(std::ceil(streamSize.width * scale));
    const std::int32_t height = truncateToInt32(std::ceil(streamSize.height * scale));
    return static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height);
}

DisplayLayout::Layouts DisplayLayout::merge(const std::vector<Entry>& layouts) const {
    Layouts merged;
    for (const auto& [key, layout] : layouts) {
        const auto found = merged.find(key);
        if (found == merged.end()) {
            if (merged.size() < m_maxLayouts) {
                merged.emplace(key, layout);
            }
            continue;
        }
        VideoLayout& kept = found->second;
        const auto priority = std::max(kept.priority, layout.priority);
        bool replace = false;
        const auto size = m_streamSizes.find(key);
        if (size != m_streamSizes.end() && !size->second.isEmpty()) {
            replace = getScaleFactor(size->second, layout) > getScaleFactor(size->second, kept);
        } else {
            const auto keptArea = area(kept);
            const auto newArea = area(layout);
            replace = newArea > keptArea || (newArea == keptArea && layout.fit > kept.fit);
        }
        if (replace) {
            kept = layout;
        }
        kept.priority = priority;
    }
    return merged;
}

bool DisplayLayout::isSelfStream(const VideoStreamKeyInternal& key) const {
    // Our own shared movies come back from the server; camera and screen never do.
    return key.participantKey == m_selfParticipantKey && !key.movieKey;
}

signaling::UpdateDisplayLayoutCommand DisplayLayout::makeDifference(const Layouts& next) const {
    signaling::UpdateDisplayLayoutCommand command;
    for (const auto& [key, layout] : m_layouts) {
        if (!next.contains(key)) {
            command.layouts[toStreamToken(key)] = kStopStream;
        }
    }
    for (const auto& [key, layout] : next) {
        if (key.source == VideoSourceType::UNKNOWN || (layout.width == 0 && layout.height == 0) ||
            isSelfStream(key)) {
            continue;
        }
        const auto previous = m_layouts.find(key);
        if (previous != m_layouts.end() && previous->second.fit == layout.fit &&
            previous->second.priority == layout.priority && !sizeChangedNoticeably(previous->second, layout)) {
            continue;
        }
        command.layouts[toStreamToken(key)] = toString(layout);
    }
    return command;
}

void DisplayLayout::send(signaling::UpdateDisplayLayoutCommand command) const {
    // Without a send function (already reported) there is nobody to tell.
    if (command.layouts.empty() || !m_sendUpdateDisplayLayoutCommand) {
        return;
    }
    m_sendUpdateDisplayLayoutCommand(std::move(command));
}

void DisplayLayout::update(std::vector<Entry> layouts) {
    Layouts next = merge(layouts);
    if (!m_sendingAllowed) {
        m_layouts = std::move(next);
        return;
    }
    auto command = makeDifference(next);
    m_layouts = std::move(next);
    send(std::move(command));
}

void DisplayLayout::onSendingLayoutsUpdateAllowed() {
    signaling::UpdateDisplayLayoutCommand command;
    for (const auto& [key, layout] : m_layouts) {
        command.layouts[toStreamToken(key)] = toString(layout);
    }
    send(std::move(command));
    m_sendingAllowed = true;
}

void DisplayLayout::eraseParticipant(const ParticipantKeyInternal& key) {
    signaling::UpdateDisplayLayoutCommand command;
    std::erase_if(m_layouts, [&](const auto& entry) {
        if (entry.first.participantKey != key) {
            return false;
        }
        command.layouts[toStreamToken(entry.first)] = kStopStream;
        return true;
    });
    std::erase_if(m_streamSizes, [&](const auto& entry) { return entry.first.participantKey == key; });
    send(std::move(command));
}

void DisplayLayout::onVideoStreamSizeChanged(const VideoStreamKeyInternal& key, const math::geometry::Size& size) {
    spdlog::debug("onVideoStreamSizeChanged {} {}x{}", toStreamToken(key), size.width, size.height);
    m_streamSizes.insert_or_assign(key, size);
}

}  // namespace vadiz
