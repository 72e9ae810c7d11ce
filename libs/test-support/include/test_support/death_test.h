#pragma once

// For death tests of checks that stop the process. The report goes through
// spdlog's default logger, while gtest reads only the dying child's stderr.

#include <memory>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace test_support {

// Call first inside the death statement: from then on the child logs to
// stderr only, unbuffered.
inline void logToStderr() {
    auto logger = std::make_shared<spdlog::logger>("death-test", std::make_shared<spdlog::sinks::stderr_sink_st>());
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(std::move(logger));
}

}  // namespace test_support
