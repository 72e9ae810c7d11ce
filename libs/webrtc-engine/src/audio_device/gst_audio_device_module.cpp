#include "audio_device/gst_audio_device_module.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstring>

#include "gst/gst_ptr.h"
#include "gst/gst_runtime.h"
#include "rtc_base/logging.h"

namespace webrtc_engine {

using webrtc::gst::GObjectPtr;

namespace {

constexpr size_t kChunkFrames = GstAudioDeviceModule::kSampleRateHz / 100;
constexpr GstClockTime kChunkDuration = 10 * GST_MSECOND;
// What the capture side adds before the transport sees a chunk: about one
// chunk waiting in the appsink.
constexpr uint32_t kCaptureDelayMs = 10;
// How far the playout thread may run ahead of the sink.
constexpr size_t kPlayoutQueueChunks = 4;

const char* deviceClass(AudioDirection direction) {
  return direction == AudioDirection::kRecording ? "Audio/Source" : "Audio/Sink";
}

std::string rawCaps(size_t channels) {
  return "audio/x-raw,format=S16LE,layout=interleaved,rate=" + std::to_string(GstAudioDeviceModule::kSampleRateHz) +
         ",channels=" + std::to_string(channels);
}

GParamSpec* findWritable(GObject* object, const char* name, GType type) {
  GParamSpec* param = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
  if (param == nullptr || param->value_type != type) return nullptr;
  const auto needed = static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_WRITABLE);
  return (param->flags & needed) == needed ? param : nullptr;
}

// The element itself, or the first element inside it, with a readable and
// writable property `name` of `type` (pulsesrc's "volume", a volume
// element's, audiotestsrc's).
GObjectPtr<GObject> findControl(GstElement* element, const char* name, GType type) {
  if (element == nullptr) return {};
  if (findWritable(G_OBJECT(element), name, type) != nullptr) return GObjectPtr<GObject>::ref(G_OBJECT(element));
  if (!GST_IS_BIN(element)) return {};
  GObjectPtr<GObject> found;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(element));
  GValue item = G_VALUE_INIT;
  bool done = false;
  while (!done && !found) {
    switch (gst_iterator_next(it, &item)) {
      case GST_ITERATOR_OK: {
        auto* child = G_OBJECT(g_value_get_object(&item));
        if (findWritable(child, name, type) != nullptr) found = GObjectPtr<GObject>::ref(child);
        g_value_reset(&item);
        break;
      }
      case GST_ITERATOR_RESYNC:
        gst_iterator_resync(it);
        break;
      default:
        done = true;
    }
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return found;
}

// The unity point of a volume property: 1.0, or its maximum when lower.
double unityVolume(GObject* object) {
  GParamSpec* param = findWritable(object, "volume", G_TYPE_DOUBLE);
  return param == nullptr ? 1.0 : std::min(1.0, G_PARAM_SPEC_DOUBLE(param)->maximum);
}

std::string stringProperty(GObject* object, const char* name) {
  GParamSpec* param = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
  if (param == nullptr || param->value_type != G_TYPE_STRING || (param->flags & G_PARAM_READABLE) == 0) return {};
  gchar* value = nullptr;
  g_object_get(object, name, &value, nullptr);
  std::string text = value != nullptr ? value : "";
  g_free(value);
  return text;
}

// An id that stays the same for a device across runs and plug cycles: the
// sound server's name of it where there is one, else the card address.
std::string guidOf(GstDevice* device) {
  std::string internal = stringProperty(G_OBJECT(device), "internal-name");
  if (!internal.empty()) return internal;
  std::string guid;
  if (GstStructure* props = gst_device_get_properties(device)) {
    for (const char* key : {"node.name", "object.path", "device.name", "alsa.card", "device.bus_path"}) {
      if (const GValue* value = gst_structure_get_value(props, key)) {
        gchar* text = g_strdup_value_contents(value);
        guid = std::string(key) + "=" + text;
        g_free(text);
        if (std::strcmp(key, "alsa.card") == 0) {
          if (const GValue* dev = gst_structure_get_value(props, "alsa.device")) {
            gchar* devText = g_strdup_value_contents(dev);
            guid += std::string(",") + devText;
            g_free(devText);
          }
        }
        break;
      }
    }
    gst_structure_free(props);
  }
  if (!guid.empty()) return guid;
  gchar* name = gst_device_get_display_name(device);
  gchar* klass = gst_device_get_device_class(device);
  guid = std::string(klass != nullptr ? klass : "") + ":" + (name != nullptr ? name : "");
  g_free(name);
  g_free(klass);
  return guid;
}

bool isDefault(GstDevice* device) {
  gboolean value = FALSE;
  if (GstStructure* props = gst_device_get_properties(device)) {
    if (!gst_structure_get_boolean(props, "is-default", &value)) value = FALSE;
    gst_structure_free(props);
  }
  return value != FALSE;
}

// Two channels when the device's caps allow them (or say nothing).
bool offersStereo(GstDevice* device) {
  GstCaps* caps = gst_device_get_caps(device);
  if (caps == nullptr) return true;
  bool stereo = gst_caps_is_any(caps) || gst_caps_get_size(caps) == 0;
  for (guint i = 0; !stereo && i < gst_caps_get_size(caps); ++i) {
    const GValue* channels = gst_structure_get_value(gst_caps_get_structure(caps, i), "channels");
    if (channels == nullptr) {
      stereo = true;
    } else if (G_VALUE_HOLDS_INT(channels)) {
      stereo = g_value_get_int(channels) >= 2;
    } else if (GST_VALUE_HOLDS_INT_RANGE(channels)) {
      stereo = gst_value_get_int_range_max(channels) >= 2;
    } else {
      stereo = true;  // a list: let audioconvert sort it out
    }
  }
  gst_caps_unref(caps);
  return stereo;
}

std::string errorText(GstMessage* message) {
  GError* error = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(message, &error, &debug);
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  g_free(debug);
  return text;
}

// Empties the bus (nothing else reads it) and returns the first error.
std::optional<std::string> drainBus(GstElement* pipeline) {
  std::optional<std::string> error;
  GstBus* bus = gst_element_get_bus(pipeline);
  while (GstMessage* message = gst_bus_pop(bus)) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && !error) error = errorText(message);
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  return error;
}

}  // namespace

