/*
 * Turns the boxes of a scene into a Detour navigation mesh, or loads one stored earlier under a
 * digest of the same content, and runs a Detour crowd on it. The mesh, the query and the crowd are
 * made and dropped together, and an agent joins them through its crowdIndex_, where -1 means it is
 * in no crowd. Agents enabled before there is a mesh stay listed and are placed at the end of the
 * next build. Each frame, changes made to the components go into the crowd first, then the crowd
 * steps once, then positions and path states come back out.
 */
#include "engine/nav/navigation_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/nav/nav_surface.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
// The build sets this bit on walkable polygons and the query filter accepts only polygons that
// carry it, so the two must agree.
constexpr unsigned short kWalkFlag = 1;
// Capacity of both Scratch buffers and the limit handed to Detour with them; a limit above the
// buffer size would let Detour write past the end.
constexpr int kMaxPath = 1024;
/// How far (horizontally) from the mesh a destination or an agent may be.
constexpr float kPlaceReach = 2.0f;
// Floor under stoppingDistance: with a distance of 0 an agent would have to hit the end point
// exactly to arrive.
constexpr float kArriveEpsilon = 0.05f;

Vec3 toVec(const float* p) {
    return {p[0], p[1], p[2]};
}

/// The eight corners of a box (centre, size) in world space.
void boxCorners(const SceneObject& o, Vec3 center, Vec3 size, Vec3 out[8]) {
    const Mat4 m = o.localToWorld();
    const Vec3 h = size * 0.5f;
    // Bits 0, 1 and 2 of the index choose the + side in x, y and z: corner 5 is (+x, -y, +z), and
    // 0 and 7 are opposite corners. The face table in build() relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                         center.z + ((i & 4) ? h.z : -h.z)};
        out[i] = m.transformPoint(local);
    }
}

/// Convex hull of points in the xz plane (rcMarkConvexPolyArea tests containment, so either
/// winding serves).
std::vector<Vec2> hullXZ(const Vec3* pts, int n) {
    // Monotone chain: one pass over the sorted points for the lower side, one back for the upper.
    // The y of each Vec2 holds a world z.
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i) p.push_back({pts[i].x, pts[i].z});
    std::sort(p.begin(), p.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto crossZ = [](Vec2 o, Vec2 a, Vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // A corner can enter once in each pass, hence twice the room.
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    // A cross product of 0 also pops, which drops collinear and repeated points: the eight corners
    // of an upright box fall on four places in xz and leave a hull of four.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && crossZ(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // `t` marks where the lower side ends, so this pass cannot pop any of it.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && crossZ(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The second pass finishes on the point the first one started with, so that repeat is cut off.
    h.resize(k > 1 ? k - 1 : k);
    return h;
}

/// FNV-1a over bytes, continued from `h`.
uint64_t fnv(const void* bytes, size_t n, uint64_t h = 14695981039346656037ull) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    // Passing the digest of one buffer as `h` for the next gives the same result as hashing both
    // joined together.
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The cache file: magic, format, the key, the polygon count, the data's size and digest, then
// the Detour data.
constexpr char kCacheMagic[8] = {'D', 'W', 'N', 'A', 'V', 'M', 'S', 'H'};
// Goes into both the header and the key, so raising it makes earlier files unusable and forces a
// rebuild.
constexpr uint32_t kCacheFormat = 1;
// Read and written as raw bytes. The fields add up to 40 bytes with no padding between them; a
// change of layout needs a new kCacheFormat.
struct CacheHeader {
    char magic[8];
    uint32_t format;
    uint32_t polygons;
    // Digest of the inputs the mesh was built from, whereas `digest` covers the mesh data that
    // follows the header.
    uint64_t key;
    uint64_t size;
    uint64_t digest;
};

// Owns the intermediate Recast results, so every early return in build() frees whatever was made
// up to that point. The pointers start null, which the rcFree functions accept.
struct RecastBuild {
    rcContext ctx{false};
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};
}  // namespace

// Working memory shared by calculatePath() and pathLength(). Each call overwrites it, even though
// both are const, so results must be copied out before the next query and two queries must not run
// at once.
struct NavigationSystem::Scratch {
    dtPolyRef path[kMaxPath];
    float straight[kMaxPath * 3];
};

// Detour objects come from Detour's own allocator and have to go back through its matching free
// functions, not `delete`.
void NavigationSystem::Deleters::operator()(dtNavMesh* p) const {
    dtFreeNavMesh(p);
}
void NavigationSystem::Deleters::operator()(dtNavMeshQuery* p) const {
    dtFreeNavMeshQuery(p);
}
void NavigationSystem::Deleters::operator()(dtCrowd* p) const {
    dtFreeCrowd(p);
}

