#include <stdexcept>
#include <utility>

#include "media/base/media_engine.h"

namespace cricket {

CompositeMediaEngine::CompositeMediaEngine(std::unique_ptr<VoiceEngineInterface> voice,
                                           std::unique_ptr<VideoEngineInterface> video)
    : m_voice(std::move(voice)), m_video(std::move(video)) {
  if (!m_voice || !m_video) throw std::invalid_argument("a media engine needs a voice and a video engine");
}

CompositeMediaEngine::~CompositeMediaEngine() = default;

}  // namespace cricket
