// What a scene shows: mesh renderers with materials, the sun, the sea, two-point lines and
// particle effects. The collector turns the active ones into a RenderFrame each frame.
#pragma once

#include <cstring>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/render/render_frame.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

class Camera;
class RenderSystem;

/// What a drawn component is, so the collector needs no casts.
enum class DrawnKind : uint8_t { Mesh, Light, Water, Sky, Line, Particles };

/// Base of the components the collector draws: each one is listed with the world's
/// RenderSystem while it is enabled on an active object, so a frame reads that list and walks
/// no scene.
class Drawn : public Component {
  public:
    DrawnKind drawnKind() const { return kind_; }
    void onEnable() override;
    void onDisable() override;

  protected:
    explicit Drawn(DrawnKind kind) : kind_(kind) {}

  private:
    friend class RenderSystem;
    DrawnKind kind_;
    /// Place in the RenderSystem's list while enlisted (-1: not listed).
    int32_t listIndex_ = -1;
};

/// A colour material (an authored asset, shared by every renderer that uses it).
class Material : public Asset {
  public:
    Color color{1, 1, 1, 1};
    Color emissive{0, 0, 0, 0};
    bool unlit = false;
};

/// Draws one primitive mesh at its object's placement, with an optional local offset.
class MeshRenderer : public Drawn {
  public:
    MeshRenderer() : Drawn(DrawnKind::Mesh) {}
    render::Primitive mesh = render::Primitive::Box;
    /// When set, the material's colour is used; otherwise `color`.
    Material* material = nullptr;
    Color color{1, 1, 1, 1};
    Color emissive{0, 0, 0, 0};
    bool unlit = false;
    bool castShadows = true;
    bool receiveShadows = true;
    /// Drawn as a flat tint where an opaque mesh hides it (the islander behind a building).
    bool silhouette = false;
    Color silhouetteColor{0.4f, 0.78f, 1.0f, 0.85f};
    Vec3 offset{};
    Vec3 rotationOffset{};  // Euler degrees
    Vec3 size{1, 1, 1};

    /// Swaps the material (null: back to the renderer's own colour).
    void setMaterial(Material* m) { material = m; }
    void SetColor(Color c) { color = c; }
    render::Material resolved() const;
    Mat4 model() const;

  private:
    friend class RenderSystem;
    /// Brings the cached bounds up to date: made again only when the object or an ancestor
    /// moved, or the offsets changed, since they were last made (the offsets' own matrix only
    /// when they changed). The bounds come from the object's placement without the model
    /// matrix, which is made only for a mesh that gets a draw (modelMatrix()).
    /// Returns whether the placement changed.
    bool refreshPlacement() {
        // By their bytes: cheaper than by their values (and as good for telling a change).
        if (placementCached_ && object()->placementVersion() == cachedVersion_ &&
            std::memcmp(&offset, &cachedOffset_, sizeof(Vec3)) == 0 &&
            std::memcmp(&rotationOffset, &cachedRotationOffset_, sizeof(Vec3)) == 0 &&
            std::memcmp(&size, &cachedSize_, sizeof(Vec3)) == 0)
            return false;
        placeAgain();
        return true;
    }
    void placeAgain();
    /// Whether the mesh draws opaque (only an opaque mesh casts a shadow).
    bool opaque() const { return (material ? material->color.a : color.a) > 0.99f; }
    /// The model matrix for the current placement (made when the placement changed since).
    const Mat4& modelMatrix() {
        if (!modelCurrent_) makeModel();
        return draw_.model;
    }
    /// The lowest world height of the mesh (with the model matrix).
    float modelBottom() {
        if (!modelCurrent_) makeModel();
        return bottom_;
    }
    void makeModel();
    Vec3 cachedOffset_{}, cachedRotationOffset_{}, cachedSize_{};
    /// Half the diagonal of the offsets' box: the bounds' radius before the object's scale.
    float localRadius_ = 0.0f;
    uint32_t cachedVersion_ = 0;
    bool placementCached_ = false;
    bool localCached_ = false;
    bool modelCurrent_ = false;
    /// Culling, kept while the mesh stays and the view volumes are the same: whether the camera
    /// sees it (decided for `seenFor_`), and whether its shadow can fall on what the camera sees
    /// (decided for `castFor_`). 0: not decided.
    bool seen_ = false;
    bool castsInView_ = false;
    uint32_t seenFor_ = 0;
    uint32_t castFor_ = 0;
    float bottom_ = 0.0f;
    render::BoundingSphere bounds_;
    Mat4 local_;
    /// The mesh's last draw: its model matrix cached, the rest written again for each draw.
    render::MeshDraw draw_;
};

/// The sun: a directional light along its object's forward axis.
class DirectionalLight : public Drawn {
  public:
    DirectionalLight() : Drawn(DrawnKind::Light) {}
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Color ambient = Color::hex(0x8fa6c4);
    Color groundAmbient = Color::hex(0x9a8a70);
    bool shadows = true;
    float shadowRadius = 22.0f;
    float shadowStrength = 0.6f;
};

