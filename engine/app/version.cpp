/*
 * Hands out the SURVIVAL_VERSION build setting as a string view.
 */
#include "engine/app/version.h"

namespace survival::app {

std::string_view Version() {
    return SURVIVAL_VERSION;
}

}  // namespace survival::app
