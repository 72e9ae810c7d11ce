// JSON mapping of the call and participant commands: the command base, then
// each command's own keys in wire order, each through the field step.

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

} // namespace vadiz::signaling