NavigationSystem::NavigationSystem(World& world)
    : world_(world),
      filter_(std::make_unique<dtQueryFilter>()),
      scratch_(std::make_unique<Scratch>()) {
    // A polygon passes when it shares a bit with the include flags and none with the exclude
    // flags.
    filter_->setIncludeFlags(kWalkFlag);
    filter_->setExcludeFlags(0);
}

// Defined here because Scratch and the Detour types are complete only in this file.
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::clear() {
    // These indices point into the crowd about to be freed. The agents stay in agents_, so a later
    // build can place them again.
    for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
    // The crowd and the query keep plain pointers to the mesh, so they go before it.
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    polygons_ = 0;
}

// --- building --------------------------------------------------------------------------------

bool NavigationSystem::build() {
    // The old mesh goes first, whatever happens next. Every way out of this method then runs
    // addAgent() over the listed agents, which places them or, without a mesh, warns once.
    clear();
    lastSource_ = MeshSource::None;
    warnedNoMesh_ = false;
    std::vector<NavSurface*> surfaces;
    std::vector<NavObstacle*> obstacles;
    for (SceneObject* r : world_.roots()) {
        r->getComponentsInChildren<NavSurface>(surfaces);
        r->getComponentsInChildren<NavObstacle>(obstacles);
    }
    // Disabled components are left out before the key is computed, so they affect neither the mesh
    // nor the digest.
    std::erase_if(surfaces, [](NavSurface* s) { return !s->enabled(); });
    std::erase_if(obstacles, [](NavObstacle* o) { return !o->enabled(); });
    if (surfaces.empty()) {
        // addAgent() appends only agents not yet listed, so agents_ does not change under this
        // loop.
        for (NavMeshAgent* a : agents_) addAgent(*a);
        return false;
    }

    // Triangles of every surface box (all faces; Recast keeps the walkable ones).
    static const int kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                      {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                      {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::vector<float> verts;
    std::vector<int> tris;
    for (NavSurface* s : surfaces) {
        Vec3 c[8];
        boxCorners(*s->object(), s->center, s->size, c);
        // Triangle indices count from the start of the shared vertex list; the second box starts
        // at 8.
        const int base = int(verts.size() / 3);
        for (auto& v : c) verts.insert(verts.end(), {v.x, v.y, v.z});
        // Keep faces wound so that their normal points out of the box, whatever the scale's sign.
        const Vec3 mid = (c[0] + c[7]) * 0.5f;
        // A mirroring scale reverses the winding. The top triangle {2, 6, 7} has its normal along
        // +y on a plain box, but along -y when the x scale is negative; left that way, Recast
        // would see a ceiling and the surface would give no floor.
        for (auto& f : kFaces) {
            int a = f[0], b = f[1], d = f[2];
            const Vec3 n = cross(c[b] - c[a], c[d] - c[a]);
            const Vec3 faceMid = (c[a] + c[b] + c[d]) * (1.0f / 3.0f);
            if (dot(n, faceMid - mid) < 0)
                std::swap(b, d);  // Recast takes cross(b - a, d - a) as the normal
            tris.insert(tris.end(), {base + a, base + b, base + d});
        }
    }
    const int nverts = int(verts.size() / 3), ntris = int(tris.size() / 3);
    // World corners are kept because they are needed twice: for the key, and for cutting the holes
    // if a build is needed.
    std::vector<std::array<Vec3, 8>> obstacleCorners;
    obstacleCorners.reserve(obstacles.size());
    for (NavObstacle* o : obstacles) {
        std::array<Vec3, 8> c;
        boxCorners(*o->object(), o->center, o->size, c.data());
        obstacleCorners.push_back(c);
    }

    const NavBuildSettings& st = settings;
    // Zeroed because the whole struct is hashed below: a field left unset would change the key
    // from run to run.
    rcConfig cfg{};
    cfg.cs = st.cellSize;
    cfg.ch = st.cellHeight;
    cfg.walkableSlopeAngle = st.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the mesh never promises more room than
    // the agent has. With cells 0.25 wide and 0.2 high, a height of 1.9 gives 10 cells, a climb of
    // 0.5 gives 2 and a radius of 0.6 gives 3.
    cfg.walkableHeight = int(std::ceil(st.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(st.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(st.agentRadius / cfg.cs));
    // Recast wants this in cells: 12 world units are 48 cells of 0.25.
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells: with 0.25 cells, isolated patches under 1 square unit are dropped,
    // and regions under 25 are merged into a neighbour where possible.
    cfg.minRegionArea = 4 * 4;
    cfg.mergeRegionArea = 20 * 20;
    // Detour accepts at most 6 vertices per polygon, and dtCreateNavMeshData fails above that.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // The bounds come from the surfaces alone; an obstacle reaching beyond them has nothing to cut
    // there.
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Leaves two empty cells around the surfaces, so their outer edges do not lie on the border of
    // the grid.
    for (int i : {0, 2}) {
        cfg.bmin[i] -= cfg.cs * 2;
        cfg.bmax[i] += cfg.cs * 2;
    }
    cfg.bmax[1] += st.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Everything the build below reads, as one digest: the key of the cached mesh.
    uint64_t key = fnv(&kCacheFormat, sizeof kCacheFormat);
    key = fnv(verts.data(), verts.size() * sizeof(float), key);
    key = fnv(tris.data(), tris.size() * sizeof(int), key);
    for (const auto& c : obstacleCorners) key = fnv(c.data(), sizeof(Vec3) * 8, key);
    key = fnv(&cfg, sizeof cfg, key);
    // The raw sizes are hashed as well because cfg holds them rounded: heights of 1.9 and 1.95 are
    // both 10 cells of 0.2, yet Detour is given the exact value.
    const float agent[4] = {st.agentHeight, st.agentRadius, st.agentMaxClimb, float(st.maxAgents)};
    key = fnv(agent, sizeof agent, key);
    const std::filesystem::path cache = cacheFile();
    // An empty path means there is nowhere to cache. A file that does not load is no error here:
    // the baked mesh is tried next, then a full build.
    if (!cache.empty() && loadCached(cache, key)) {
        lastSource_ = MeshSource::Cache;
        for (NavMeshAgent* a : agents_) addAgent(*a);
        return true;
    }
    // The mesh baked with the game, when it was made from this very content.
    if (const std::filesystem::path baked = meshFile(bakedDirectory, false);
        !baked.empty() && baked != cache && std::filesystem::exists(baked) &&
        loadCached(baked, key)) {
        // Puts the baked mesh in the cache so that the next build of this content finds it there.
        // The mesh is already in use by now, so a failed copy is ignored; copy_file resets `ec`,
        // and its own failure also covers a folder that could not be made.
        if (!cache.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(cache.parent_path(), ec);
            std::filesystem::path part = cache;
            part += ".part";  // copied beside, then renamed over, as a stored mesh is
            std::filesystem::copy_file(baked, part,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec) std::filesystem::rename(part, cache, ec);
            if (ec) std::filesystem::remove(part, ec);
        }
        lastSource_ = MeshSource::Baked;
        for (NavMeshAgent* a : agents_) addAgent(*a);
        return true;
    }

    RecastBuild b;
    // Returns false itself, so each failing step can log, clean up, list the agents again and
    // leave in one statement.
    auto fail = [&](const char* step) {
        log::error(std::string("navigation: building the mesh failed at ") + step);
        clear();
        for (NavMeshAgent* a : agents_) addAgent(*a);
        return false;
    };
    b.solid = rcAllocHeightfield();
    if (!b.solid || !rcCreateHeightfield(&b.ctx, *b.solid, cfg.width, cfg.height, cfg.bmin,
                                         cfg.bmax, cfg.cs, cfg.ch))
        return fail("the heightfield");
    // Must start at 0, the unwalkable area: marking only sets the triangles that are flat enough
    // and leaves the others alone.
    std::vector<unsigned char> areas(size_t(ntris), 0);
    rcMarkWalkableTriangles(&b.ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(),
                            ntris, areas.data());
    // Steep triangles are rasterised too, as solid but unwalkable spans, so the sides of a box
    // still block the way.
    if (!rcRasterizeTriangles(&b.ctx, verts.data(), nverts, tris.data(), areas.data(), ntris,
                              *b.solid, cfg.walkableClimb))
        return fail("rasterising");
    // This filter can turn spans walkable (low steps within the climb height), while the next two
    // only take walkable spans away. Run last, it could bring back ledges and low gaps they had
    // removed.
    rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.solid);
    // From here on the open space above the spans is described rather than the solid matter;
    // marking, erosion and regions all work on it.
    b.chf = rcAllocCompactHeightfield();
    if (!b.chf ||
        !rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf))
        return fail("the compact heightfield");
    // Obstacles first, so the erosion below keeps agents a radius away from them too.
    for (const auto& corners : obstacleCorners) {
        const Vec3* c = corners.data();
        float ymin = c[0].y, ymax = c[0].y;
        for (const Vec3& v : corners) {
            ymin = std::min(ymin, v.y);
            ymax = std::max(ymax, v.y);
        }
        // Recast needs a convex outline, and a tilted box can show up to six corners from above.
        std::vector<Vec2> hull = hullXZ(c, 8);
        // Seen from above the box is only a line or a point, for instance with a size of 0 in x,
        // so there is no area to cut.
        if (hull.size() < 3) continue;
        std::vector<float> poly;
        for (Vec2 p : hull) poly.insert(poly.end(), {p.x, ymin, p.y});
        // The range starts a climb height below the box so that one hovering slightly still cuts
        // the floor: with its bottom at 0.3 and a climb of 0.4 it reaches down to -0.1 and takes a
        // floor at 0. The whole outline is cut over the full height, even for a tilted box.
        rcMarkConvexPolyArea(&b.ctx, poly.data(), int(hull.size()), ymin - st.agentMaxClimb, ymax,
                             RC_NULL_AREA, *b.chf);
    }
    // Shrinks the floor by the agent radius, so an agent's centre may go right up to the edge of
    // the mesh. It has to come before the regions, which are drawn from what is left.
    if (!rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf)) return fail("eroding");
    // rcBuildRegions grows its regions from these distances and needs them computed first.
    if (!rcBuildDistanceField(&b.ctx, *b.chf)) return fail("the distance field");
    if (!rcBuildRegions(&b.ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions");
    b.cset = rcAllocContourSet();
    if (!b.cset ||
        !rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset))
        return fail("contours");
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh))
        return fail("polygons");
    // Adds height detail sampled from the heightfield, so agents follow the real floor rather than
    // the flat polygons.
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.dmesh || !rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *b.dmesh))
        return fail("the detail mesh");
    // Handled apart from the failures: dtCreateNavMeshData would refuse an empty mesh too, but
    // this is a matter of content and only deserves a warning.
    if (b.pmesh->npolys == 0) {
        log::warning(
            "navigation: the walkable surfaces leave no room for agents; there is no mesh");
        clear();
        for (NavMeshAgent* a : agents_) addAgent(*a);
        return false;
    }
    // Recast leaves the flags at 0, and with those the filter would reject every polygon.
    for (int i = 0; i < b.pmesh->npolys; ++i)
        b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = b.pmesh->verts;
    params.vertCount = b.pmesh->nverts;
    params.polys = b.pmesh->polys;
    params.polyAreas = b.pmesh->areas;
    params.polyFlags = b.pmesh->flags;
    params.polyCount = b.pmesh->npolys;
    params.nvp = b.pmesh->nvp;
    params.detailMeshes = b.dmesh->meshes;
    params.detailVerts = b.dmesh->verts;
    params.detailVertsCount = b.dmesh->nverts;
    params.detailTris = b.dmesh->tris;
    params.detailTriCount = b.dmesh->ntris;
    // World units here, unlike the cell counts in cfg.
    params.walkableHeight = st.agentHeight;
    params.walkableRadius = st.agentRadius;
    params.walkableClimb = st.agentMaxClimb;
    rcVcopy(params.bmin, b.pmesh->bmin);
    rcVcopy(params.bmax, b.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("the Detour data");
    // Stored before the mesh takes the block over, because Detour writes links into it when the
    // tile is added and frees it on failure.
    if (!cache.empty()) storeCached(cache, key, data, dataSize, b.pmesh->npolys);
    if (!useMeshData(data, dataSize, b.pmesh->npolys)) return fail("the Detour mesh");
    lastSource_ = MeshSource::Built;
    for (NavMeshAgent* a : agents_) addAgent(*a);
    return true;
}

