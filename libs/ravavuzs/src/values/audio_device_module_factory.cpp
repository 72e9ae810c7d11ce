#include "vadiz/audio_device_module_factory.h"

#include "vadiz/resampling_pcm_data_source.h"

namespace vadiz {

std::unique_ptr<transport::AudioChunkAdaptiveProvider> AudioDeviceModuleFactory::createResamplingPcmDataSource(
    std::shared_ptr<transport::AudioChunkProvider> source) const {
    return std::make_unique<ResamplingPcmDataSource>(std::move(source));
}

}  // namespace vadiz
