#pragma once

namespace comfort {
/// Registers the language window and the switches' look with the content registry.
void registerTypes();
}  // namespace comfort
