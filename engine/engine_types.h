// Registers the engine's own component, asset and record types with the content registry.
#pragma once

namespace engine {
void registerEngineTypes();
}