/// The sea around the island, and the sky.
class WaterSurface : public Drawn {
  public:
    WaterSurface() : Drawn(DrawnKind::Water) {}
    float extent = 200.0f;
    Color deep = Color::hex(0x1f9eae);
    Color shallow = Color::hex(0x7fe3dc);
    float shoreRadius = 20.0f;
    float shallowWidth = 6.0f;
    float waveHeight = 0.08f;
};

class SkyBox : public Drawn {
  public:
    SkyBox() : Drawn(DrawnKind::Sky) {}
    Color zenith = Color::hex(0x7fc8e8);
    Color horizon = Color::hex(0xd8f1f4);
    Color fogColor = Color::hex(0xcdeef0);
    float fogDensity = 0.0f;
    float fogStart = 30.0f;
};

/// A line between two points (world space, or local to the object).
class LineRenderer : public Drawn {
  public:
    LineRenderer() : Drawn(DrawnKind::Line) {}
    std::vector<Vec3> positions{Vec3{}, Vec3{0, 0, 1}};
    bool useWorldSpace = true;
    float width = 0.15f;
    Color color{1, 1, 1, 1};
    float dashLength = 0.0f;
    float dashSpeed = 0.0f;
    void SetPosition(int index, Vec3 p);
    int positionCount() const { return int(positions.size()); }
};

/// A particle effect: a burst and/or a steady emission of billboards that fly, fall and fade.
class ParticleSystem : public Drawn {
  public:
    ParticleSystem() : Drawn(DrawnKind::Particles) {}
    bool playOnAwake = false;
    bool looping = false;
    float duration = 1.0f;
    float emissionRate = 0.0f;  // per second while playing
    int burstCount = 20;        // at the start of each cycle
    float lifetime = 1.0f;
    float startSpeed = 4.0f;
    float speedRandomness = 0.5f;
    float startSize = 0.25f;
    float endSize = 0.05f;
    Color startColor{1, 0.85f, 0.2f, 1};
    Color endColor{1, 1, 1, 0};
    float gravity = 6.0f;
    float spread = 0.6f;  // 0 = straight up, 1 = any upward direction
    float radius = 0.2f;  // emission sphere
    render::ParticleShape shape = render::ParticleShape::Square;

    void Play();
    void Stop();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    size_t aliveCount() const { return particles_.size(); }

    void awake() override;
    void update() override { simulate(world().time().deltaTime); }
    /// Advances the effect by dt seconds.
    void simulate(float dt);
    void collect(std::vector<render::Particle>& out) const;

  private:
    struct P {
        Vec3 position, velocity;
        float age, life;
        float rotation, spin;
    };
    std::vector<P> particles_;
    bool playing_ = false;
    float cycleTime_ = 0.0f;
    float emitAccumulator_ = 0.0f;
};

/// Fills a frame from the world's active renderers.
class RenderSystem : public WorldSystem {
  public:
    explicit RenderSystem(World& world) : world_(world) {}
    /// Fills `frame` (cleared first) for the world's main camera. Returns the camera used, or
    /// null when there is none (the frame then has an identity camera). With a camera, a mesh
    /// gets no draw when the camera cannot see it and its shadow cannot fall on anything the
    /// camera sees (inside the light's box).
    Camera* collect(render::RenderFrame& frame, float aspect);
    /// Meshes the last collection left out, as neither seen nor casting a shadow in view.
    size_t culledLastFrame() const { return culled_; }

    /// Used by Drawn components on enable and disable (constant time).
    void enlist(Drawn* drawn);
    void delist(Drawn* drawn);

  private:
    /// Drawn components in the order they were enabled. A delisted one leaves a hole (null),
    /// closed up once holes are half the list, so that de-listing is constant time (amortised)
    /// and the order stays.
    struct Listed {
        std::vector<Drawn*> items;
        size_t holes = 0;
        void add(Drawn* drawn);
        void remove(Drawn* drawn);
    };
    void draw(Drawn* drawn, render::RenderFrame& frame);
    void drawMesh(MeshRenderer& mesh, render::RenderFrame& frame);
    World& world_;
    /// The enabled mesh renderers, and every other drawn component.
    Listed meshes_;
    Listed others_;
    size_t culled_ = 0;
    /// The view volumes of the last collection, and counts of their changes: a mesh that did
    /// not move keeps its last decisions while they stay (0: no decision holds). `viewVersion_`
    /// follows the camera's volume; `castVersion_` the camera's, the light's and the lowest
    /// surface in view that takes shadows.
    Mat4 cullView_;
    Mat4 cullLight_;
    bool cullShadows_ = false;
    float cullFloor_ = 0.0f;
    uint32_t viewVersion_ = 0;
    uint32_t castVersion_ = 0;
};

void registerRenderTypes();

}  // namespace engine
