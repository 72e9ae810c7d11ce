// JSON mapping of the topology, recording, speech-recognition, chat, role and
// mute commands: the command base, then each command's own keys in wire
// order, each through the field step.

#include "vadiz/meta/json_archive.h"

#include "vadiz/signaling/commands_control.h"

namespace vadiz::signaling {

using meta::readField;
using meta::writeField;

void loadJson(meta::JsonInputArchive& ar, SwitchTopologyCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "topology", record.topology);
    readField(ar, "force", record.force);
}

void saveJson(meta::JsonOutputArchive& ar, const SwitchTopologyCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "topology", record.topology);
    writeField(ar, "force", record.force);
}

void loadJson(meta::JsonInputArchive& ar, RecordStartCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "movieId", record.movieId);
    readField(ar, "name", record.name);
    readField(ar, "desc", record.desc);
    readField(ar, "privacy", record.privacy);
    readField(ar, "stream", record.stream);
    readField(ar, "groupId", record.groupId);
    readField(ar, "albumId", record.albumId);
    readField(ar, "roomId", record.roomId);
}

void saveJson(meta::JsonOutputArchive& ar, const RecordStartCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "movieId", record.movieId);
    writeField(ar, "name", record.name);
    writeField(ar, "desc", record.desc);
    writeField(ar, "privacy", record.privacy);
    writeField(ar, "stream", record.stream);
    writeField(ar, "groupId", record.groupId);
    writeField(ar, "albumId", record.albumId);
    writeField(ar, "roomId", record.roomId);
}

void loadJson(meta::JsonInputArchive& ar, RecordStopCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "roomId", record.roomId);
    readField(ar, "remove", record.remove);
}

void saveJson(meta::JsonOutputArchive& ar, const RecordStopCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "roomId", record.roomId);
    writeField(ar, "remove", record.remove);
}

void loadJson(meta::JsonInputArchive& ar, RecordSetRoleCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantType", record.participantType);
    readField(ar, "participantId", record.participantId);
    readField(ar, "role", record.role);
    readField(ar, "roomId", record.roomId);
}

void saveJson(meta::JsonOutputArchive& ar, const RecordSetRoleCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantType", record.participantType);
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "role", record.role);
    writeField(ar, "roomId", record.roomId);
}

void loadJson(meta::JsonInputArchive& ar, RequestReallocCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "target", record.target);
}

void saveJson(meta::JsonOutputArchive& ar, const RequestReallocCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "target", record.target);
}

void loadJson(meta::JsonInputArchive& ar, RequestASRCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "start", record.start);
}

void saveJson(meta::JsonOutputArchive& ar, const RequestASRCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "start", record.start);
}

void loadJson(meta::JsonInputArchive& ar, RequestASRCommand2& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "start", record.start);
}

void saveJson(meta::JsonOutputArchive& ar, const RequestASRCommand2& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "start", record.start);
}

void loadJson(meta::JsonInputArchive& ar, ChatMessageCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "message", record.message);
    readField(ar, "participantId", record.participantId);
    readField(ar, "participantType", record.participantType);
}

void saveJson(meta::JsonOutputArchive& ar, const ChatMessageCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "message", record.message);
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "participantType", record.participantType);
}

void loadJson(meta::JsonInputArchive& ar, ChatHistoryCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "offset", record.offset);
    readField(ar, "count", record.count);
}

void saveJson(meta::JsonOutputArchive& ar, const ChatHistoryCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "offset", record.offset);
    writeField(ar, "count", record.count);
}

void loadJson(meta::JsonInputArchive& ar, GrantRolesCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantId", record.participantId);
    readField(ar, "roles", record.roles);
    readField(ar, "revoke", record.revoke);
}

void saveJson(meta::JsonOutputArchive& ar, const GrantRolesCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "roles", record.roles);
    writeField(ar, "revoke", record.revoke);
}

void loadJson(meta::JsonInputArchive& ar, EnableFeatureForRolesCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "feature", record.feature);
    readField(ar, "roles", record.roles);
}

void saveJson(meta::JsonOutputArchive& ar, const EnableFeatureForRolesCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "feature", record.feature);
    writeField(ar, "roles", record.roles);
}

void loadJson(meta::JsonInputArchive& ar, MuteParticipantCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantId", record.participantId);
    readField(ar, "muteStates", record.muteStates);
    readField(ar, "requestedMedia", record.requestedMedia);
    readField(ar, "roomId", record.roomId);
}

void saveJson(meta::JsonOutputArchive& ar, const MuteParticipantCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "muteStates", record.muteStates);
    writeField(ar, "requestedMedia", record.requestedMedia);
    writeField(ar, "roomId", record.roomId);
}

} // namespace vadiz::signaling