struct GstAudioDeviceModule::Slot {
  AudioDeviceEntry entry;
  // One of: a provider's device, a pipeline description, an auto element.
  GObjectPtr<GstDevice> device;
  std::string description;
  const char* autoFactory = nullptr;
  bool stereo = true;

  Slot copy() const { return Slot{entry, GObjectPtr<GstDevice>::ref(device.get()), description, autoFactory, stereo}; }
};

struct GstAudioDeviceModule::Stream {
  AudioDirection direction = AudioDirection::kRecording;
  std::vector<Slot> slots;
  // The opened device's element, kept across streams of the same device.
  GObjectPtr<GstElement> element;
  GObjectPtr<GstElement> pipeline;
  GstElement* app = nullptr;  // appsink or appsrc, owned by the pipeline
  size_t channels = 1;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
};

GstAudioDeviceModule::GstAudioDeviceModule(AudioLayer layer, Options options)
    : AudioDeviceModuleBase(layer),
      m_options(std::move(options)),
      m_recording(std::make_unique<Stream>()),
      m_playout(std::make_unique<Stream>()) {
  m_playout->direction = AudioDirection::kPlayout;
}

GstAudioDeviceModule::~GstAudioDeviceModule() {
  Terminate();
}

GstAudioDeviceModule::Stream& GstAudioDeviceModule::stream(AudioDirection direction) const {
  return direction == AudioDirection::kRecording ? *m_recording : *m_playout;
}

bool GstAudioDeviceModule::StreamFailed(AudioDirection direction) const {
  return stream(direction).failed;
}

// The device providers for audio, started once: a started provider follows
// plugging and keeps its list, where an unstarted one would be probed (a new
// connection to the sound server) on every count. GStreamer's device monitor
// would probe the ones that failed to start on every call (and the pulse one
// leaks a context each time when no server runs), so they are kept here and
// the failed ones dropped. Providers that a better one hides (alsa behind
// pulse) are left out as the monitor would.
void GstAudioDeviceModule::startProviders() {
  std::vector<GstDeviceProvider*> started;
  GList* factories = gst_device_provider_factory_list_get_device_providers(GST_RANK_MARGINAL);
  for (GList* item = factories; item != nullptr; item = item->next) {
    auto* factory = GST_DEVICE_PROVIDER_FACTORY(item->data);
    if (!gst_device_provider_factory_has_classes(factory, "Audio/Source") &&
        !gst_device_provider_factory_has_classes(factory, "Audio/Sink")) {
      continue;
    }
    GstDeviceProvider* provider = gst_device_provider_factory_get(factory);
    if (provider == nullptr) continue;
    if (gst_device_provider_start(provider)) {
      started.push_back(provider);
    } else {
      gst_object_unref(provider);
    }
  }
  gst_plugin_feature_list_free(factories);
  std::vector<std::string> hidden;
  for (GstDeviceProvider* provider : started) {
    gchar** names = gst_device_provider_get_hidden_providers(provider);
    for (gchar** name = names; name != nullptr && *name != nullptr; ++name) hidden.emplace_back(*name);
    g_strfreev(names);
  }
  for (GstDeviceProvider* provider : started) {
    GstDeviceProviderFactory* factory = gst_device_provider_get_factory(provider);
    const char* name = factory != nullptr ? GST_OBJECT_NAME(factory) : "";
    if (std::find(hidden.begin(), hidden.end(), name) != hidden.end()) {
      gst_device_provider_stop(provider);
      gst_object_unref(provider);
    } else {
      m_providers.push_back(provider);
    }
  }
}