// Takes ownership of `data` in every case: the mesh frees it through DT_TILE_FREE_DATA, or it is
// freed here when the mesh cannot be made. On failure nothing is left behind, and the caller may
// go on to another source.
bool NavigationSystem::useMeshData(unsigned char* data, int size, int polygons) {
    mesh_.reset(dtAllocNavMesh());
    if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);  // not taken over when the mesh could not be made
        clear();
        return false;
    }
    query_.reset(dtAllocNavMeshQuery());
    crowd_.reset(dtAllocCrowd());
    // 2048 is the number of search nodes; a search that uses them up ends in a partial path. The
    // crowd derives its placement reach and its neighbour grid from the radius given here, which
    // is at least 2.
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), 2048)) || !crowd_ ||
        !crowd_->init(settings.maxAgents, std::max(2.0f, settings.agentRadius * 2), mesh_.get())) {
        clear();
        return false;
    }
    polygons_ = polygons;
    return true;
}

// --- the cache -----------------------------------------------------------------------------------

std::filesystem::path NavigationSystem::meshFile(const std::filesystem::path& folder,
                                                 bool orSaveFolder) const {
    // An empty result means there is no such file. The "cache" folder beside the preferences is
    // used only if the caller allows it.
    std::filesystem::path dir = folder;
    if (dir.empty()) {
        if (!orSaveFolder) return {};
        const PreferenceStore* prefs = world_.services().prefs;
        if (!prefs || prefs->file().empty()) return {};
        dir = prefs->file().parent_path() / "cache";
    }
    // Anything but letters, digits and '-' becomes '_', so "Level 1/b" gives
    // navmesh-Level_1_b.bin. Scenes whose names map to the same text share a file, and the key
    // tells their meshes apart. The cast is needed because isalnum is undefined for negative
    // values.
    std::string name;
    for (char ch : world_.activeSceneName())
        name += (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-') ? ch : '_';
    return dir / ("navmesh-" + (name.empty() ? std::string("scene") : name) + ".bin");
}

bool NavigationSystem::loadCached(const std::filesystem::path& file, uint64_t key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) {
        log::info("navigation: the cached mesh " + file.string() + " is cut short; rebuilt");
        return false;
    }
    // The size is checked before it is used: it must fit the int casts below, and a damaged header
    // must not ask for a huge block.
    if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 || h.format != kCacheFormat ||
        h.size == 0 || h.size > (64u << 20)) {
        log::info("navigation: " + file.string() + " is not a cached mesh; rebuilt");
        return false;
    }
    // No message here, as a changed scene is an ordinary reason to rebuild.
    if (h.key != key) return false;  // made from other content: built again
    // From Detour's allocator, because the mesh will release the block with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(h.size), DT_ALLOC_PERM));
    if (!data) return false;
    // The file must end right after the data, so extra bytes count as damage just as missing ones
    // do.
    const bool whole = bool(in.read(reinterpret_cast<char*>(data), std::streamsize(h.size))) &&
                       in.peek() == std::ifstream::traits_type::eof();
    if (!whole || fnv(data, size_t(h.size)) != h.digest) {
        dtFree(data);
        log::info("navigation: the cached mesh " + file.string() + " is corrupt; rebuilt");
        return false;
    }
    return useMeshData(data, int(h.size), int(h.polygons));
}

