/*
 * Hands out one shared logger per name from spdlog's registry.
 */
#include "pkg_core/logging.hpp"

#include <mutex>

#include <spdlog/spdlog.h>

namespace core {

std::shared_ptr<spdlog::logger> namedLogger(const std::string& name) {
    static std::mutex mutex;
    // Makes lookup and registration one step; spdlog throws when a name is registered twice.
    std::lock_guard lock(mutex);
    if (auto existing = spdlog::get(name)) return existing;
    auto logger = std::make_shared<spdlog::logger>(name);  // no sinks: records are dropped
    logger->set_level(spdlog::level::trace);
    spdlog::register_logger(logger);
    return logger;
}

}  // namespace core
