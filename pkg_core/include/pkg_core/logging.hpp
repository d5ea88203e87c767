#pragma once
// Named loggers without a sink: records are dropped unless a sink is attached (tests do).
// Levels map as: configuration -> debug, information -> info, severe -> err.
#include <memory>
#include <string>

namespace spdlog { class logger; }

namespace core {

// The logger of that name, created on first use with no sinks and the lowest level.
std::shared_ptr<spdlog::logger> namedLogger(const std::string& name);

}  // namespace core