void NavigationSystem::storeCached(const std::filesystem::path& file, uint64_t key,
                                   const unsigned char* data, int size, int polygons) const {
    // Failures stay silent throughout: without a file, the next build merely takes longer.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
    h.format = kCacheFormat;
    h.polygons = uint32_t(std::max(polygons, 0));
    h.key = key;
    h.size = uint64_t(size);
    h.digest = fnv(data, size_t(size));
    // Written beside, then renamed over: a reader never sees half a file.
    std::filesystem::path part = file;
    part += ".part";
    {
        // The inner scope closes the file before it is renamed, since Windows may refuse to rename
        // one that is open.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data), size);
        if (!out) {
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}

// --- queries ---------------------------------------------------------------------------------

bool NavigationSystem::samplePosition(Vec3 point, float maxDistance, Vec3& hit) const {
    if (!query_) return false;
    // Twice the reach vertically, so a point well above or below the floor still finds it. Passing
    // &point.x relies on x, y and z lying next to each other.
    const float ext[3] = {maxDistance, maxDistance * 2, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&point.x, ext, filter_.get(), &ref, nearest)) ||
        !ref)
        return false;
    hit = toVec(nearest);
    // Detour searches a box, and this narrows it to a circle: with a reach of 2, a hit off by 1.8
    // in both x and z has a square of 6.48 against 4 and is refused. `hit` has been written by
    // then, so callers must go by the result.
    const float dx = hit.x - point.x, dz = hit.z - point.z;
    return dx * dx + dz * dz <= maxDistance * maxDistance + 1e-6f;
}

