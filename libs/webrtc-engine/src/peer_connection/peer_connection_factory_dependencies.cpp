#include "api/audio/audio_device.h"
#include "api/audio/audio_frame_processor.h"
#include "api/audio/audio_mixer.h"
#include "api/audio_codecs/audio_decoder_factory.h"
#include "api/audio_codecs/audio_encoder_factory.h"
#include "api/call/call_factory_interface.h"
#include "api/field_trials_view.h"
#include "api/peer_connection_interface.h"
#include "api/rtc_event_log/rtc_event_log_factory.h"
#include "api/task_queue/task_queue_factory.h"
#include "api/video_codecs/video_decoder_factory.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "media/base/media_engine.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc {

// Out of line: the members' types are only declared in the header.
PeerConnectionFactoryDependencies::PeerConnectionFactoryDependencies() = default;
PeerConnectionFactoryDependencies::PeerConnectionFactoryDependencies(PeerConnectionFactoryDependencies&&) = default;
PeerConnectionFactoryDependencies& PeerConnectionFactoryDependencies::operator=(PeerConnectionFactoryDependencies&&) =
    default;
PeerConnectionFactoryDependencies::~PeerConnectionFactoryDependencies() = default;

}  // namespace webrtc
