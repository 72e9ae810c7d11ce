#pragma once

// The media engine a peer-connection factory is assembled from: a voice
// engine and a video engine, owned together by a CompositeMediaEngine that
// the caller moves into PeerConnectionFactoryDependencies::media_engine.
// Over webrtcbin the engines only carry what the factory's media side is
// made of (devices, processing, codec factories); the factory takes it out
// when it is created.

#include <memory>

namespace cricket {

class VoiceEngineInterface {
public:
  virtual ~VoiceEngineInterface() = default;
};

class VideoEngineInterface {
public:
  virtual ~VideoEngineInterface() = default;
};

class MediaEngineInterface {
public:
  virtual ~MediaEngineInterface() = default;
  virtual VoiceEngineInterface& voice() = 0;
  virtual VideoEngineInterface& video() = 0;
};

class CompositeMediaEngine : public MediaEngineInterface {
public:
  // Both engines are required.
  CompositeMediaEngine(std::unique_ptr<VoiceEngineInterface> voice, std::unique_ptr<VideoEngineInterface> video);
  ~CompositeMediaEngine() override;

  VoiceEngineInterface& voice() override { return *m_voice; }
  VideoEngineInterface& video() override { return *m_video; }

private:
  const std::unique_ptr<VoiceEngineInterface> m_voice;
  const std::unique_ptr<VideoEngineInterface> m_video;
};

}  // namespace cricket
