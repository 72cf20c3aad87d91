/*
 * Owns the installed platform in a function-local static; install swaps the new one in and returns
 * the previous one, null on the first install.
 */
#include "Platform.h"

namespace textquarry {

namespace {

std::unique_ptr<Platform>& installedPlatform() {
    static std::unique_ptr<Platform> platform;
    return platform;
}

} // namespace

Platform* Platform::installed() {
    return installedPlatform().get();
}

std::unique_ptr<Platform> Platform::install(std::unique_ptr<Platform> platform) {
    installedPlatform().swap(platform);
    return platform;
}

} // namespace textquarry
