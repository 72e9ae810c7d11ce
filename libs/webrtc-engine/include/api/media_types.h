#pragma once

// The kind of media an m-section, a track, a sender or a receiver carries.
// Plain enumeration; any thread.

#include <string>

namespace cricket {

enum MediaType {
  MEDIA_TYPE_AUDIO,
  MEDIA_TYPE_VIDEO,
  MEDIA_TYPE_DATA,
  MEDIA_TYPE_UNSUPPORTED,
};

// "audio", "video", "data", or "" for anything else.
inline std::string MediaTypeToString(MediaType type) {
  switch (type) {
    case MEDIA_TYPE_AUDIO:
      return "audio";
    case MEDIA_TYPE_VIDEO:
      return "video";
    case MEDIA_TYPE_DATA:
      return "data";
    case MEDIA_TYPE_UNSUPPORTED:
      break;
  }
  return "";
}

}  // namespace cricket
