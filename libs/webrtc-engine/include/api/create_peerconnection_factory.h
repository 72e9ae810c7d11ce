#pragma once

// Builds the peer-connection factory over GStreamer's webrtcbin. Takes the
// three media-stack threads (which the caller owns and keeps running until
// the factory and every peer connection are gone), the task-queue factory,
// the field trials and the video codec factories; the factory keeps them for
// the media it sets up. Null when GStreamer or one of the plugins the engine
// needs is missing.

#include <memory>

#include "api/field_trials_view.h"
#include "api/peer_connection_interface.h"
#include "api/scoped_refptr.h"
#include "api/task_queue/task_queue_factory.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc {

class VideoEncoderFactory;
class VideoDecoderFactory;

// Any thread may call it; the signaling thread must be running. A null
// signaling thread stands for rtc::Thread::Current(); a null worker or
// network thread for the signaling thread. The codec factories are only
// declared here: a caller that passes them (even as nullptr) includes
// api/video_codecs/video_encoder_factory.h and video_decoder_factory.h.
rtc::scoped_refptr<PeerConnectionFactoryInterface> CreatePeerConnectionFactory(
    rtc::Thread* network_thread, rtc::Thread* worker_thread, rtc::Thread* signaling_thread,
    std::unique_ptr<TaskQueueFactory> task_queue_factory, std::unique_ptr<FieldTrialsView> field_trials,
    std::unique_ptr<VideoEncoderFactory> video_encoder_factory,
    std::unique_ptr<VideoDecoderFactory> video_decoder_factory);

// The same from one record, with the audio side as well: the factory
// registers with the audio device module (Init, RegisterAudioCallback),
// starts recording when the first microphone source is made and playout
// when the first remote audio track arrives, takes captured audio through
// the audio processing module to the microphone sources, and plays the mix
// of the remote tracks (also the echo reference of the module). Any thread;
// the signaling and worker threads must be running. Null when GStreamer or
// one of the plugins the engine needs is missing. A caller that fills the
// audio fields includes their headers (api/audio/...).
rtc::scoped_refptr<PeerConnectionFactoryInterface> CreateModularPeerConnectionFactory(
    PeerConnectionFactoryDependencies dependencies);

}  // namespace webrtc