bool NavigationSystem::calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners,
                                     bool* partial) const {
    // Cleared first, so a failed call leaves no corners from an earlier one.
    corners.clear();
    if (!query_) return false;
    const float ext[3] = {kPlaceReach, kPlaceReach * 2, kPlaceReach};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    query_->findNearestPoly(&from.x, ext, filter_.get(), &startRef, start);
    query_->findNearestPoly(&to.x, ext, filter_.get(), &endRef, end);
    if (!startRef || !endRef) return false;
    int npath = 0;
    const dtStatus status = query_->findPath(startRef, endRef, start, end, filter_.get(),
                                             scratch_->path, &npath, kMaxPath);
    if (dtStatusFailed(status) || npath == 0) return false;
    float target[3];
    dtVcopy(target, end);
    // When the end cannot be reached, findPath stops at the reachable polygon nearest to it. The
    // target then moves onto that polygon, as a straight path must end inside its corridor.
    if (scratch_->path[npath - 1] != endRef)
        query_->closestPointOnPoly(scratch_->path[npath - 1], end, target, nullptr);
    if (partial) *partial = scratch_->path[npath - 1] != endRef;
    int nstraight = 0;
    query_->findStraightPath(start, target, scratch_->path, npath, scratch_->straight, nullptr,
                             nullptr, &nstraight, kMaxPath);
    // The corners include both the start and the end point, each snapped to the mesh.
    for (int i = 0; i < nstraight; ++i) corners.push_back(toVec(&scratch_->straight[i * 3]));
    return nstraight > 0;
}

