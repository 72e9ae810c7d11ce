// Every command writes exactly the compact text the server expects ("command"
// and "sequence" first, own keys in wire order, empty optionals left out,
// maps in ascending key order) and reads back equal.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "command_json_test_support.h"
#include "vadiz/signaling/commands.h"

namespace vadiz::signaling {
namespace {

using test::readRecord;

struct WriteCase {
    std::string name;
    std::string expected;
    std::function<std::string()> write;
    std::function<bool(const std::string&)> readsBackEqual;
};

template <class T>
WriteCase writeCase(std::string name, T command, std::string expected) {
    return WriteCase{std::move(name), std::move(expected), [command] { return meta::toCompactJson(command); },
                     [command](const std::string& text) { return readRecord<T>(text) == command; }};
}

template <class T>
T base(std::int64_t sequence) {
    T command{};
    command.command = T::kWireName;
    command.sequence = sequence;
    return command;
}

std::vector<WriteCase> callCommandCases() {
    std::vector<WriteCase> cases;
    {
        auto c = base<AcceptCallCommand>(1);
        c.mediaSettings.isAudioEnabled = true;
        c.mediaSettings.isVideoEnabled = false;
        cases.push_back(writeCase("AcceptCallAudioOnly", c,
                                  R"({"command":"accept-call","sequence":1,"mediaSettings":{"isAudioEnabled":true,"isVideoEnabled":false}})"));
    }
    {
        auto c = base<AcceptCallCommand>(11);
        c.mediaSettings = {true, false, true, false, true, false, true, 32000, 1500000};
        cases.push_back(writeCase(
            "AcceptCallAllMediaSettings", c,
            R"({"command":"accept-call","sequence":11,"mediaSettings":{"isAudioEnabled":true,"isVideoEnabled":false,)"
            R"("isDataEnabled":true,"isScreenSharingEnabled":false,"isFastScreenSharingEnabled":true,)"
            R"("isAudioSharingEnabled":false,"isAnimojiEnabled":true,"audioBitrateBps":32000,"videoBitrateBps":1500000}})"));
    }
    {
        auto c = base<HangupCommand>(2);
        c.reason = HangupReason::OBSOLETE_CLIENT;
        cases.push_back(writeCase("HangupObsoleteClient", c, R"({"command":"hangup","sequence":2,"reason":"OBSOLETE_CLIENT"})"));
    }
    {
        auto c = base<HangupCommand>(12);
        cases.push_back(writeCase("HangupUnknown", c, R"({"command":"hangup","sequence":12,"reason":"UNKNOWN"})"));
    }
    {
        auto c = base<RemoveParticipantCommand>(3);
        c.participantId = 42;
        c.participantType = ParticipantType::USER;
        c.ban = true;
        cases.push_back(writeCase("RemoveAndBan", c,
                                  R"({"command":"remove-participant","sequence":3,"participantId":42,"participantType":"USER","ban":true})"));
        c.ban.reset();
        c.participantType = ParticipantType::GROUP;
        cases.push_back(writeCase("RemoveWithoutBan", c,
                                  R"({"command":"remove-participant","sequence":3,"participantId":42,"participantType":"GROUP"})"));
    }
    {
        auto c = base<CustomDataCommand>(4);
        cases.push_back(writeCase("CustomDataNothingSet", c, R"({"command":"custom-data","sequence":4,"data":{}})"));
        c.participantId = 7;
        c.participantType = ParticipantType::USER;
        c.deviceIdx = -1;
        c.data.sdk = SdkNetworkStats{0.05f, 0.25f};
        cases.push_back(writeCase("CustomDataWithNetworkFigures", c,
                                  R"({"command":"custom-data","sequence":4,"participantId":7,"participantType":"USER",)"
                                  R"("deviceIdx":-1,"data":{"sdk":{"rtt":0.05000000074505806,"loss":0.25}}})"));
    }
    {
        auto c = base<TransmitDataCommand>(5);
        c.participantId = 42;
        c.participantType = ParticipantType::USER;
        c.deviceIdx = 1;
        c.data = JsonValue::Object{{"k", JsonValue::Array{1, 2.5, "x", nullptr}}};
        cases.push_back(writeCase("TransmitDataToDevice", c,
                                  R"({"command":"transmit-data","sequence":5,"participantId":42,"participantType":"USER",)"
                                  R"("deviceIdx":1,"data":{"k":[1,2.5,"x",null]}})"));
        c.deviceIdx.reset();
        c.data = "text";
        cases.push_back(writeCase("TransmitDataWithoutDevice", c,
                                  R"({"command":"transmit-data","sequence":5,"participantId":42,"participantType":"USER","data":"text"})"));
    }
    {
        auto c = base<AllocateConsumerCommand>(6);
        c.description = "...";
        cases.push_back(writeCase("AllocateConsumerWithoutCapabilities", c,
                                  R"({"command":"allocate-consumer","sequence":6,"description":"..."})"));
        c.capabilities = Capabilities{};
        c.capabilities->maxH264Decoders = 2;
        c.capabilities->audioMix = true;
        cases.push_back(writeCase("AllocateConsumerTwoCapabilities", c,
                                  R"({"command":"allocate-consumer","sequence":6,"description":"...","capabilities":{"maxH264Decoders":2,"audioMix":true}})"));
        c.capabilities = Capabilities{};
        c.capabilities->unifiedPlan = true;
        cases.push_back(writeCase("AllocateConsumerUnifiedPlanOnly", c,
                                  R"({"command":"allocate-consumer","sequence":6,"description":"...","capabilities":{"unifiedPlan":true}})"));
        c.capabilities = Capabilities{1, 2, true, false, true, false, true, 3, 4, 5, 6, 7, 8, 9, false, true, false, true, false};
        cases.push_back(writeCase(
            "AllocateConsumerAllCapabilities", c,
            R"({"command":"allocate-consumer","sequence":6,"description":"...","capabilities":{"maxH264Decoders":1,)"
            R"("estimatedPerformanceIndex":2,"audioMix":true,"unifiedPlan":false,"onDemandTracks":true,"singleSession":false,)"
            R"("csrcAccessible":true,"videoTracksCount":3,"producerNotificationDataChannelVersion":4,)"
            R"("producerCommandDataChannelVersion":5,"producerScreenDataChannelVersion":6,"consumerScreenDataChannelVersion":7,)"
            R"("animojiDataChannelVersion":8,"asrDataChannelVersion":9,"red":false,"fastScreenShare":true,)"
            R"("consumerFastScreenShare":false,"consumerFastScreenShareQualityOnDemand":true,"audioShare":false}})"));
    }
    {
        auto c = base<ChangeMediaSettingsCommand>(7);
        cases.push_back(writeCase("ChangeMediaSettingsAllEmpty", c,
                                  R"({"command":"change-media-settings","sequence":7,"mediaSettings":{}})"));
    }
    {
        auto c = base<AddParticipantCommand>(8);
        c.ttChat = true;
        cases.push_back(writeCase("AddParticipantNoIds", c,
                                  R"({"command":"add-participant","sequence":8,"externalIds":[],"showChatHistory":false,"ttChat":true})"));
        c.externalIds = {"b:1", "a:2"};
        c.showChatHistory = true;
        cases.push_back(writeCase("AddParticipantTwoIdsInListOrder", c,
                                  R"({"command":"add-participant","sequence":8,"externalIds":["b:1","a:2"],"showChatHistory":true,"ttChat":true})"));
    }
    {
        auto c = base<AcceptProducerCommand>(9);
        c.description = "v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n";
        c.ssrcs = {"111", "222"};
        cases.push_back(writeCase("AcceptProducer", c,
                                  R"({"command":"accept-producer","sequence":9,"description":"v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n","ssrcs":["111","222"]})"));
    }
    {
        auto c = base<ChangeParticipantStateCommand>(10);
        c.participantState.state = {{"hand", "1"}};
        cases.push_back(writeCase("RaiseOwnHand", c,
                                  R"({"command":"change-participant-state","sequence":10,"participantState":{"state":{"hand":"1"}}})"));
        c.participantId = "u42:d3";
        c.participantState.state = {{"hand", "0"}, {"another", "x"}};
        cases.push_back(writeCase("LowerHandOfOther", c,
                                  R"({"command":"change-participant-state","sequence":10,"participantId":"u42:d3",)"
                                  R"("participantState":{"state":{"another":"x","hand":"0"}}})"));
    }
    {
        auto c = base<UpdateDisplayLayoutCommand>(13);
        cases.push_back(writeCase("UpdateDisplayLayoutEmpty", c, R"({"command":"update-display-layout","sequence":13,"layouts":{}})"));
        c.layouts = {{"u7:s:camera", "w320h180"}, {"u42:d3:s:camera", "w1280h720"}, {"U1:s:x", "-"}};
        cases.push_back(writeCase("UpdateDisplayLayoutByteOrder", c,
                                  R"({"command":"update-display-layout","sequence":13,"layouts":{"U1:s:x":"-",)"
                                  R"("u42:d3:s:camera":"w1280h720","u7:s:camera":"w320h180"}})"));
    }
    return cases;
}

std::vector<WriteCase> controlCommandCases() {
    std::vector<WriteCase> cases;
    {
        auto c = base<RecordStopCommand>(41);
        cases.push_back(writeCase("RecordStopBothEmpty", c, R"({"command":"record-stop","sequence":41})"));
        c.roomId = 5;
        c.remove = true;
        cases.push_back(writeCase("RecordStopRoom", c, R"({"command":"record-stop","sequence":41,"roomId":5,"remove":true})"));
    }
    {
        auto c = base<MuteParticipantCommand>(42);
        c.muteStates = std::map<MediaType, MuteState>{{MediaType::VIDEO, MuteState::MUTE}, {MediaType::AUDIO, MuteState::MUTE}};
        cases.push_back(writeCase("MuteOnlyStates", c,
                                  R"({"command":"mute-participant","sequence":42,"muteStates":{"AUDIO":"MUTE","VIDEO":"MUTE"}})"));
        c.muteStates = std::map<MediaType, MuteState>{};
        cases.push_back(writeCase("MuteStatesPresentButEmpty", c, R"({"command":"mute-participant","sequence":42,"muteStates":{}})"));
        c.participantId = "u42:d3";
        c.muteStates = std::map<MediaType, MuteState>{{MediaType::AUDIO_SHARING, MuteState::UNMUTE},
                                                      {MediaType::MOVIE_SHARING, MuteState::MUTE_PERMANENT},
                                                      {MediaType::SCREEN_SHARING, MuteState::MUTE},
                                                      {MediaType::VIDEO, MuteState::UNMUTE},
                                                      {MediaType::AUDIO, MuteState::MUTE_PERMANENT}};
        c.requestedMedia = std::vector<MediaType>{MediaType::VIDEO, MediaType::AUDIO};
        c.roomId = 3;
        cases.push_back(writeCase(
            "MuteEverythingInMediaTypeOrder", c,
            R"({"command":"mute-participant","sequence":42,"participantId":"u42:d3","muteStates":{"AUDIO":"MUTE_PERMANENT",)"
            R"("VIDEO":"UNMUTE","SCREEN_SHARING":"MUTE","MOVIE_SHARING":"MUTE_PERMANENT","AUDIO_SHARING":"UNMUTE"},)"
            R"("requestedMedia":["VIDEO","AUDIO"],"roomId":3})"));
    }
    {
        auto c = base<EnableFeatureForRolesCommand>(43);
        c.feature = Feature::RECORD;
        c.roles = {ParticipantRole::ADMIN};
        cases.push_back(writeCase("RecordingForAdmins", c,
                                  R"({"command":"enable-feature-for-roles","sequence":43,"feature":"RECORD","roles":["ADMIN"]})"));
    }
    {
        auto c = base<GrantRolesCommand>(44);
        c.participantId = "g5:d1";
        cases.push_back(writeCase("GrantNoRoles", c, R"({"command":"grant-roles","sequence":44,"participantId":"g5:d1","roles":[],"revoke":false})"));
        c.roles = {ParticipantRole::ADMIN, ParticipantRole::CREATOR};
        c.revoke = true;
        cases.push_back(writeCase("RevokeTwoRoles", c,
                                  R"({"command":"grant-roles","sequence":44,"participantId":"g5:d1","roles":["ADMIN","CREATOR"],"revoke":true})"));
    }
    {
        auto c = base<SwitchTopologyCommand>(45);
        c.topology = Topology::SERVER;
        cases.push_back(writeCase("SwitchToServer", c, R"({"command":"switch-topology","sequence":45,"topology":"SERVER"})"));
        c.topology = Topology::DIRECT;
        c.force = false;
        cases.push_back(writeCase("SwitchToDirectUnforced", c,
                                  R"({"command":"switch-topology","sequence":45,"topology":"DIRECT","force":false})"));
    }
    {
        auto c = base<RecordStartCommand>(46);
        cases.push_back(writeCase("RecordStartNothingSet", c, R"({"command":"record-start","sequence":46})"));
        c = RecordStartCommand{{"record-start", 46}, 1, "Name", "Desc", MoviePrivacy::DIRECT_LINK, true, 2, "album", 3};
        cases.push_back(writeCase("RecordStartEverythingSet", c,
                                  R"({"command":"record-start","sequence":46,"movieId":1,"name":"Name","desc":"Desc",)"
                                  R"("privacy":"DIRECT_LINK","stream":true,"groupId":2,"albumId":"album","roomId":3})"));
    }
    {
        auto c = base<RecordSetRoleCommand>(47);
        c.participantType = ParticipantType::USER;
        c.participantId = 9;
        c.role = ConferenceRecordRole::KING;
        cases.push_back(writeCase("RecordSetRole", c,
                                  R"({"command":"record-set-role","sequence":47,"participantType":"USER","participantId":9,"role":"KING"})"));
    }
    {
        auto c = base<RequestReallocCommand>(48);
        c.target = ReallocTarget::CONSUMER;
        cases.push_back(writeCase("ReallocConsumer", c, R"({"command":"request-realloc","sequence":48,"target":"CONSUMER"})"));
    }
    {
        auto c = base<RequestASRCommand>(49);
        cases.push_back(writeCase("RequestAsrWithoutStart", c, R"({"command":"request-asr","sequence":49})"));
        c.start = true;
        cases.push_back(writeCase("RequestAsrStart", c, R"({"command":"request-asr","sequence":49,"start":true})"));
        auto c2 = base<RequestASRCommand2>(50);
        cases.push_back(writeCase("RequestAsr2AlwaysWritesStart", c2, R"({"command":"request-asr","sequence":50,"start":false})"));
    }
    {
        auto c = base<ChatMessageCommand>(51);
        c.message = "hello \"world\"";
        cases.push_back(writeCase("ChatToEveryone", c, R"({"command":"chat-message","sequence":51,"message":"hello \"world\""})"));
        c.message = JsonValue::Object{{"text", "hi"}, {"attachments", JsonValue::Array{}}};
        c.participantId = 42;
        c.participantType = ParticipantType::USER;
        cases.push_back(writeCase("ChatToOne", c,
                                  R"({"command":"chat-message","sequence":51,"message":{"attachments":[],"text":"hi"},)"
                                  R"("participantId":42,"participantType":"USER"})"));
    }
    {
        auto c = base<ChatHistoryCommand>(52);
        c.offset = 20;
        c.count = 10;
        cases.push_back(writeCase("ChatHistoryPage", c, R"({"command":"chat-history","sequence":52,"offset":20,"count":10})"));
    }
    return cases;
}

std::vector<WriteCase> moderationCommandCases() {
    std::vector<WriteCase> cases;
    cases.push_back(writeCase("PutHandsDown", base<PutHandsDownCommand>(7), R"({"command":"put-hands-down","sequence":7})"));
    {
        auto c = base<PinParticipantCommand>(60);
        c.participantId = "u42:d3";
        cases.push_back(writeCase("PinInTheMainCall", c,
                                  R"({"command":"pin-participant","sequence":60,"participantId":"u42:d3","unpin":false})"));
        c.unpin = true;
        c.roomId = 7;
        cases.push_back(writeCase("UnpinInRoom", c,
                                  R"({"command":"pin-participant","sequence":60,"participantId":"u42:d3","unpin":true,"roomId":7})"));
    }
    {
        auto c = base<UpdateMediaModifiersCommand>(61);
        cases.push_back(writeCase("MediaModifiersNoneSet", c,
                                  R"({"command":"update-media-modifiers","sequence":61,"mediaModifiers":{}})"));
        c.mediaModifiers.denoiseAnn = false;
        cases.push_back(writeCase("MediaModifiersAnnOff", c,
                                  R"({"command":"update-media-modifiers","sequence":61,"mediaModifiers":{"denoiseAnn":false}})"));
        c.mediaModifiers.denoise = true;
        cases.push_back(writeCase("MediaModifiersBoth", c,
                                  R"({"command":"update-media-modifiers","sequence":61,"mediaModifiers":{"denoise":true,"denoiseAnn":false}})"));
    }
    {
        auto c = base<SwitchBackendProcessingCommand>(62);
        cases.push_back(writeCase("BackendProcessingUnset", c, R"({"command":"switch-backend-processing","sequence":62})"));
        c.animoji = true;
        cases.push_back(writeCase("BackendAnimoji", c, R"({"command":"switch-backend-processing","sequence":62,"animoji":true})"));
    }
    {
        auto c = base<ChangeOptionsCommand>(63);
        cases.push_back(writeCase("NoOptions", c, R"({"command":"change-options","sequence":63,"options":{}})"));
        c.options = {{ConversationOption::WAITING_HALL, true}};
        cases.push_back(writeCase("OpenWaitingHall", c, R"({"command":"change-options","sequence":63,"options":{"WAITING_HALL":true}})"));
        c.options = {{ConversationOption::ASR, false}, {ConversationOption::REQUIRE_AUTH_TO_JOIN, true}};
        cases.push_back(writeCase("OptionsInValueOrder", c,
                                  R"({"command":"change-options","sequence":63,"options":{"REQUIRE_AUTH_TO_JOIN":true,"ASR":false}})"));
        c.options = {{ConversationOption::UNKNOWN, true}, {ConversationOption::FEEDBACK, false}};
        cases.push_back(writeCase("UnknownOption", c,
                                  R"({"command":"change-options","sequence":63,"options":{"UNKNOWN":true,"FEEDBACK":false}})"));
    }
    {
        auto c = base<RequestPromotionCommand>(64);
        cases.push_back(writeCase("RequestPromotionUnset", c, R"({"command":"request-promotion","sequence":64})"));
        c.unrequest = true;
        cases.push_back(writeCase("Unrequest", c, R"({"command":"request-promotion","sequence":64,"unrequest":true})"));
    }
    {
        auto c = base<PromoteParticipantCommand>(65);
        cases.push_back(writeCase("PromoteUnset", c, R"({"command":"promote-participant","sequence":65})"));
        c.participantId = "u5";
        c.demote = true;
        cases.push_back(writeCase("Demote", c, R"({"command":"promote-participant","sequence":65,"participantId":"u5","demote":true})"));
        c.participantId.reset();
        cases.push_back(writeCase("DemoteOnly", c, R"({"command":"promote-participant","sequence":65,"demote":true})"));
    }
    {
        auto c = base<AcceptPromotionCommand>(66);
        cases.push_back(writeCase("AcceptPromotion", c, R"({"command":"accept-promotion","sequence":66})"));
        c.reject = false;
        cases.push_back(writeCase("AcceptPromotionNotRejected", c, R"({"command":"accept-promotion","sequence":66,"reject":false})"));
    }
    {
        auto c = base<FeedbackCommand>(67);
        c.key = "like";
        cases.push_back(writeCase("Feedback", c, R"({"command":"feedback","sequence":67,"key":"like"})"));
    }
    {
        auto c = base<AddMovieCommand>(68);
        c.movieId = 9000000000;
        c.gain = 1.0;
        c.metadata.title = "Trailer";
        cases.push_back(writeCase("AddMovieWithoutThumbnails", c,
                                  R"({"command":"add-movie","sequence":68,"movieId":9000000000,"gain":1.0,"metadata":{"title":"Trailer"}})"));
        c.gain = 0.25;
        c.metadata.thumbnails = std::vector<MovieThumbnail>{{"https://t/1.jpg", 320, 180}, {"https://t/2.jpg", 1280, 720}};
        cases.push_back(writeCase("AddMovieWithThumbnails", c,
                                  R"({"command":"add-movie","sequence":68,"movieId":9000000000,"gain":0.25,"metadata":{"title":"Trailer",)"
                                  R"("thumbnails":[{"url":"https://t/1.jpg","width":320,"height":180},)"
                                  R"({"url":"https://t/2.jpg","width":1280,"height":720}]}})"));
        c.metadata.thumbnails = std::vector<MovieThumbnail>{};
        cases.push_back(writeCase("AddMovieEmptyThumbnails", c,
                                  R"({"command":"add-movie","sequence":68,"movieId":9000000000,"gain":0.25,"metadata":{"title":"Trailer","thumbnails":[]}})"));
    }
    {
        auto c = base<RemoveMovieCommand>(69);
        c.movieId = -1;
        cases.push_back(writeCase("RemoveMovie", c, R"({"command":"remove-movie","sequence":69,"movieId":-1})"));
    }
    {
        auto c = base<UpdateMovieCommand>(70);
        c.movieId = 5;
        cases.push_back(writeCase("UpdateMovieIdOnly", c, R"({"command":"update-movie","sequence":70,"movieId":5})"));
        c.gain = 0.5;
        c.pause = true;
        c.offset = -30;
        c.mute = false;
        cases.push_back(writeCase("UpdateMovieEverything", c,
                                  R"({"command":"update-movie","sequence":70,"movieId":5,"gain":0.5,"pause":true,"offset":-30,"mute":false})"));
        c.gain.reset();
        c.pause.reset();
        cases.push_back(writeCase("UpdateMovieOffsetAndMute", c,
                                  R"({"command":"update-movie","sequence":70,"movieId":5,"offset":-30,"mute":false})"));
    }
    {
        auto c = base<CreateDumpsCommand>(71);
        c.durationSeconds = 120;
        cases.push_back(writeCase("CollectDebugDump", c, R"({"command":"collect-debug-dump","sequence":71,"durationSeconds":120})"));
    }
    {
        auto start = base<StartASRCommand>(72);
        cases.push_back(writeCase("AsrStartMainCall", start, R"({"command":"asr-start","sequence":72})"));
        start.roomId = 3;
        cases.push_back(writeCase("AsrStartInRoom", start, R"({"command":"asr-start","sequence":72,"roomId":3})"));
        auto stop = base<StopASRCommand>(73);
        cases.push_back(writeCase("AsrStopMainCall", stop, R"({"command":"asr-stop","sequence":73})"));
        stop.roomId = 0;
        cases.push_back(writeCase("AsrStopInRoom", stop, R"({"command":"asr-stop","sequence":73,"roomId":0})"));
    }
    return cases;
}

std::vector<WriteCase> roomCommandCases() {
    std::vector<WriteCase> cases;
    cases.push_back(writeCase("RemoveWaitingHallParticipants", base<RemoveWHParticipants>(8),
                              R"({"command":"remove-wh-participants","sequence":8})"));
    {
        auto c = base<RecoverCommand>(80);
        c.stamp = 1700000000123;
        cases.push_back(writeCase("Recover", c, R"({"command":"recover","sequence":80,"stamp":1700000000123})"));
        c.stamp = 0;
        cases.push_back(writeCase("RecoverFromZero", c, R"({"command":"recover","sequence":80,"stamp":0})"));
    }
    {
        auto c = base<GetWaitingHallCommand>(81);
        cases.push_back(writeCase("WaitingHallFirstPage", c, R"({"command":"get-waiting-hall","sequence":81})"));
        c.fromId = WaitingHallParticipantId{17, "x"};
        c.count = 50;
        c.backward = true;
        cases.push_back(writeCase("WaitingHallNextPage", c,
                                  R"({"command":"get-waiting-hall","sequence":81,"fromId":{"addedTs":17,"id":"x"},"count":50,"backward":true})"));
    }
    {
        auto c = base<GetParticipantListChunk>(82);
        c.listType = ParticipantListType::GRID;
        c.count = 25;
        cases.push_back(writeCase("GridChunk", c, R"({"command":"get-participant-list-chunk","sequence":82,"listType":"GRID","count":25})"));
        c.listType = ParticipantListType::ADMIN;
        c.count = -25;
        c.roomId = 4;
        cases.push_back(writeCase("AdminChunkBackwardsInRoom", c,
                                  R"({"command":"get-participant-list-chunk","sequence":82,"listType":"ADMIN","count":-25,"roomId":4})"));
        c.listType = ParticipantListType::UNKNOWN;
        c.roomId.reset();
        cases.push_back(writeCase("UnknownListType", c,
                                  R"({"command":"get-participant-list-chunk","sequence":82,"listType":"UNKNOWN","count":-25})"));
    }
    {
        auto c = base<GetParticipants>(83);
        cases.push_back(writeCase("GetParticipantsNothing", c, R"({"command":"get-participants","sequence":83})"));
        c.participantIds = std::vector<std::string>{};
        cases.push_back(writeCase("GetParticipantsEmptyIdList", c, R"({"command":"get-participants","sequence":83,"participantIds":[]})"));
        c.participantIds = std::vector<std::string>{"u1", "g2:d1"};
        c.externalIds = std::vector<ExternalId>{{"e1", ExternalIdType::ANONYM}};
        cases.push_back(writeCase("GetParticipantsByBothIds", c,
                                  R"({"command":"get-participants","sequence":83,"participantIds":["u1","g2:d1"],)"
                                  R"("externalIds":[{"id":"e1","type":"ANONYM"}]})"));
    }
    {
        auto c = base<UpdateRoomsCommand>(84);
        cases.push_back(writeCase("UpdateNoRooms", c, R"({"command":"update-rooms","sequence":84,"rooms":[]})"));
        c.rooms = {makeRoomRenameEntry(7, "B"), makeNewRoomEntry(std::nullopt, std::nullopt)};
        cases.push_back(writeCase("RenameAndCreate", c,
                                  R"({"command":"update-rooms","sequence":84,"rooms":[{"id":7,"name":"B","active":false},)"
                                  R"({"participantCount":1000,"active":false}]})"));
        c.rooms = {makeNewRoomEntry("Team A", 600u)};
        c.assignRandomly = true;
        cases.push_back(writeCase("CreateNamedWithCountdown", c,
                                  R"({"command":"update-rooms","sequence":84,"rooms":[{"name":"Team A","countdownSec":600,)"
                                  R"("participantCount":1000,"active":false}],"assignRandomly":true})"));
        Room full;
        full.id = 1;
        full.participantIds = std::vector<std::string>{"u1", "u2"};
        full.pinnedParticipantId = "u2";
        c.rooms = {full};
        c.assignRandomly = false;
        cases.push_back(writeCase("RoomWithParticipants", c,
                                  R"({"command":"update-rooms","sequence":84,"rooms":[{"id":1,"participantIds":["u1","u2"],)"
                                  R"("pinnedParticipantId":"u2"}],"assignRandomly":false})"));
    }
    {
        auto c = base<ActivateRoomsCommand>(85);
        cases.push_back(writeCase("ActivateNoRooms", c, R"({"command":"activate-rooms","sequence":85,"roomIds":[]})"));
        c.roomIds = {3, 1, 2};
        c.deactivate = true;
        cases.push_back(writeCase("DeactivateInListOrder", c,
                                  R"({"command":"activate-rooms","sequence":85,"roomIds":[3,1,2],"deactivate":true})"));
    }
    {
        auto c = base<SwitchRoomCommand>(86);
        cases.push_back(writeCase("SwitchToMainCall", c, R"({"command":"switch-room","sequence":86})"));
        c.toRoomId = 2;
        cases.push_back(writeCase("SwitchSelfToRoom", c, R"({"command":"switch-room","sequence":86,"toRoomId":2})"));
        c.participantId = "u9";
        cases.push_back(writeCase("MoveOtherToRoom", c, R"({"command":"switch-room","sequence":86,"toRoomId":2,"participantId":"u9"})"));
    }
    {
        auto c = base<RemoveRoomsCommand>(87);
        c.roomIds = {9223372036854775807};
        cases.push_back(writeCase("RemoveRooms", c, R"({"command":"remove-rooms","sequence":87,"roomIds":[9223372036854775807]})"));
    }
    {
        auto c = base<GetRoomsCommand>(88);
        cases.push_back(writeCase("GetRooms", c, R"({"command":"get-rooms","sequence":88})"));
        c.withParticipants = true;
        cases.push_back(writeCase("GetRoomsWithParticipants", c, R"({"command":"get-rooms","sequence":88,"withParticipants":true})"));
    }
    return cases;
}

class CommandWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CommandWriteTest, WritesExactCompactTextAndReadsBackEqual) {
    const auto& c = GetParam();
    const std::string text = c.write();
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(c.readsBackEqual(text)) << text;
}

std::string caseName(const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(CallCommands, CommandWriteTest, ::testing::ValuesIn(callCommandCases()), caseName);
INSTANTIATE_TEST_SUITE_P(ControlCommands, CommandWriteTest, ::testing::ValuesIn(controlCommandCases()), caseName);
INSTANTIATE_TEST_SUITE_P(ModerationCommands, CommandWriteTest, ::testing::ValuesIn(moderationCommandCases()), caseName);
INSTANTIATE_TEST_SUITE_P(RoomCommands, CommandWriteTest, ::testing::ValuesIn(roomCommandCases()), caseName);

// An option we have no text for goes out under the empty name, never as
// "UNKNOWN" or as some other option; it cannot be read back as itself.
TEST(CommandWrite, OptionsWithoutATextAreWrittenUnderTheEmptyName) {
    auto c = base<ChangeOptionsCommand>(1);
    c.options = {{static_cast<ConversationOption>(9), true}, {ConversationOption::AUDIENCE_MODE, false}};
    EXPECT_EQ(meta::toCompactJson(c), R"({"command":"change-options","sequence":1,"options":{"AUDIENCE_MODE":false,"":true}})");
}

TEST(CommandWrite, ListTypesOutsideTheTableAreWrittenUnknown) {
    auto c = base<GetParticipantListChunk>(1);
    c.listType = static_cast<ParticipantListType>(4);
    c.count = 1;
    EXPECT_EQ(meta::toCompactJson(c), R"({"command":"get-participant-list-chunk","sequence":1,"listType":"UNKNOWN","count":1})");
}

TEST(CommandWrite, HangupReasonOutsideTheTableIsWrittenUnknown) {
    auto c = base<HangupCommand>(2);
    c.reason = static_cast<HangupReason>(17);
    EXPECT_EQ(meta::toCompactJson(c), R"({"command":"hangup","sequence":2,"reason":"UNKNOWN"})");
    c.reason = static_cast<HangupReason>(255);
    EXPECT_EQ(meta::toCompactJson(c), R"({"command":"hangup","sequence":2,"reason":"UNKNOWN"})");
}

TEST(CommandWrite, EnumerationsOutsideTheirTablesAreWrittenUnknown) {
    auto c = base<MuteParticipantCommand>(1);
    c.muteStates = std::map<MediaType, MuteState>{{static_cast<MediaType>(9), static_cast<MuteState>(9)}};
    c.requestedMedia = std::vector<MediaType>{static_cast<MediaType>(6)};
    EXPECT_EQ(meta::toCompactJson(c),
              R"({"command":"mute-participant","sequence":1,"muteStates":{"UNKNOWN":"UNKNOWN"},"requestedMedia":["UNKNOWN"]})");
}

// A non-finite figure has no JSON form; writing refuses rather than sending a
// key without a value.
TEST(CommandWrite, NonFiniteNumbersAreRefused) {
    auto custom = base<CustomDataCommand>(1);
    custom.data.sdk = SdkNetworkStats{std::numeric_limits<float>::quiet_NaN(), 0.f};
    EXPECT_THROW(meta::toCompactJson(custom), vadiz::StructCerealizationError);
    custom.data.sdk = SdkNetworkStats{0.f, std::numeric_limits<float>::infinity()};
    EXPECT_THROW(meta::toCompactJson(custom), vadiz::StructCerealizationError);

    auto transmit = base<TransmitDataCommand>(2);
    transmit.data = JsonValue::Array{1, std::numeric_limits<double>::infinity()};
    try {
        meta::toCompactJson(transmit);
        FAIL() << "expected an error";
    } catch (const vadiz::StructCerealizationError& e) {
        EXPECT_STREQ(e.what(), "JSON writing failed - number is not finite");
    }
}

TEST(CommandWrite, NetworkFiguresCompareWithinOneThousandth) {
    EXPECT_EQ((SdkNetworkStats{1.0f, 0.5f}), (SdkNetworkStats{1.0009f, 0.5f}));
    EXPECT_NE((SdkNetworkStats{1.0f, 0.5f}), (SdkNetworkStats{1.0011f, 0.5f}));
    EXPECT_NE((SdkNetworkStats{1.0f, 0.5f}), (SdkNetworkStats{1.0f, 0.4985f}));
}

// Equality takes the envelope first, then every own field; an empty optional
// equals only an empty one.
TEST(CommandWrite, EqualityCoversEnvelopeAndOwnFields) {
    auto pin = base<PinParticipantCommand>(1);
    pin.participantId = "u1";
    auto other = pin;
    EXPECT_EQ(pin, other);
    other.sequence = 2;
    EXPECT_NE(pin, other);
    other = pin;
    other.command = "pin";
    EXPECT_NE(pin, other);
    other = pin;
    other.roomId = 0;
    EXPECT_NE(pin, other);

    auto movie = base<UpdateMovieCommand>(1);
    auto sameMovie = movie;
    movie.gain = 0.0;
    sameMovie.gain = -0.0;
    EXPECT_EQ(movie, sameMovie);
    sameMovie.gain = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(movie, sameMovie);

    auto options = base<ChangeOptionsCommand>(1);
    options.options = {{ConversationOption::ASR, true}};
    auto otherOptions = options;
    otherOptions.options[ConversationOption::ASR] = false;
    EXPECT_NE(options, otherOptions);
}

TEST(CommandWrite, WireNamesOfCommands) {
    EXPECT_STREQ(AcceptCallCommand::kWireName, "accept-call");
    EXPECT_STREQ(UpdateDisplayLayoutCommand::kWireName, "update-display-layout");
    EXPECT_STREQ(RequestASRCommand::kWireName, RequestASRCommand2::kWireName);
    EXPECT_STREQ(MuteParticipantCommand::kWireName, "mute-participant");
    EXPECT_STREQ(CreateDumpsCommand::kWireName, "collect-debug-dump");
    EXPECT_STREQ(StartASRCommand::kWireName, "asr-start");
    EXPECT_STREQ(StopASRCommand::kWireName, "asr-stop");
    EXPECT_STREQ(RemoveWHParticipants::kWireName, "remove-wh-participants");
}

} // namespace
} // namespace vadiz::signaling
