#include "Platform.h"

#include "QtPlatform.h"

namespace textquarry {

namespace {

std::unique_ptr<Platform>& installedPlatform() {
    static std::unique_ptr<Platform> platform;
    return platform;
}

} // namespace

Platform& Platform::current() {
    std::unique_ptr<Platform>& platform = installedPlatform();
    if (!platform)
        platform = std::make_unique<QtPlatform>();
    return *platform;
}

std::unique_ptr<Platform> Platform::install(std::unique_ptr<Platform> platform) {
    installedPlatform().swap(platform);
    return platform;
}

} // namespace textquarry
