// AudioDeviceModule::Create: the GStreamer module for every Linux layer, the
// silent one for kDummyAudio.

#include "api/audio/audio_device.h"
#include "audio_device/dummy_audio_device_module.h"
#include "audio_device/gst_audio_device_module.h"
#include "rtc_base/ref_counted_object.h"

namespace webrtc {

rtc::scoped_refptr<AudioDeviceModule> AudioDeviceModule::Create(AudioLayer audio_layer,
                                                                TaskQueueFactory* /*task_queue_factory*/) {
  // The module runs its own audio threads; it needs no task queue.
  switch (audio_layer) {
    case kPlatformDefaultAudio:
    case kLinuxAlsaAudio:
    case kLinuxPulseAudio:
      return rtc::scoped_refptr<AudioDeviceModule>(
          new rtc::RefCountedObject<webrtc_engine::GstAudioDeviceModule>(audio_layer));
    case kDummyAudio:
      return rtc::scoped_refptr<AudioDeviceModule>(new rtc::RefCountedObject<webrtc_engine::DummyAudioDeviceModule>());
    default:
      return nullptr;
  }
}

}  // namespace webrtc
