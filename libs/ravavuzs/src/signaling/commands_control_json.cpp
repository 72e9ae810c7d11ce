// JSON mapping of the commands that steer the call (topology, recording,
// speech recognition, chat, roles, muting, pinning, promotion, options,
// feedback, movies, debug dumps): the command base, then each command's own
// keys in wire order, each through the field step.

#include "vadiz/meta/json_archive.h"

#include "vadiz/signaling/commands_control.h"

namespace vadiz::signaling {

using meta::readField;
using meta::writeField;

namespace {

// "options" of "change-options": the generic map writer would name an option
// without a text "UNKNOWN", which the server reads as a real option name.
void writeOptions(meta::JsonOutputArchive& ar, const std::map<ConversationOption, bool>& options) {
    try {
        ar.setNextName("options");
        ar.startNode();
        for (const auto& [option, enabled] : options) {
            ar.setNextName(changeOptionsName(option).data());
            ar.writeName();
            ar.saveValue(enabled);
        }
        ar.finishNode();
    } catch (const StructCerealizationError&) {
        throw;
    } catch (const cereal::Exception& e) {
        throw StructCerealizationError(e.what());
    }
}

} // namespace

std::string_view changeOptionsName(ConversationOption value) {
    if (value == ConversationOption::UNKNOWN) return meta::kUnknownEnumText;
    const std::string_view text = meta::enumToText(value);
    return text == meta::kUnknownEnumText ? std::string_view("") : text;
}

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

void loadJson(meta::JsonInputArchive& ar, PutHandsDownCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
}

void saveJson(meta::JsonOutputArchive& ar, const PutHandsDownCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
}

void loadJson(meta::JsonInputArchive& ar, PinParticipantCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantId", record.participantId);
    readField(ar, "unpin", record.unpin);
    readField(ar, "roomId", record.roomId);
}

void saveJson(meta::JsonOutputArchive& ar, const PinParticipantCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "unpin", record.unpin);
    writeField(ar, "roomId", record.roomId);
}

void loadJson(meta::JsonInputArchive& ar, UpdateMediaModifiersCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "mediaModifiers", record.mediaModifiers);
}

void saveJson(meta::JsonOutputArchive& ar, const UpdateMediaModifiersCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "mediaModifiers", record.mediaModifiers);
}

void loadJson(meta::JsonInputArchive& ar, SwitchBackendProcessingCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "animoji", record.animoji);
}

void saveJson(meta::JsonOutputArchive& ar, const SwitchBackendProcessingCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "animoji", record.animoji);
}

void loadJson(meta::JsonInputArchive& ar, ChangeOptionsCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "options", record.options);
}

void saveJson(meta::JsonOutputArchive& ar, const ChangeOptionsCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeOptions(ar, record.options);
}

void loadJson(meta::JsonInputArchive& ar, RequestPromotionCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "unrequest", record.unrequest);
}

void saveJson(meta::JsonOutputArchive& ar, const RequestPromotionCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "unrequest", record.unrequest);
}

void loadJson(meta::JsonInputArchive& ar, PromoteParticipantCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "participantId", record.participantId);
    readField(ar, "demote", record.demote);
}

void saveJson(meta::JsonOutputArchive& ar, const PromoteParticipantCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "demote", record.demote);
}

void loadJson(meta::JsonInputArchive& ar, AcceptPromotionCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "reject", record.reject);
}

void saveJson(meta::JsonOutputArchive& ar, const AcceptPromotionCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "reject", record.reject);
}

void loadJson(meta::JsonInputArchive& ar, FeedbackCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "key", record.key);
}

void saveJson(meta::JsonOutputArchive& ar, const FeedbackCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "key", record.key);
}

void loadJson(meta::JsonInputArchive& ar, AddMovieCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "movieId", record.movieId);
    readField(ar, "gain", record.gain);
    readField(ar, "metadata", record.metadata);
}

void saveJson(meta::JsonOutputArchive& ar, const AddMovieCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "movieId", record.movieId);
    writeField(ar, "gain", record.gain);
    writeField(ar, "metadata", record.metadata);
}

void loadJson(meta::JsonInputArchive& ar, RemoveMovieCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "movieId", record.movieId);
}

void saveJson(meta::JsonOutputArchive& ar, const RemoveMovieCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "movieId", record.movieId);
}

void loadJson(meta::JsonInputArchive& ar, UpdateMovieCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "movieId", record.movieId);
    readField(ar, "gain", record.gain);
    readField(ar, "pause", record.pause);
    readField(ar, "offset", record.offset);
    readField(ar, "mute", record.mute);
}

void saveJson(meta::JsonOutputArchive& ar, const UpdateMovieCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "movieId", record.movieId);
    writeField(ar, "gain", record.gain);
    writeField(ar, "pause", record.pause);
    writeField(ar, "offset", record.offset);
    writeField(ar, "mute", record.mute);
}

void loadJson(meta::JsonInputArchive& ar, CreateDumpsCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "durationSeconds", record.durationSeconds);
}

void saveJson(meta::JsonOutputArchive& ar, const CreateDumpsCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "durationSeconds", record.durationSeconds);
}

void loadJson(meta::JsonInputArchive& ar, StartASRCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "roomId", record.roomId);
}

void saveJson(meta::JsonOutputArchive& ar, const StartASRCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "roomId", record.roomId);
}

void loadJson(meta::JsonInputArchive& ar, StopASRCommand& record) {
    loadJson(ar, static_cast<CommandBase&>(record));
    readField(ar, "roomId", record.roomId);
}

void saveJson(meta::JsonOutputArchive& ar, const StopASRCommand& record) {
    saveJson(ar, static_cast<const CommandBase&>(record));
    writeField(ar, "roomId", record.roomId);
}

} // namespace vadiz::signaling