void GstAudioDeviceModule::stopProviders() {
  for (void* provider : m_providers) {
    gst_device_provider_stop(static_cast<GstDeviceProvider*>(provider));
    gst_object_unref(provider);
  }
  m_providers.clear();
}

int32_t GstAudioDeviceModule::BackendInit() {
  // A missing webrtc plugin is no concern of audio devices; GStreamer itself
  // must be up.
  webrtc::gst::GstRuntime::EnsureInitialized();
  if (!gst_is_initialized()) return -1;
  if (m_options.useSystemDevices) startProviders();
  return 0;
}

void GstAudioDeviceModule::BackendTerminate() {
  stopProviders();
  m_recording->slots.clear();
  m_playout->slots.clear();
}

std::vector<AudioDeviceEntry> GstAudioDeviceModule::BackendDevices(AudioDirection direction) {
  Stream& s = stream(direction);
  std::vector<Slot> slots;
  std::optional<Slot> marked;
  for (void* provider : m_providers) {
    // A started provider answers from the list it keeps up to date.
    GList* devices = gst_device_provider_get_devices(static_cast<GstDeviceProvider*>(provider));
    for (GList* item = devices; item != nullptr; item = item->next) {
      auto* device = GST_DEVICE(item->data);
      if (!gst_device_has_classes(device, deviceClass(direction))) continue;
      gchar* name = gst_device_get_display_name(device);
      Slot slot{{name != nullptr ? name : "", guidOf(device)},
                GObjectPtr<GstDevice>::ref(device),
                {},
                nullptr,
                offersStereo(device)};
      g_free(name);
      if (!marked && isDefault(device)) marked = slot.copy();
      slots.push_back(std::move(slot));
    }
    g_list_free_full(devices, gst_object_unref);
  }
  const bool fromProviders = !slots.empty();
  const auto& extras = direction == AudioDirection::kRecording ? m_options.extraSources : m_options.extraSinks;
  for (const ExtraDevice& extra : extras)
    slots.push_back(Slot{{extra.name, extra.guid}, {}, extra.description, nullptr, extra.stereo});
  if (!slots.empty()) {
    Slot fallback;
    if (marked) {
      fallback = std::move(*marked);
    } else if (fromProviders) {
      fallback.autoFactory = direction == AudioDirection::kRecording ? "autoaudiosrc" : "autoaudiosink";
    } else {
      fallback = slots.front().copy();
    }
    fallback.entry.name = fallback.entry.name.empty() ? "Default" : "Default (" + fallback.entry.name + ")";
    fallback.entry.guid = "default";
    slots.insert(slots.begin(), std::move(fallback));
  }
  std::vector<AudioDeviceEntry> entries;
  for (const Slot& slot : slots) entries.push_back(slot.entry);
  s.slots = std::move(slots);
  return entries;
}

bool GstAudioDeviceModule::BackendStereoAvailable(AudioDirection direction, size_t index) const {
  const Stream& s = stream(direction);
  return index < s.slots.size() && s.slots[index].stereo;
}

int32_t GstAudioDeviceModule::BackendOpenDevice(AudioDirection direction, size_t index) {
  Stream& s = stream(direction);
  if (index >= s.slots.size()) return -1;
  const Slot& slot = s.slots[index];
  GstElement* element = nullptr;
  if (slot.device) {
    element = gst_device_create_element(slot.device.get(), nullptr);
  } else if (!slot.description.empty()) {
    GError* error = nullptr;
    element = gst_parse_bin_from_description(slot.description.c_str(), TRUE, &error);
    if (error != nullptr) {
      RTC_LOG(LS_ERROR) << "audio device '" << slot.entry.name << "': bad pipeline description: " << error->message;
      g_error_free(error);
      if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
      element = nullptr;
    }
  } else if (slot.autoFactory != nullptr) {
    element = gst_element_factory_make(slot.autoFactory, nullptr);
  }
  if (element == nullptr) {
    RTC_LOG(LS_ERROR) << "audio device '" << slot.entry.name << "' could not be opened";
    return -1;
  }
  s.element = GObjectPtr<GstElement>::adopt(GST_ELEMENT(gst_object_ref_sink(element)));
  return 0;
}