// Plans the whole path again on every call, because the crowd keeps only the next few corners.
// This costs a full search, so it is not for tight loops.
float NavigationSystem::pathLength(const NavMeshAgent& agent) const {
    if (!crowd_ || agent.crowdIndex_ < 0) return 0;
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    const dtPolyRef startRef = ag->corridor.getFirstPoly();
    const float ext[3] = {kPlaceReach, kPlaceReach * 2, kPlaceReach};
    dtPolyRef endRef = 0;
    float end[3];
    query_->findNearestPoly(&agent.destination_.x, ext, filter_.get(), &endRef, end);
    // With no polygon at either end, the straight distance stands in for the path.
    if (!startRef || !endRef) return distance(toVec(ag->npos), agent.destination_);
    int npath = 0;
    query_->findPath(startRef, endRef, ag->npos, end, filter_.get(), scratch_->path, &npath,
                     kMaxPath);
    if (npath == 0) return distance(toVec(ag->npos), agent.destination_);
    float target[3];
    dtVcopy(target, end);
    if (scratch_->path[npath - 1] != endRef)
        query_->closestPointOnPoly(scratch_->path[npath - 1], end, target, nullptr);
    int nstraight = 0;
    query_->findStraightPath(ag->npos, target, scratch_->path, npath, scratch_->straight, nullptr,
                             nullptr, &nstraight, kMaxPath);
    float length = 0;
    // Corners (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7; a single corner gives 0.
    for (int i = 1; i < nstraight; ++i)
        length += dtVdist(&scratch_->straight[(i - 1) * 3], &scratch_->straight[i * 3]);
    return length;
}

// Covers the states between a request and a planned path, which may last several crowd updates.
bool NavigationSystem::agentPending(const NavMeshAgent& agent) const {
    if (!crowd_ || agent.crowdIndex_ < 0) return false;
    const unsigned char s = crowd_->getAgent(agent.crowdIndex_)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// --- agents ----------------------------------------------------------------------------------

void NavigationSystem::warnNoMesh(const NavMeshAgent& agent) {
    // One warning per build, however many agents there are; build() clears the mark.
    if (warnedNoMesh_) return;
    warnedNoMesh_ = true;
    log::warning("NavMeshAgent on " + agent.object()->path() +
                 ": the scene has no navigation mesh (no NavSurface); agents stay where they are");
}

void NavigationSystem::addAgent(NavMeshAgent& agent) {
    // Runs both when an agent is enabled and after each build, so it must not list an agent twice.
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end())
        agents_.push_back(&agent);
    // Any earlier index belonged to a crowd that no longer exists or that the agent has left.
    agent.crowdIndex_ = -1;
    if (!crowd_) {
        warnNoMesh(agent);
        return;
    }
    placeInCrowd(agent, agent.object()->position());
}

void NavigationSystem::placeInCrowd(NavMeshAgent& agent, Vec3 position) {
    // The crowd cannot move an agent to another place, so a teleport is a removal followed by a
    // new entry.
    if (agent.crowdIndex_ >= 0) crowd_->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.appliedSpeed_ = -1;
    dtCrowdAgentParams p{};
    p.radius = agent.radius;
    p.height = agent.height;
    p.maxAcceleration = agent.acceleration;
    p.maxSpeed = agent.speed;
    // The 0.1 floor keeps the ranges useful for tiny radii: a radius of 0.5 looks 6 units around,
    // a radius of 0 still 1.2.
    p.collisionQueryRange = std::max(agent.radius, 0.1f) * 12.0f;
    p.pathOptimizationRange = std::max(agent.radius, 0.1f) * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (!agent.avoidance) p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &agent;
    const int idx = crowd_->addAgent(&position.x, &p);
    // The agent stays listed but out of the crowd; it gets another try when it is enabled again or
    // a mesh is built.
    if (idx < 0) {
        log::warning("NavMeshAgent on " + agent.object()->path() + ": the crowd is full (" +
                     std::to_string(settings.maxAgents) + " agents)");
        return;
    }
    agent.crowdIndex_ = idx;
    const dtCrowdAgent* ag = crowd_->getAgent(idx);
    // In any other state the crowd found no mesh nearby, and the object stays where it is.
    if (ag->state == DT_CROWDAGENT_STATE_WALKING) {
        agent.object()->setPosition(toVec(ag->npos));
    }
    // Read back from the object rather than copied from npos, so rounding in the transform does
    // not look like a move by hand next frame.
    agent.lastWritten_ = agent.object()->position();
    agent.appliedSpeed_ = agent.speed;
    agent.appliedAcceleration_ = agent.acceleration;
    agent.appliedRadius_ = agent.radius;
    agent.appliedHeight_ = agent.height;
    agent.appliedStopped_ = false;
    // A path outlives a rebuild, a disable or a move by hand: it is planned again from the new
    // place to the same destination. warp() clears hasPath_ beforehand to avoid this.
    if (agent.hasPath_) requestTarget(agent);
}

