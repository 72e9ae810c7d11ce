#pragma once

// The audio device module under its older include path.

#include "api/audio/audio_device.h"