void GstAudioDeviceModule::BackendCloseDevice(AudioDirection direction) {
  stream(direction).element.reset();
}

int32_t GstAudioDeviceModule::BackendInitStream(AudioDirection direction, size_t channels) {
  Stream& s = stream(direction);
  if (!s.element) return -1;
  const bool recording = direction == AudioDirection::kRecording;
  GstElement* pipeline = gst_pipeline_new(recording ? "adm-capture" : "adm-playout");
  GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* resample = gst_element_factory_make("audioresample", nullptr);
  GstElement* app = gst_element_factory_make(recording ? "appsink" : "appsrc", nullptr);
  if (pipeline == nullptr || convert == nullptr || resample == nullptr || app == nullptr) {
    for (GstElement* e : {pipeline, convert, resample, app}) {
      if (e != nullptr) gst_object_unref(gst_object_ref_sink(e));
    }
    RTC_LOG(LS_ERROR) << "audio device: audioconvert, audioresample or the app elements are missing";
    return -1;
  }
  GstCaps* caps = gst_caps_from_string(rawCaps(channels).c_str());
  if (recording) {
    // Never block the device: old audio goes when the capture thread lags.
    g_object_set(app, "caps", caps, "sync", FALSE, "max-buffers", 50u, "drop", TRUE, nullptr);
  } else {
    const guint64 chunkBytes = kChunkFrames * channels * sizeof(int16_t);
    g_object_set(app, "caps", caps, "format", GST_FORMAT_TIME, "block", TRUE, "max-bytes",
                 static_cast<guint64>(kPlayoutQueueChunks * chunkBytes), nullptr);
  }
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(pipeline), s.element.get(), convert, resample, app, nullptr);
  const bool linked = recording ? gst_element_link_many(s.element.get(), convert, resample, app, nullptr)
                                : gst_element_link_many(app, convert, resample, s.element.get(), nullptr);
  s.pipeline = GObjectPtr<GstElement>::adopt(GST_ELEMENT(gst_object_ref_sink(pipeline)));
  s.app = app;
  s.channels = channels;
  s.failed = false;
  if (!linked || gst_element_set_state(pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
    const std::optional<std::string> error = drainBus(pipeline);
    RTC_LOG(LS_ERROR) << "audio device: cannot open the " << (recording ? "microphone" : "speaker") << ": "
                      << error.value_or(linked ? "state change failed" : "cannot link");
    BackendStopStream(direction);
    return -1;
  }
  return 0;
}

