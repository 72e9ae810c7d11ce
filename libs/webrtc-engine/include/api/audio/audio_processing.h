#pragma once

// Newer home of the audio processing interface; the declarations live in
// modules/audio_processing/include/audio_processing.h.

#include "modules/audio_processing/include/audio_processing.h"
