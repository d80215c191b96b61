#pragma once

#include "engine/core/component_registry.h"

namespace survival {

/// Every component type that content may name, from every module of the program.
ComponentRegistry AllComponents();

}  // namespace survival
