#pragma once

// An owner for benchmarks of the conversation model: requests are dropped.

#include <cstdint>

#include "vadiz/conversation_state.h"

namespace vadiz::bench {

class QuietOwner : public ConversationState::Owner {
public:
    const std::uint8_t& getParticipantKeyMode() const override { return m_mode; }
    void setMicrophoneEnabled(bool) override {}
    void setCameraEnabled(bool) override {}
    bool setFastScreencastEnabled(bool) override { return true; }
    void setScreencastEnabled(bool) override {}
    void requestWaitingHall(const signaling::GetWaitingHallCommand&,
                            signaling::CommandCallbacks<signaling::GetWaitingHallCommand>) override {}
    void requestParticipantListChunk(const signaling::GetParticipantListChunk&,
                                     signaling::CommandCallbacks<signaling::GetParticipantListChunk>) override {}
    void requestRooms(const signaling::GetRoomsCommand&,
                      signaling::CommandCallbacks<signaling::GetRoomsCommand>) override {}
    void requestChangeMediaSettings(const signaling::ChangeMediaSettingsCommand&,
                                    signaling::CommandCallbacks<signaling::ChangeMediaSettingsCommand>) override {}
    void requestChangeParticipantState(
        const signaling::ChangeParticipantStateCommand&,
        signaling::CommandCallbacks<signaling::ChangeParticipantStateCommand>) override {}
    void requestParticipants(const signaling::GetParticipants&,
                             signaling::CommandCallbacks<signaling::GetParticipants>) override {}
    void eraseParticipant(const ParticipantKeyInternal&) override {}

private:
    std::uint8_t m_mode = 0;
};

}  // namespace vadiz::bench
