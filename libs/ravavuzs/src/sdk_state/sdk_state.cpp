#include "vadiz/sdk_state.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"

namespace vadiz {

SDKState::SDKState(EventDispatcher& eventDispatcher, signaling::CommandSendPath& sendPath,
                   common::TaskExecutor& taskExecutor, std::shared_ptr<transport::WebRTCClient> webRTCClient,
                   metrics::Manager& metricsManager, const ApplicationConfig& applicationConfig,
                   const FeatureConfig& featureConfig)
    : m_featureConfig(featureConfig),
      m_sendPath(sendPath),
      m_taskExecutor(taskExecutor),
      m_webRTCClient(std::move(webRTCClient)),
      m_conversationState(*this, eventDispatcher, metricsManager),
      m_participantKeyFormat(applicationConfig.participantKeyKind),
      m_displayLayout(static_cast<std::uint64_t>(featureConfig.maxDisplayLayoutStreams),
                      [this](signaling::UpdateDisplayLayoutCommand command) {
                          // Travels over the media server's data channel; nobody
                          // waits for its delivery or answer.
                          m_sendPath.sendAsync(std::move(command), {});
                      }) {}

SDKState::~SDKState() = default;

void SDKState::init() {
    if (!m_webRTCClient) {
        return;
    }
    m_webRTCClient->subscribeVideoStreamSizeChanged(
        [weak = weak_from_this()](const VideoStreamKeyInternal& key, const math::geometry::Size& size) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            auto* executor = &self->m_taskExecutor;
            executor->post(common::TaskThread::INTERNAL, [self = std::move(self), key, size] {
                VADIZ_ASSERT(self->isOnInternalQueue());
                self->m_displayLayout.onVideoStreamSizeChanged(key, size);
            });
        });
}

void SDKState::lockedInitSelf(std::string conversationId, const ParticipantKeyInternal& selfKey,
                              std::int64_t peerId, std::optional<signaling::ExternalId> externalId, bool microphone,
                              bool camera, bool screencast, bool fastScreencast) {
    {
        auto state = writable();
        state->initSelf(std::move(conversationId), selfKey, peerId, std::move(externalId), microphone, camera,
                        screencast, fastScreencast, false);
    }
    VADIZ_ASSERT(isOnInternalQueue());
    m_displayLayout.setSelfParticipantKey(selfKey);
}

void SDKState::updateDisplayLayout(const RequestedLayout& requestedLayout) {
    std::vector<DisplayLayout::Entry> layouts;
    {
        auto state = readable();
        layouts.reserve(requestedLayout.size());
        for (const auto& [commonKey, layout] : requestedLayout) {
            const VideoStreamKeyInternal key = state->toInternalVideoStreamKey(commonKey);
            if (key.source == VideoSourceType::UNKNOWN || !key.participantKey) {
                continue;
            }
            const bool movieStream = key.source == VideoSourceType::MOVIE || key.source == VideoSourceType::STREAM;
            if (movieStream && key.movieKey.id == 0) {
                continue;
            }
            layouts.emplace_back(key, layout);
        }
    }
    VADIZ_ASSERT(isOnInternalQueue());
    m_displayLayout.update(std::move(layouts));
}

void SDKState::onSendingLayoutsUpdateAllowed() {
    VADIZ_ASSERT(isOnInternalQueue());
    m_displayLayout.onSendingLayoutsUpdateAllowed();
}

// The media switches go straight to the transport, which hands them to its
// own thread; without a transport there is nothing to switch.
void SDKState::setMicrophoneEnabled(bool enabled) {
    if (m_webRTCClient) m_webRTCClient->setMicrophoneEnabled(enabled);
}

void SDKState::setCameraEnabled(bool enabled) {
    if (m_webRTCClient) m_webRTCClient->setCameraEnabled(enabled);
}

bool SDKState::setFastScreencastEnabled(bool enabled) {
    return m_webRTCClient && m_webRTCClient->setFastScreencastEnabled(enabled);
}

void SDKState::setScreencastEnabled(bool enabled) {
    if (m_webRTCClient) m_webRTCClient->setScreencastEnabled(enabled);
}

template <class Command>
void SDKState::doSendAsync(const Command& command, signaling::CommandCallbacks<Command> callbacks) {
    using Response = typename signaling::CommandCallbacks<Command>::ResponseType;
    signaling::CommandCallbacks<Command> guarded;
    const std::weak_ptr<SDKState> weak = weak_from_this();
    if (callbacks.onSent) {
        guarded.onSent = [weak, callback = std::move(callbacks.onSent)](bool sent) {
            if (auto self = weak.lock()) {
                std::unique_lock lock(self->m_mutex);
                callback(sent);
            }
        };
    }
    if (callbacks.onResponse) {
        guarded.onResponse = [weak, callback = std::move(callbacks.onResponse)](const Response& response) {
            if (auto self = weak.lock()) {
                std::unique_lock lock(self->m_mutex);
                callback(response);
            }
        };
    }
    if (callbacks.onError) {
        guarded.onError = [weak, callback = std::move(callbacks.onError)](const signaling::Error& error) {
            if (auto self = weak.lock()) {
                std::unique_lock lock(self->m_mutex);
                callback(error);
            }
        };
    }
    m_sendPath.sendAsync(command, std::move(guarded));
}

void SDKState::requestWaitingHall(const signaling::GetWaitingHallCommand& command,
                                  signaling::CommandCallbacks<signaling::GetWaitingHallCommand> callbacks) {
    doSendAsync(command, std::move(callbacks));
}

void SDKState::requestParticipantListChunk(
    const signaling::GetParticipantListChunk& command,
    signaling::CommandCallbacks<signaling::GetParticipantListChunk> callbacks) {
    doSendAsync(command, std::move(callbacks));
}

void SDKState::requestRooms(const signaling::GetRoomsCommand& command,
                            signaling::CommandCallbacks<signaling::GetRoomsCommand> callbacks) {
    doSendAsync(command, std::move(callbacks));
}

void SDKState::requestChangeMediaSettings(
    const signaling::ChangeMediaSettingsCommand& command,
    signaling::CommandCallbacks<signaling::ChangeMediaSettingsCommand> callbacks) {
    doSendAsync(command, std::move(callbacks));
}

void SDKState::requestChangeParticipantState(
    const signaling::ChangeParticipantStateCommand& command,
    signaling::CommandCallbacks<signaling::ChangeParticipantStateCommand> callbacks) {
    doSendAsync(command, std::move(callbacks));
}

void SDKState::requestParticipants(const signaling::GetParticipants& command,
                                   signaling::CommandCallbacks<signaling::GetParticipants> callbacks) {
    doSendAsync(command, std::move(callbacks));
}

void SDKState::eraseParticipant(const ParticipantKeyInternal& key) {
    VADIZ_ASSERT(isOnInternalQueue());
    m_displayLayout.eraseParticipant(key);
    if (m_webRTCClient) {
        m_webRTCClient->eraseParticipant(key);
    }
}

bool SDKState::isOnInternalQueue() const {
    const auto* queue = m_taskExecutor.getInternalQueue();
    return queue != nullptr && queue->IsCurrent();
}

}  // namespace vadiz
