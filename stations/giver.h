// A giver station: makes gifts of one kind and hands them to the player standing beside it.
#pragma once

#include "engine/scene/component.h"

namespace stations {

class Giver : public engine::Component {};

}  // namespace stations
