// The stations' shares of the saved level (purchase points, takers, machine outputs).
#pragma once

namespace progress {
void registerStationParts();
}
