// Low-poly unit meshes for the engine's primitive kinds (see engine::render::Primitive), built
// once on the CPU. Triangles are front-facing (counter-clockwise on screen) when seen from
// outside in the engine's space.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/render_frame.h"

namespace app::gl {

struct MeshVertex {
    engine::Vec3 position;
    engine::Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

MeshData buildPrimitiveMesh(engine::render::Primitive primitive);

}  // namespace app::gl