// Leaves hasPath_ and destination_ alone, so an agent that is enabled again carries on. A second
// call for the same agent does nothing.
void NavigationSystem::removeAgent(NavMeshAgent& agent) {
    if (crowd_ && agent.crowdIndex_ >= 0) crowd_->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    std::erase(agents_, &agent);
}

// Keeps a destroyed agent from staying in agents_ as a dangling pointer.
void NavigationSystem::onComponentDestroyed(Component& component) {
    if (auto* a = dynamic_cast<NavMeshAgent*>(&component)) removeAgent(*a);
}

// Needs a crowd and a valid crowdIndex_. It reads destination_ and replaces it with the nearest
// mesh point; without one it returns false and changes nothing.
bool NavigationSystem::requestTarget(NavMeshAgent& agent) {
    const float ext[3] = {kPlaceReach, kPlaceReach * 2, kPlaceReach};
    dtPolyRef ref = 0;
    float nearest[3];
    query_->findNearestPoly(&agent.destination_.x, ext, filter_.get(), &ref, nearest);
    if (!ref) return false;
    agent.destination_ = toVec(nearest);
    // A requested velocity of zero makes the crowd brake within the agent's acceleration. The
    // destination is kept, so clearing isStopped leads back here and plans from the current
    // position.
    if (agent.isStopped) {
        const float zero[3] = {0, 0, 0};
        crowd_->requestMoveVelocity(agent.crowdIndex_, zero);
        agent.appliedStopped_ = true;
        return true;
    }
    agent.appliedStopped_ = false;
    // Only queues the request; the path is worked out during later crowd updates, and
    // agentPending() reports the time between.
    return crowd_->requestMoveTarget(agent.crowdIndex_, ref, nearest);
}

void NavigationSystem::applyParams(NavMeshAgent& agent) {
    if (agent.appliedSpeed_ == agent.speed && agent.appliedAcceleration_ == agent.acceleration &&
        agent.appliedRadius_ == agent.radius && agent.appliedHeight_ == agent.height)
        return;
    // Starts from the current parameters so that the flags, ranges and user data set at placement
    // are kept.
    dtCrowdAgentParams p = crowd_->getAgent(agent.crowdIndex_)->params;
    p.maxSpeed = agent.speed;
    p.maxAcceleration = agent.acceleration;
    p.radius = agent.radius;
    p.height = agent.height;
    crowd_->updateAgentParameters(agent.crowdIndex_, &p);
    agent.appliedSpeed_ = agent.speed;
    agent.appliedAcceleration_ = agent.acceleration;
    agent.appliedRadius_ = agent.radius;
    agent.appliedHeight_ = agent.height;
}

void NavigationSystem::frameUpdate() {
    if (!crowd_) return;
    const float dt = world_.time().deltaTime;
    for (NavMeshAgent* a : agents_) {
        if (a->crowdIndex_ < 0) continue;
        // Moved by hand since the last frame: teleport.
        if ((a->object()->position() - a->lastWritten_).lengthSquared() > 1e-6f) {
            // The test compares squared lengths, so 1e-6 means a move of more than 0.001 units.
            placeInCrowd(*a, a->object()->position());
            // Placing again can fail, and the calls below need a valid index.
            if (a->crowdIndex_ < 0) continue;
        }
        applyParams(*a);
        if (a->hasPath_ && a->isStopped != a->appliedStopped_) requestTarget(*a);
    }
    // Tested only after the loop, so moves, new parameters and stops are taken in even while time
    // stands still.
    if (dt <= 0) return;
    crowd_->update(dt, nullptr);
    for (NavMeshAgent* a : agents_)
        if (a->crowdIndex_ >= 0) steer(*a, dt);
}

