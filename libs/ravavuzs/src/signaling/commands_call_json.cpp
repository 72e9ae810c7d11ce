// JSON mapping of the call, participant, waiting-hall, participant-list and
// session-room commands: the command base, then each command's own keys in
// wire order, each through the field step.

#include "vadiz/meta/json_archive.h"

#include "vadiz/signaling/commands_call.h"

namespace vadiz::signaling {

using meta::readField;
using meta::writeField;

void loadJson(meta::JsonInputArchive& ar, AcceptCallCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "mediaSettings", record.mediaSettings);
}

void saveJson(meta::JsonOutputArchive& ar, const AcceptCallCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "mediaSettings", record.mediaSettings);
}

void loadJson(meta::JsonInputArchive& ar, AddParticipantCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "externalIds", record.externalIds);
    readField(ar, "showChatHistory", record.showChatHistory);
    readField(ar, "ttChat", record.ttChat);
}

void saveJson(meta::JsonOutputArchive& ar, const AddParticipantCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "externalIds", record.externalIds);
    writeField(ar, "showChatHistory", record.showChatHistory);
    writeField(ar, "ttChat", record.ttChat);
}

void loadJson(meta::JsonInputArchive& ar, RemoveParticipantCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantId", record.participantId);
    readField(ar, "participantType", record.participantType);
    readField(ar, "ban", record.ban);
}

void saveJson(meta::JsonOutputArchive& ar, const RemoveParticipantCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "participantType", record.participantType);
    writeField(ar, "ban", record.ban);
}

void loadJson(meta::JsonInputArchive& ar, HangupCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "reason", record.reason);
}

void saveJson(meta::JsonOutputArchive& ar, const HangupCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "reason", record.reason);
}

void loadJson(meta::JsonInputArchive& ar, TransmitDataCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantId", record.participantId);
    readField(ar, "participantType", record.participantType);
    readField(ar, "deviceIdx", record.deviceIdx);
    readField(ar, "data", record.data);
}

void saveJson(meta::JsonOutputArchive& ar, const TransmitDataCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "participantType", record.participantType);
    writeField(ar, "deviceIdx", record.deviceIdx);
    writeField(ar, "data", record.data);
}

void loadJson(meta::JsonInputArchive& ar, CustomDataCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantId", record.participantId);
    readField(ar, "participantType", record.participantType);
    readField(ar, "deviceIdx", record.deviceIdx);
    readField(ar, "data", record.data);
}

void saveJson(meta::JsonOutputArchive& ar, const CustomDataCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "participantType", record.participantType);
    writeField(ar, "deviceIdx", record.deviceIdx);
    writeField(ar, "data", record.data);
}

void loadJson(meta::JsonInputArchive& ar, AcceptProducerCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "description", record.description);
    readField(ar, "ssrcs", record.ssrcs);
}

void saveJson(meta::JsonOutputArchive& ar, const AcceptProducerCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "description", record.description);
    writeField(ar, "ssrcs", record.ssrcs);
}

void loadJson(meta::JsonInputArchive& ar, AllocateConsumerCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "description", record.description);
    readField(ar, "capabilities", record.capabilities);
}

void saveJson(meta::JsonOutputArchive& ar, const AllocateConsumerCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "description", record.description);
    writeField(ar, "capabilities", record.capabilities);
}

void loadJson(meta::JsonInputArchive& ar, ChangeMediaSettingsCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "mediaSettings", record.mediaSettings);
}

void saveJson(meta::JsonOutputArchive& ar, const ChangeMediaSettingsCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "mediaSettings", record.mediaSettings);
}

void loadJson(meta::JsonInputArchive& ar, ChangeParticipantStateCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantId", record.participantId);
    readField(ar, "participantState", record.participantState);
}

void saveJson(meta::JsonOutputArchive& ar, const ChangeParticipantStateCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "participantState", record.participantState);
}

void loadJson(meta::JsonInputArchive& ar, UpdateDisplayLayoutCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "layouts", record.layouts);
}

void saveJson(meta::JsonOutputArchive& ar, const UpdateDisplayLayoutCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "layouts", record.layouts);
}

void loadJson(meta::JsonInputArchive& ar, RecoverCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "stamp", record.stamp);
}

void saveJson(meta::JsonOutputArchive& ar, const RecoverCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "stamp", record.stamp);
}

void loadJson(meta::JsonInputArchive& ar, GetWaitingHallCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "fromId", record.fromId);
    readField(ar, "count", record.count);
    readField(ar, "backward", record.backward);
}

void saveJson(meta::JsonOutputArchive& ar, const GetWaitingHallCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "fromId", record.fromId);
    writeField(ar, "count", record.count);
    writeField(ar, "backward", record.backward);
}

void loadJson(meta::JsonInputArchive& ar, RemoveWHParticipants& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
}

void saveJson(meta::JsonOutputArchive& ar, const RemoveWHParticipants& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
}

void loadJson(meta::JsonInputArchive& ar, GetParticipantListChunk& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "listType", record.listType);
    readField(ar, "count", record.count);
    readField(ar, "roomId", record.roomId);
}

void saveJson(meta::JsonOutputArchive& ar, const GetParticipantListChunk& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "listType", record.listType);
    writeField(ar, "count", record.count);
    writeField(ar, "roomId", record.roomId);
}

void loadJson(meta::JsonInputArchive& ar, GetParticipants& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantIds", record.participantIds);
    readField(ar, "externalIds", record.externalIds);
}

void saveJson(meta::JsonOutputArchive& ar, const GetParticipants& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantIds", record.participantIds);
    writeField(ar, "externalIds", record.externalIds);
}

void loadJson(meta::JsonInputArchive& ar, UpdateRoomsCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "rooms", record.rooms);
    readField(ar, "assignRandomly", record.assignRandomly);
}

void saveJson(meta::JsonOutputArchive& ar, const UpdateRoomsCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "rooms", record.rooms);
    writeField(ar, "assignRandomly", record.assignRandomly);
}

void loadJson(meta::JsonInputArchive& ar, ActivateRoomsCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "roomIds", record.roomIds);
    readField(ar, "deactivate", record.deactivate);
}

void saveJson(meta::JsonOutputArchive& ar, const ActivateRoomsCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "roomIds", record.roomIds);
    writeField(ar, "deactivate", record.deactivate);
}

void loadJson(meta::JsonInputArchive& ar, SwitchRoomCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "toRoomId", record.toRoomId);
    readField(ar, "participantId", record.participantId);
}

void saveJson(meta::JsonOutputArchive& ar, const SwitchRoomCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "toRoomId", record.toRoomId);
    writeField(ar, "participantId", record.participantId);
}

void loadJson(meta::JsonInputArchive& ar, RemoveRoomsCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "roomIds", record.roomIds);
}

void saveJson(meta::JsonOutputArchive& ar, const RemoveRoomsCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "roomIds", record.roomIds);
}

void loadJson(meta::JsonInputArchive& ar, GetRoomsCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "withParticipants", record.withParticipants);
}

void saveJson(meta::JsonOutputArchive& ar, const GetRoomsCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "withParticipants", record.withParticipants);
}

} // namespace vadiz::signaling
