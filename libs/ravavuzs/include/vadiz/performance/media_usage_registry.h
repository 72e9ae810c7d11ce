#pragma once

#include <string>
#include <vector>

namespace vadiz {

// The media kinds of the local participant in use ("CAMERA", "SCREEN",
// "ANIMOJI", "MICROPHONE"), kept by the call's transport code and read from
// other queues: implementations guard the set with their own lock. Shared by
// the call implementation; readers hold it weakly.
class IMediaUsageRegistry {
public:
    virtual ~IMediaUsageRegistry() = default;

    virtual std::vector<std::string> list() const = 0;
};

}  // namespace vadiz