void NavigationSystem::steer(NavMeshAgent& agent, float dt) {
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    // Off the mesh the crowd has no meaningful position to write.
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    SceneObject* o = agent.object();
    o->setPosition(toVec(ag->npos));
    // Must follow the write above, or frameUpdate() would take the agent's own step for a move by
    // hand.
    agent.lastWritten_ = o->position();

    if (agent.hasPath_) {
        // While a path is pending or the agent is stopped, neither branch applies: the status
        // stays as it was and arrival is not checked.
        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            agent.hasPath_ = false;
            agent.status_ = NavPathStatus::Invalid;
        } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            agent.status_ = ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
            // Arrived when the path's last corner is its end and lies within the stopping distance.
            const int n = ag->ncorners;
            // The crowd holds only the next few corners, so the END flag on the last one shows
            // that the rest of the path is known. Corners very close to the agent are dropped, so
            // having none can mean it stands on the target.
            const bool endInSight = n == 0 || (ag->cornerFlags[n - 1] & DT_STRAIGHTPATH_END);
            if (endInSight) {
                float left = 0;
                const float* prev = ag->npos;
                for (int i = 0; i < n; ++i) {
                    // Measured in xz along the corners, so a path that turns 3 and then 4 units
                    // ahead counts as 7, not as the straight 5.
                    left += dtVdist2D(prev, &ag->cornerVerts[i * 3]);
                    prev = &ag->cornerVerts[i * 3];
                }
                if (n == 0) left = dtVdist2D(ag->npos, ag->corridor.getTarget());
                if (left <= std::max(agent.stoppingDistance, kArriveEpsilon)) {
                    // Lets the agent brake to a halt; status_ keeps saying whether the path was
                    // complete or partial.
                    crowd_->resetMoveTarget(agent.crowdIndex_);
                    agent.hasPath_ = false;
                }
            }
        }
    }

    if (agent.updateRotation) {
        // Without the vertical part the agent turns only about the up axis and does not tilt on
        // slopes.
        const Vec3 v{ag->vel[0], 0, ag->vel[2]};
        // Below a speed of 0.01 the direction is mostly noise, and a zero vector has none.
        if (v.lengthSquared() > 1e-4f) {
            const Quat want = Quat::lookRotation(v.normalized());
            // At 120 degrees a second, a step of 0.02 s turns the agent by at most 2.4 degrees.
            o->setRotation(rotateTowards(o->rotation(), want, agent.angularSpeed * dt));
        }
    }
}

// --- NavMeshAgent ----------------------------------------------------------------------------

NavigationSystem* NavMeshAgent::system() const {
    return world().system<NavigationSystem>();
}

void NavMeshAgent::onEnable() {
    if (NavigationSystem* s = system())
        s->addAgent(*this);
    else
        log::warning("NavMeshAgent on " + object()->path() + ": the world has no NavigationSystem");
}

void NavMeshAgent::onDisable() {
    if (NavigationSystem* s = system()) s->removeAgent(*this);
}

bool NavMeshAgent::setDestination(Vec3 target) {
    NavigationSystem* s = system();
    // Counts every call that finds a system, including those refused below.
    if (s) ++s->pathRequests_;
    if (!s || !s->crowd_ || crowdIndex_ < 0) {
        if (s && !s->crowd_) s->warnNoMesh(*this);
        return false;
    }
    if (s->crowd_->getAgent(crowdIndex_)->state != DT_CROWDAGENT_STATE_WALKING) return false;
    // requestTarget() works on destination_, so the new target has to be stored first and put back
    // if it is refused.
    const Vec3 previous = destination_;
    destination_ = target;
    if (!s->requestTarget(*this)) {
        destination_ = previous;
        return false;
    }
    hasPath_ = true;
    // Provisional: steer() sets the real status once the path has been planned.
    status_ = NavPathStatus::Complete;
    return true;
}

float NavMeshAgent::remainingDistance() const {
    NavigationSystem* s = system();
    if (!s || !hasPath_) return 0;
    if (s->agentPending(*this)) return distance(object()->position(), destination_);
    return s->pathLength(*this);
}

bool NavMeshAgent::pathPending() const {
    NavigationSystem* s = system();
    return s && hasPath_ && s->agentPending(*this);
}

Vec3 NavMeshAgent::velocity() const {
    NavigationSystem* s = system();
    if (!s || !s->crowd_ || crowdIndex_ < 0) return {};
    return toVec(s->crowd_->getAgent(crowdIndex_)->vel);
}

bool NavMeshAgent::isOnNavMesh() const {
    NavigationSystem* s = system();
    return s && s->crowd_ && crowdIndex_ >= 0 &&
           s->crowd_->getAgent(crowdIndex_)->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavMeshAgent::warp(Vec3 position) {
    NavigationSystem* s = system();
    Vec3 hit;
    // On failure nothing has changed and the old path goes on. An index of 0 or more also means a
    // crowd exists, as clear() resets the indices.
    if (!s || crowdIndex_ < 0 || !s->samplePosition(position, kPlaceReach, hit)) return false;
    // Cleared before placing, since placeInCrowd() would otherwise request the old destination
    // again.
    hasPath_ = false;
    status_ = NavPathStatus::Invalid;
    s->placeInCrowd(*this, hit);
    return crowdIndex_ >= 0;
}

void NavMeshAgent::resetPath() {
    NavigationSystem* s = system();
    hasPath_ = false;
    // The agent slows down by its acceleration rather than stopping dead; pathStatus() keeps its
    // last value.
    if (s && s->crowd_ && crowdIndex_ >= 0) s->crowd_->resetMoveTarget(crowdIndex_);
}

}  // namespace engine