int32_t GstAudioDeviceModule::BackendStartStream(AudioDirection direction) {
  Stream& s = stream(direction);
  if (!s.pipeline) return -1;
  if (gst_element_set_state(s.pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    const std::optional<std::string> error = drainBus(s.pipeline.get());
    RTC_LOG(LS_ERROR) << "audio device: cannot start the "
                      << (direction == AudioDirection::kRecording ? "microphone" : "speaker") << ": "
                      << error.value_or("state change failed");
    gst_element_set_state(s.pipeline.get(), GST_STATE_READY);
    return -1;
  }
  s.stop = false;
  Stream* target = &s;
  s.thread = direction == AudioDirection::kRecording ? std::thread([this, target] { captureLoop(target); })
                                                     : std::thread([this, target] { playoutLoop(target); });
  return 0;
}

void GstAudioDeviceModule::BackendStopStream(AudioDirection direction) {
  Stream& s = stream(direction);
  s.stop = true;
  // Going to NULL flushes: a blocked appsrc push or appsink pull returns.
  if (s.pipeline) gst_element_set_state(s.pipeline.get(), GST_STATE_NULL);
  if (s.thread.joinable()) s.thread.join();
  if (s.pipeline) {
    // The device element stays ours for the next stream.
    if (s.element && GST_OBJECT_PARENT(s.element.get()) == GST_OBJECT(s.pipeline.get())) {
      gst_bin_remove(GST_BIN(s.pipeline.get()), s.element.get());
    }
    s.pipeline.reset();
  }
  s.app = nullptr;
  s.stop = false;
}

void GstAudioDeviceModule::captureLoop(Stream* s) {
  auto* sink = GST_APP_SINK(s->app);
  const size_t chunkSamples = kChunkFrames * s->channels;
  std::vector<int16_t> pending;
  while (!s->stop) {
    if (std::optional<std::string> error = drainBus(s->pipeline.get())) {
      RTC_LOG(LS_ERROR) << "audio device: microphone stopped: " << *error;
      s->failed = true;
      return;
    }
    GstSample* sample = gst_app_sink_try_pull_sample(sink, 20 * GST_MSECOND);
    if (sample == nullptr) continue;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      const size_t count = map.size / sizeof(int16_t);
      const size_t old = pending.size();
      pending.resize(old + count);
      std::memcpy(pending.data() + old, map.data, count * sizeof(int16_t));
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    // The device delivers in its own period; the transport wants 10 ms.
    size_t offset = 0;
    for (; pending.size() - offset >= chunkSamples; offset += chunkSamples) {
      DeliverRecorded(pending.data() + offset, kChunkFrames, s->channels, kSampleRateHz, kCaptureDelayMs);
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(offset));
  }
}

void GstAudioDeviceModule::playoutLoop(Stream* s) {
  auto* source = GST_APP_SRC(s->app);
  std::vector<int16_t> chunk(kChunkFrames * s->channels);
  const size_t bytes = chunk.size() * sizeof(int16_t);
  for (uint64_t n = 0; !s->stop; ++n) {
    if (std::optional<std::string> error = drainBus(s->pipeline.get())) {
      RTC_LOG(LS_ERROR) << "audio device: speaker stopped: " << *error;
      s->failed = true;
      return;
    }
    PullPlayout(chunk.data(), kChunkFrames, s->channels, kSampleRateHz);
    GstBuffer* buffer = gst_buffer_new_memdup(chunk.data(), bytes);
    // Timestamps from the chunk count let the sink's clock pace the pulls.
    GST_BUFFER_PTS(buffer) = n * kChunkDuration;
    GST_BUFFER_DURATION(buffer) = kChunkDuration;
    if (gst_app_src_push_buffer(source, buffer) != GST_FLOW_OK) return;  // flushing: being stopped
  }
}

bool GstAudioDeviceModule::BackendHasVolume(AudioDirection direction) const {
  return static_cast<bool>(findControl(stream(direction).element.get(), "volume", G_TYPE_DOUBLE));
}

bool GstAudioDeviceModule::BackendSetVolume(AudioDirection direction, double volume) {
  GObjectPtr<GObject> control = findControl(stream(direction).element.get(), "volume", G_TYPE_DOUBLE);
  if (!control) return false;
  g_object_set(control.get(), "volume", volume * unityVolume(control.get()), nullptr);
  return true;
}

std::optional<double> GstAudioDeviceModule::BackendVolume(AudioDirection direction) const {
  GObjectPtr<GObject> control = findControl(stream(direction).element.get(), "volume", G_TYPE_DOUBLE);
  if (!control) return std::nullopt;
  double value = 0;
  g_object_get(control.get(), "volume", &value, nullptr);
  return value / unityVolume(control.get());
}

bool GstAudioDeviceModule::BackendHasMute(AudioDirection direction) const {
  return static_cast<bool>(findControl(stream(direction).element.get(), "mute", G_TYPE_BOOLEAN));
}

bool GstAudioDeviceModule::BackendSetMute(AudioDirection direction, bool mute) {
  GObjectPtr<GObject> control = findControl(stream(direction).element.get(), "mute", G_TYPE_BOOLEAN);
  if (!control) return false;
  g_object_set(control.get(), "mute", mute ? TRUE : FALSE, nullptr);
  return true;
}

std::optional<bool> GstAudioDeviceModule::BackendMute(AudioDirection direction) const {
  GObjectPtr<GObject> control = findControl(stream(direction).element.get(), "mute", G_TYPE_BOOLEAN);
  if (!control) return std::nullopt;
  gboolean value = FALSE;
  g_object_get(control.get(), "mute", &value, nullptr);
  return value != FALSE;
}

uint16_t GstAudioDeviceModule::BackendPlayoutDelayMs() const {
  const Stream& s = *m_playout;
  if (s.app == nullptr) return 0;
  guint64 queued = 0;
  g_object_get(s.app, "current-level-bytes", &queued, nullptr);
  const guint64 bytesPerMs = kSampleRateHz / 1000 * s.channels * sizeof(int16_t);
  // What waits in the appsrc plus about one chunk inside the sink.
  return static_cast<uint16_t>(std::min<guint64>(queued / bytesPerMs + 10, UINT16_MAX));
}

}  // namespace webrtc_engine
