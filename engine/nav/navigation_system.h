// The navigation system: builds a navigation mesh (Recast) from the scene's NavSurface boxes,
// cut by NavObstacle boxes, when a scene has been built, and steers NavMeshAgents over it
// (Detour crowd) in its frame update.
//
// A built mesh is kept in the save folder's cache directory (`cache/` beside the preference
// file), one file per scene, keyed by a digest of everything the build reads (the boxes as
// placed, the settings): the next launch with the same scene content loads it instead of
// building. A cache whose key differs (the content changed), or that is cut short or corrupt,
// is never trusted: the mesh is built again and the file rewritten. The mesh loaded is the very
// data the build made, so a run is the same with or without the cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/world.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace engine {

struct NavBuildSettings {
    /// Horizontal and vertical voxel size in metres (0.2 m suits a ~40 x 40 m island).
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    /// The agent the mesh is built for: it keeps this far from edges and obstacles.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    int maxAgents = 128;
};

class NavigationSystem : public WorldSystem {
  public:
    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;

    NavBuildSettings settings;

    /// Where built meshes are kept; empty: the `cache` folder beside the world's preference
    /// file, or no cache when the world has none.
    std::filesystem::path cacheDirectory;
    /// Meshes baked with the game (read only, in the cache's format and keyed the same way):
    /// read when the cache has no mesh for the content, then copied into the cache. Empty: none.
    std::filesystem::path bakedDirectory;
    /// How the last build got its mesh.
    enum class MeshSource { None, Built, Cache, Baked };
    MeshSource lastSource() const { return lastSource_; }

    /// Builds the mesh from every active NavSurface and NavObstacle in the world, replacing the
    /// last one. Returns false (and leaves no mesh) when there is nothing walkable.
    bool build();
    void clear();
    bool hasMesh() const { return query_ != nullptr; }
    int polygonCount() const { return polygons_; }

    /// The mesh point nearest `point` within `maxDistance` horizontally (and twice that
    /// vertically).
    bool samplePosition(Vec3 point, float maxDistance, Vec3& hit) const;
    /// Corner points of the shortest path (the first is `from`, the last the end); false when
    /// either end is off the mesh. `partial` tells whether the end is not `to`'s nearest point.
    bool calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners,
                       bool* partial = nullptr) const;

    /// Path requests the agents made so far (every setDestination, taken or refused).
    int64_t pathRequests() const { return pathRequests_; }

    void onSceneBuilt() override { build(); }
    void frameUpdate() override;
    void onComponentDestroyed(Component& component) override;

  private:
    friend class NavMeshAgent;
    struct Deleters {
        void operator()(dtNavMesh* p) const;
        void operator()(dtNavMeshQuery* p) const;
        void operator()(dtCrowd* p) const;
    };
    void addAgent(NavMeshAgent& agent);
    void removeAgent(NavMeshAgent& agent);
    void placeInCrowd(NavMeshAgent& agent, Vec3 position);
    void applyParams(NavMeshAgent& agent);
    bool requestTarget(NavMeshAgent& agent);
    float pathLength(const NavMeshAgent& agent) const;
    bool agentPending(const NavMeshAgent& agent) const;
    void warnNoMesh(const NavMeshAgent& agent);
    void steer(NavMeshAgent& agent, float dt);

    World& world_;
    std::unique_ptr<dtNavMesh, Deleters> mesh_;
    std::unique_ptr<dtNavMeshQuery, Deleters> query_;
    std::unique_ptr<dtCrowd, Deleters> crowd_;
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<NavMeshAgent*> agents_;
    int64_t pathRequests_ = 0;
    int polygons_ = 0;
    bool warnedNoMesh_ = false;
    MeshSource lastSource_ = MeshSource::None;
    std::filesystem::path cacheFile() const { return meshFile(cacheDirectory, true); }
    /// The scene's mesh file in `dir` (empty and `orSaveFolder`: the save folder's cache).
    std::filesystem::path meshFile(const std::filesystem::path& dir, bool orSaveFolder) const;
    bool loadCached(const std::filesystem::path& file, uint64_t key);
    void storeCached(const std::filesystem::path& file, uint64_t key, const unsigned char* data,
                     int size, int polygons) const;
    /// Makes the mesh, its query and crowd from Detour data (taken over); false on failure.
    bool useMeshData(unsigned char* data, int size, int polygons);
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;  // path buffers for queries, made once
};

}  // namespace engine
