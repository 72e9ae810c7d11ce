#pragma once

// The owner of the call's conversation model and its bridge to the network:
// it serves as the model's owner (key form, local media switches, requests
// to the signaling server), keeps the display layout and sends its updates,
// and holds the lock under which the model is read and changed and under
// which every answer to one of its requests is delivered.
//
// Created by the call implementation with std::make_shared while the SDK is
// initialised, then init(); released with the call. Its work runs on the call
// core's internal task queue; updateDisplayLayout, onSendingLayoutsUpdateAllowed
// and eraseParticipant check that they are called there.

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "std_utils/lock_proxy.h"
#include "vadiz/application_config.h"
#include "vadiz/common/task_executor.h"
#include "vadiz/conversation_state.h"
#include "vadiz/display_layout.h"
#include "vadiz/feature_config.h"
#include "vadiz/signaling/command_send_path.h"
#include "vadiz/stream_key.h"
#include "vadiz/transport/webrtc_client.h"
#include "vadiz/video_layout.h"

namespace vadiz {

class SDKState : public std::enable_shared_from_this<SDKState>, public ConversationState::Owner {
public:
    using ReadableState = std_utils::LockProxy<const ConversationState, std::shared_lock<std::shared_mutex>>;
    using WritableState = std_utils::LockProxy<ConversationState, std::unique_lock<std::shared_mutex>>;
    using RequestedLayout = std::vector<std::pair<VideoStreamKeyCommon, VideoLayout>>;

    SDKState(EventDispatcher& eventDispatcher, signaling::CommandSendPath& sendPath,
             common::TaskExecutor& taskExecutor, std::shared_ptr<transport::WebRTCClient> webRTCClient,
             metrics::Manager& metricsManager, const ApplicationConfig& applicationConfig,
             const FeatureConfig& featureConfig);
    ~SDKState() override;

    SDKState(const SDKState&) = delete;
    SDKState& operator=(const SDKState&) = delete;

    // Subscribes to the transport's decoded-size changes of remote streams.
    void init();

    // The model under the lock, shared for reading, exclusive for changes.
    ReadableState readable() const { return ReadableState(m_conversationState, m_mutex); }
    WritableState writable() { return WritableState(m_conversationState, m_mutex); }

    // Creates the local participant under the exclusive lock and keeps the
    // display layout from asking for our own streams.
    void lockedInitSelf(std::string conversationId, const ParticipantKeyInternal& selfKey, std::int64_t peerId,
                        std::optional<signaling::ExternalId> externalId, bool microphone, bool camera,
                        bool screencast, bool fastScreencast);

    // What the call screen shows; entries the model cannot name are left out.
    void updateDisplayLayout(const RequestedLayout& requestedLayout);
    // The media server's command channel is open.
    void onSendingLayoutsUpdateAllowed();

    // ConversationState::Owner
    const std::uint8_t& getParticipantKeyMode() const override { return m_participantKeyFormat; }
    void setMicrophoneEnabled(bool enabled) override;
    void setCameraEnabled(bool enabled) override;
    bool setFastScreencastEnabled(bool enabled) override;
    void setScreencastEnabled(bool enabled) override;
    void requestWaitingHall(const signaling::GetWaitingHallCommand& command,
                            signaling::CommandCallbacks<signaling::GetWaitingHallCommand> callbacks) override;
    void requestParticipantListChunk(
        const signaling::GetParticipantListChunk& command,
        signaling::CommandCallbacks<signaling::GetParticipantListChunk> callbacks) override;
    void requestRooms(const signaling::GetRoomsCommand& command,
                      signaling::CommandCallbacks<signaling::GetRoomsCommand> callbacks) override;
    void requestChangeMediaSettings(
        const signaling::ChangeMediaSettingsCommand& command,
        signaling::CommandCallbacks<signaling::ChangeMediaSettingsCommand> callbacks) override;
    void requestChangeParticipantState(
        const signaling::ChangeParticipantStateCommand& command,
        signaling::CommandCallbacks<signaling::ChangeParticipantStateCommand> callbacks) override;
    void requestParticipants(const signaling::GetParticipants& command,
                             signaling::CommandCallbacks<signaling::GetParticipants> callbacks) override;
    void eraseParticipant(const ParticipantKeyInternal& key) override;

private:
    // Sends with every callback wrapped: it runs only while this object
    // exists, holding the lock exclusively. Empty callbacks stay empty.
    template <class Command>
    void doSendAsync(const Command& command, signaling::CommandCallbacks<Command> callbacks);

    bool isOnInternalQueue() const;

    FeatureConfig m_featureConfig;
    signaling::CommandSendPath& m_sendPath;
    common::TaskExecutor& m_taskExecutor;
    std::shared_ptr<transport::WebRTCClient> m_webRTCClient;
    mutable std::shared_mutex m_mutex;
    ConversationState m_conversationState;
    std::uint8_t m_participantKeyFormat;
    DisplayLayout m_displayLayout;
};

}  // namespace vadiz
