/*
 * Turns the world's enabled drawable components into the contents of one render frame. Components
 * enlist with the RenderSystem when enabled and delist when disabled; meshes sit in one list,
 * everything else in another. RenderSystem::collect draws the second list first, because the
 * light, shadow and water settings it writes decide which meshes are kept. It then places the
 * camera and culls the meshes against the view and the path of their shadows. Answers are cached
 * on each MeshRenderer and tagged with version numbers, so a mesh and camera that stay still cost
 * little. Particles are stepped separately by simulate, and registerRenderTypes exposes the
 * component fields by name.
 */
#include "engine/render/render_components.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/content/registry.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace engine {

// A material replaces the component's own color, emissive and unlit as a set; the two sources are
// never mixed. RenderSystem::drawMesh makes the same choice for the cached draw, so a property
// added here has to be added there too.
render::Material MeshRenderer::resolved() const {
    render::Material m;
    if (material) {
        m.color = material->color;
        m.emissive = material->emissive;
        m.unlit = material->unlit;
    } else {
        m.color = color;
        m.emissive = emissive;
        m.unlit = unlit;
    }
    return m;
}

// Builds the matrix afresh from the current fields, without the cached local_. The offsets apply
// first, in the object's space, and the object's own placement after them.
Mat4 MeshRenderer::model() const {
    Mat4 local = Mat4::trs(offset, Quat::euler(rotationOffset), size);
    return object()->localToWorld() * local;
}

// Renews the local matrix if the offsets changed, then the bounding sphere, and marks what
// depended on them as stale. The model matrix is left to makeModel, so a mesh can be tested
// against the view before that product is paid for.
void MeshRenderer::placeAgain() {
    // The comparison is by bytes, so 0 and -0 count as different; that costs one needless rebuild
    // and nothing else. localCached_ covers the first call, when the cached values mean nothing
    // yet.
    const bool offsetsKept =
        localCached_ && std::memcmp(&offset, &cachedOffset_, sizeof(Vec3)) == 0 &&
        std::memcmp(&rotationOffset, &cachedRotationOffset_, sizeof(Vec3)) == 0 &&
        std::memcmp(&size, &cachedSize_, sizeof(Vec3)) == 0;
    if (!offsetsKept) {
        local_ = Mat4::trs(offset, Quat::euler(rotationOffset), size);
        cachedOffset_ = offset;
        cachedRotationOffset_ = rotationOffset;
        cachedSize_ = size;
        localCached_ = true;
        // Every unit primitive fits in the cube of side 1 about its origin: half its diagonal,
        // by the longest side of the offsets' box (the offsets' turn keeps lengths).
        constexpr float kUnitRadius = 0.8660254f;
        // A size of (1, 2, 0.5) gives 0.866 * 2 = 1.73, more than the box's true half diagonal of
        // about 1.15: too large costs a draw, too small would drop a visible mesh. The absolute
        // values keep mirrored (negative) sizes right.
        localRadius_ =
            kUnitRadius * std::max({std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)});
    }
    // The sphere about the offset's point holds the mesh however the object turns; the
    // longest axis of the object's scale stretches it at most. A little slack covers the
    // model matrix's own rounding (the renderer takes its bounds from that matrix).
    const Vec3 centre = object()->transformPoint(offset);
    const Vec3 scale = object()->lossyScale();
    const float stretch = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    bounds_.centre = centre;
    // With a local radius of 1.732, a stretch of 2 and the centre at (100, 0, 50) this is 3.4644 +
    // 0.001 + 0.0015, about 3.467. The last term grows with the distance from the origin because
    // float rounding does too, and the constant keeps the radius above zero for a mesh scaled to
    // nothing.
    bounds_.radius = localRadius_ * stretch * 1.0001f + 1e-3f +
                     1e-5f * (std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(centre.z));
    cachedVersion_ = object()->placementVersion();
    placementCached_ = true;
    modelCurrent_ = false;
    // Zero is never a live version (renew in collect skips it), so both answers are decided again
    // for the new bounds.
    seenFor_ = 0;
    castFor_ = 0;
}

// Needs local_ as placeAgain left it, so the placement has to be refreshed first.
void MeshRenderer::makeModel() {
    draw_.model = object()->localToWorld().affineTimes(local_);
    // The unit primitive's half height along the world's vertical.
    const auto& m = draw_.model.m;
    // The row holds the vertical part of each axis, and half the sum of their sizes is how far a
    // unit box reaches down from its centre. Size (1, 2, 1) at height 3 gives 2 upright, and about
    // 1.94 when turned 45 degrees about z. For rounder shapes it can lie below the real surface,
    // which only lowers the shadow floor.
    bottom_ = m[3][1] - 0.5f * (std::fabs(m[0][1]) + std::fabs(m[1][1]) + std::fabs(m[2][1]));
    modelCurrent_ = true;
}

// Setting a point past the end grows the list, and the points between are default ones until set:
// index 4 on an empty list makes five points. A negative index is ignored.
void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index < 0) return;
    if (size_t(index) >= positions.size()) positions.resize(size_t(index) + 1);
    positions[size_t(index)] = p;
}

void ParticleSystem::awake() {
    if (playOnAwake) Play();
}

// Starts the cycle over, even when already playing, and fires the burst at once. Particles still
// alive from before are kept.
void ParticleSystem::Play() {
    playing_ = true;
    cycleTime_ = 0.0f;
    emitAccumulator_ = 0.0f;
    Emit(burstCount);
}

// Ends emission only; the particles already out live on until simulate retires them.
void ParticleSystem::Stop() {
    playing_ = false;
}

// Works whether or not the system is playing. Particles are stored in world space, so they do not
// follow the object once emitted.
void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    const Vec3 origin = object()->position();
    for (int i = 0; i < count; ++i) {
        // The upward part is fixed at 1 before normalising, so the vector cannot be zero. The
        // object's rotation plays no part. With x drawn as 1 and z as 0 the particle leaves at 45
        // degrees.
        Vec3 dir{Random::range(-spread, spread), 1.0f, Random::range(-spread, spread)};
        dir = dir.normalized();
        // A startSpeed of 4 with a randomness of 0.25 gives speeds from 3 to 5.
        float speed = startSpeed * (1.0f + Random::range(-speedRandomness, speedRandomness));
        Vec3 jitter{Random::range(-radius, radius), Random::range(-radius, radius),
                    Random::range(-radius, radius)};
        // Lives vary between 70% and 100% of lifetime, so a burst thins out instead of vanishing
        // in one step. Braced lists are evaluated left to right, so reordering these values
        // changes which random number each one receives.
        particles_.push_back({origin + jitter, dir * speed, 0.0f,
                              lifetime * Random::range(0.7f, 1.0f), Random::range(0.0f, 360.0f),
                              Random::range(-180.0f, 180.0f)});
    }
}

// Emits first and then moves, so particles born in this step are also aged by the full dt.
void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    if (playing_) {
        cycleTime_ += dt;
        if (emissionRate > 0) {
            // The fraction left over is carried to the next step, so slow rates still emit. At 10
            // per second and a dt of 0.016 each step adds 0.16: the seventh reaches 1.12, emits
            // one and keeps 0.12.
            emitAccumulator_ += emissionRate * dt;
            int n = int(emitAccumulator_);
            emitAccumulator_ -= float(n);
            Emit(n);
        }
        // The time past the end of the cycle is dropped, and a long step fires one burst however
        // many cycles it spans. A system that does not loop stops emitting here while its
        // particles finish.
        if (cycleTime_ >= duration) {
            if (looping) {
                cycleTime_ = 0.0f;
                Emit(burstCount);
            } else {
                playing_ = false;
            }
        }
    }
    // Survivors are packed towards the front in their old order; out never passes i, so nothing
    // unread is overwritten.
    size_t out = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        P p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        // Velocity changes before position, so gravity already counts in the first step: from
        // rest, gravity 10 and a dt of 0.1 move the particle down by 0.1.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        particles_[out++] = p;
    }
    particles_.resize(out);
}

void ParticleSystem::collect(std::vector<render::Particle>& out) const {
    for (auto& p : particles_) {
        float t = p.life > 0 ? p.age / p.life : 1.0f;
        out.push_back({p.position, lerp(startSize, endSize, t), lerp(startColor, endColor, t),
                       p.rotation, shape});
    }
}

// In a world without a RenderSystem the component is simply not drawn.
void Drawn::onEnable() {
    if (RenderSystem* r = world().system<RenderSystem>()) r->enlist(this);
}

void Drawn::onDisable() {
    if (RenderSystem* r = world().system<RenderSystem>()) r->delist(this);
}

void RenderSystem::Listed::add(Drawn* drawn) {
    // An index of zero or more means the component is already listed, so a second add does
    // nothing.
    if (drawn->listIndex_ >= 0) return;
    drawn->listIndex_ = int32_t(items.size());
    items.push_back(drawn);
}

// Leaves a null in the slot so that the other components' indices stay valid; loops over items
// must therefore skip nulls. A component that is not at its recorded slot is left alone.
void RenderSystem::Listed::remove(Drawn* drawn) {
    const int32_t at = drawn->listIndex_;
    if (at < 0 || size_t(at) >= items.size() || items[size_t(at)] != drawn) return;
    items[size_t(at)] = nullptr;
    drawn->listIndex_ = -1;
    // Packs the list once at least half of it is holes, keeping the order. Of four items, the
    // first removal leaves a hole (2 < 4) and the second packs down to two.
    if (++holes * 2 < items.size()) return;
    size_t kept = 0;
    for (Drawn* d : items)
        if (d) {
            d->listIndex_ = int32_t(kept);
            items[kept++] = d;
        }
    items.resize(kept);
    holes = 0;
}

// drawnKind() must give the same answer here and in delist, or the removal looks in the wrong
// list.
void RenderSystem::enlist(Drawn* drawn) {
    (drawn->drawnKind() == DrawnKind::Mesh ? meshes_ : others_).add(drawn);
}

void RenderSystem::delist(Drawn* drawn) {
    (drawn->drawnKind() == DrawnKind::Mesh ? meshes_ : others_).remove(drawn);
}

// Reuses the draw stored on the component, whose model matrix lasts from frame to frame. The other
// values are copied again each time, so a changed color or flag needs no invalidation.
void RenderSystem::drawMesh(MeshRenderer& mr, render::RenderFrame& frame) {
    mr.modelMatrix();
    render::MeshDraw& d = mr.draw_;
    d.primitive = mr.mesh;
    if (const Material* m = mr.material) {
        d.material.color = m->color;
        d.material.emissive = m->emissive;
        d.material.unlit = m->unlit;
    } else {
        d.material.color = mr.color;
        d.material.emissive = mr.emissive;
        d.material.unlit = mr.unlit;
    }
    // Only nearly opaque meshes cast: an alpha of 0.995 does, 0.98 does not.
    d.castsShadow = mr.castShadows && d.material.color.a > 0.99f;
    d.receivesShadow = mr.receiveShadows;
    d.silhouette = mr.silhouette;
    d.silhouetteColor = mr.silhouetteColor;
    frame.meshes.push_back(d);
}

void RenderSystem::draw(Drawn* comp, render::RenderFrame& frame) {
    SceneObject* o = comp->object();
    switch (comp->drawnKind()) {
        case DrawnKind::Mesh: {
            auto& mr = *static_cast<MeshRenderer*>(comp);
            mr.refreshPlacement();
            drawMesh(mr, frame);
            break;
        }
        case DrawnKind::Line: {
            auto* line = static_cast<LineRenderer*>(comp);
            // Written as i + 1 < size because size() - 1 would wrap around on an empty list. Three
            // points make two segments.
            for (size_t i = 0; i + 1 < line->positions.size(); ++i) {
                Vec3 a = line->positions[i], b = line->positions[i + 1];
                if (!line->useWorldSpace) {
                    a = o->transformPoint(a);
                    b = o->transformPoint(b);
                }
                float offset = line->dashSpeed * float(world_.time().time);
                frame.lines.push_back({a, b, line->width, line->color, line->dashLength, offset});
            }
            break;
        }
        case DrawnKind::Particles:
            static_cast<ParticleSystem*>(comp)->collect(frame.particles);
            break;
        // The frame holds one light, one water and one sky; if several are enabled, the last in
        // the list overwrites the others.
        case DrawnKind::Light: {
            auto* light = static_cast<DirectionalLight*>(comp);
            frame.light.direction = o->forward();
            frame.light.color = light->color;
            frame.light.intensity = light->intensity;
            frame.light.ambient = light->ambient;
            frame.light.groundAmbient = light->groundAmbient;
            frame.shadow.enabled = light->shadows;
            frame.shadow.radius = light->shadowRadius;
            frame.shadow.strength = light->shadowStrength;
            break;
        }
        case DrawnKind::Water: {
            auto* water = static_cast<WaterSurface*>(comp);
            frame.water.enabled = true;
            frame.water.height = o->position().y;
            frame.water.extent = water->extent;
            frame.water.deep = water->deep;
            frame.water.shallow = water->shallow;
            frame.water.shoreCentre = o->position();
            frame.water.shoreRadius = water->shoreRadius;
            frame.water.shallowWidth = water->shallowWidth;
            frame.water.waveHeight = water->waveHeight;
            frame.water.time = float(world_.time().time);
            break;
        }
        case DrawnKind::Sky: {
            auto* sky = static_cast<SkyBox*>(comp);
            frame.sky.zenith = sky->zenith;
            frame.sky.horizon = sky->horizon;
            frame.sky.fogColor = sky->fogColor;
            frame.sky.fogDensity = sky->fogDensity;
            frame.sky.fogStart = sky->fogStart;
            break;
        }
    }
}

// Fills the frame and returns the camera used, or null when the world has no enabled camera.
Camera* RenderSystem::collect(render::RenderFrame& frame, float aspect) {
    frame.clear();
    frame.water.enabled = false;
    for (Drawn* d : others_.items)
        if (d) draw(d, frame);
    Camera* cam = Camera::main(world_);
    if (!cam) cam = Camera::any(world_);
    if (cam) {
        // Has to come before projectionMatrix(), which depends on the aspect.
        cam->setAspect(aspect);
        frame.camera.view = cam->viewMatrix();
        frame.camera.projection = cam->projectionMatrix();
        frame.camera.position = cam->object()->position();
        frame.clearColor = cam->backgroundColor;
        // Shadows cover the ground the camera looks at.
        Vec3 p = cam->object()->position();
        Vec3 f = cam->object()->forward();
        // Distance along the view to the plane y = 0: from height 10 with f.y at -0.5 it is 20. A
        // view that is level or rising has no useful hit and takes 15, and a shallow one (100 for
        // f.y at -0.1) is cut to 60 below.
        float t = f.y < -0.05f ? -p.y / f.y : 15.0f;
        frame.shadow.focus = p + f * std::min(t, 60.0f);
    }
    culled_ = 0;
    // Without a camera there is no view to cull against, so every listed mesh is drawn.
    if (!cam) {
        for (Drawn* d : meshes_.items)
            if (d) draw(d, frame);
        return cam;
    }
    // What would not show gets no draw: a mesh outside the camera's view whose shadow cannot
    // fall on anything in view. The light's box is taken a little wider than the renderer's,
    // which moves it by up to half a shadow-map texel (of 256 at the least).
    const Mat4 viewVolume = frame.camera.projection * frame.camera.view;
    const bool shadows = frame.shadow.enabled && frame.shadow.radius > 0.0f;
    Mat4 lightVolume;
    if (shadows) {
        const Mat4 lightView = render::shadowView(frame.shadow, render::towardLight(frame.light));
        lightVolume =
            render::shadowProjection(frame.shadow, frame.shadow.radius / 128.0f) * lightView;
    }
    // Skips zero when the counter wraps, because zero marks an answer not yet decided.
    const auto renew = [](uint32_t& version) {
        if (++version == 0) version = 1;
    };
    // A changed view also renews the cast version, since whether a shadow falls into view depends
    // on the view as well.
    if (viewVersion_ == 0 || std::memcmp(&viewVolume, &cullView_, sizeof(Mat4)) != 0) {
        cullView_ = viewVolume;
        renew(viewVersion_);
        renew(castVersion_);
    }
    if (shadows != cullShadows_ ||
        (shadows && std::memcmp(&lightVolume, &cullLight_, sizeof(Mat4)) != 0)) {
        cullLight_ = lightVolume;
        cullShadows_ = shadows;
        renew(castVersion_);
    }
    const render::Frustum view = render::Frustum::fromMatrix(viewVolume);

    // A caster out of view is kept when its shadow can fall on what the camera sees: a
    // shadow is the caster swept along the light, from the caster down to the lowest surface
    // in view that takes shadows (the floor) and no further than the light's box reaches. The
    // sweep is taken a little wider than the caster for the shadow map's filter (its taps and
    // its offset along the surface's normal reach about four texels of a 256 map).
    const render::Frustum lightBox = render::Frustum::fromMatrix(lightVolume);
    const Vec3 along = -render::towardLight(frame.light);
    const Vec4& lightFar = lightBox.planes[5];
    // How fast a point travelling along the light nears the far plane, per unit travelled;
    // dividing the distance to the plane by it gives the length of the path.
    const float farFacing = -(lightFar.x * along.x + lightFar.y * along.y + lightFar.z * along.z);
    const float filterReach = frame.shadow.radius / 32.0f;
    const auto castsIntoView = [&](const render::BoundingSphere& b, float floor) {
        if (!lightBox.intersects(b)) return false;
        const render::BoundingSphere wide{b.centre, b.radius + filterReach};
        const Vec3& c = wide.centre;
        // The shorter limit wins. A centre 20 from the far plane, facing 1 and widened radius 1,
        // gives 21; at height 5 over floor 0 with along.y at -0.5 the floor gives (5 + 1) / 0.5 =
        // 12, so 12 is swept. The two guards avoid dividing by almost zero. A caster wholly below
        // the floor comes out negative, and is then tested as a plain sphere.
        float length = 0.0f;
        if (farFacing > 1e-3f)
            length =
                (lightFar.x * c.x + lightFar.y * c.y + lightFar.z * c.z + lightFar.w) / farFacing +
                wide.radius;
        if (along.y < -1e-3f) length = std::min(length, (c.y + wide.radius - floor) / -along.y);
        return view.intersectsSwept(wide, along, std::max(length, 0.0f));
    };
    // Relies on seen_ being up to date for this view. The shadow flags are read afresh on each
    // call; only the costly sweep is cached, until castVersion_ moves on or placeAgain resets
    // castFor_.
    const auto keep = [&](MeshRenderer& mr) {
        if (mr.seen_) return true;
        if (!shadows || !mr.castShadows || !mr.opaque()) return false;
        if (mr.castFor_ != castVersion_) {
            mr.castsInView_ = castsIntoView(mr.bounds_, cullFloor_);
            mr.castFor_ = castVersion_;
        }
        return mr.castsInView_;
    };

    // One pass: the bounds, what the camera sees and the draws, the casters decided for the
    // floor of the last collection; the floor of this one (the sea's waves included) is found
    // on the way. A floor that came up keeps a few casters too many for a frame; one that went
    // down may need more, and then the casters are decided again.
    constexpr float kNoFloor = 1e30f;
    float floor = kNoFloor;
    if (frame.water.enabled) floor = frame.water.height - std::fabs(frame.water.waveHeight);
    for (Drawn* d : meshes_.items) {
        if (!d) continue;
        auto& mr = *static_cast<MeshRenderer*>(d);
        // Must precede the version test: a moved mesh gets new bounds and a seenFor_ of zero here,
        // which forces the view test below.
        mr.refreshPlacement();
        if (mr.seenFor_ != viewVersion_) {
            mr.seen_ = view.intersects(mr.bounds_);
            mr.seenFor_ = viewVersion_;
        }
        // Only receivers in view count, since a shadow landing on anything else would not show.
        // This gathers the new floor while keep still uses the previous one.
        if (mr.seen_ && mr.receiveShadows) floor = std::min(floor, mr.modelBottom());
        if (keep(mr)) {
            drawMesh(mr, frame);
        } else {
            ++culled_;
        }
    }
    if (!shadows) return cam;
    // Whole half metres down, so that a surface in view that bobs does not make every caster
    // be decided again each frame (a lower floor keeps more casters: never fewer than needed).
    if (floor < kNoFloor) floor = std::floor(floor * 2.0f) * 0.5f;
    // A low point of -0.3 becomes -0.5, and so does anything from -0.05 to -0.45, so gentle
    // bobbing ends here with the first pass standing.
    if (floor == cullFloor_) return cam;
    // Compared before cullFloor_ is overwritten. After a rise the draws already made are kept, and
    // the renewed version has the casters decided again on the next collection.
    const bool lower = floor < cullFloor_;
    cullFloor_ = floor;
    renew(castVersion_);
    if (!lower) return cam;
    // Only the mesh draws are redone. Placements and seen_ still hold from the first pass, so just
    // the casters out of view are tested again, against the lower floor.
    frame.meshes.clear();
    culled_ = 0;
    for (Drawn* d : meshes_.items) {
        if (!d) continue;
        auto& mr = *static_cast<MeshRenderer*>(d);
        if (keep(mr)) {
            drawMesh(mr, frame);
        } else {
            ++culled_;
        }
    }
    return cam;
}

// Ties names to enum values, member pointers and callable operations. The strings and numbers have
// to agree with the content that uses them, and the numbers with the enums themselves.
void registerRenderTypes() {
    auto& r = Registry::get();
    r.enumeration<render::Primitive>("Primitive", {{"Box", 0},
                                                   {"Sphere", 1},
                                                   {"Cylinder", 2},
                                                   {"Capsule", 3},
                                                   {"Cone", 4},
                                                   {"Plane", 5},
                                                   {"Quad", 6}});
    r.enumeration<render::ParticleShape>("ParticleShape", {{"Disc", 0}, {"Square", 1}});
    r.asset<Material>("Material")
        .field("color", &Material::color)
        .field("emissive", &Material::emissive)
        .field("unlit", &Material::unlit);
    r.component<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("color", &MeshRenderer::color)
        .field("emissive", &MeshRenderer::emissive)
        .field("unlit", &MeshRenderer::unlit)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("silhouette", &MeshRenderer::silhouette)
        .field("silhouetteColor", &MeshRenderer::silhouetteColor)
        .field("offset", &MeshRenderer::offset)
        .field("rotationOffset", &MeshRenderer::rotationOffset)
        .field("size", &MeshRenderer::size)
        .op("SetColor", &MeshRenderer::SetColor);
    r.component<DirectionalLight>("DirectionalLight")
        .field("color", &DirectionalLight::color)
        .field("intensity", &DirectionalLight::intensity)
        .field("ambient", &DirectionalLight::ambient)
        .field("groundAmbient", &DirectionalLight::groundAmbient)
        .field("shadows", &DirectionalLight::shadows)
        .field("shadowRadius", &DirectionalLight::shadowRadius)
        .field("shadowStrength", &DirectionalLight::shadowStrength);
    r.component<WaterSurface>("WaterSurface")
        .field("extent", &WaterSurface::extent)
        .field("deep", &WaterSurface::deep)
        .field("shallow", &WaterSurface::shallow)
        .field("shoreRadius", &WaterSurface::shoreRadius)
        .field("shallowWidth", &WaterSurface::shallowWidth)
        .field("waveHeight", &WaterSurface::waveHeight);
    r.component<SkyBox>("SkyBox")
        .field("zenith", &SkyBox::zenith)
        .field("horizon", &SkyBox::horizon)
        .field("fogColor", &SkyBox::fogColor)
        .field("fogDensity", &SkyBox::fogDensity)
        .field("fogStart", &SkyBox::fogStart);
    r.component<LineRenderer>("LineRenderer")
        .field("positions", &LineRenderer::positions)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("width", &LineRenderer::width)
        .field("color", &LineRenderer::color)
        .field("dashLength", &LineRenderer::dashLength)
        .field("dashSpeed", &LineRenderer::dashSpeed);
    // Only the settings are registered; running state such as playing_ and the live particles is
    // not, and is reached through the three operations.
    r.component<ParticleSystem>("ParticleSystem")
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("looping", &ParticleSystem::looping)
        .field("duration", &ParticleSystem::duration)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("burstCount", &ParticleSystem::burstCount)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("speedRandomness", &ParticleSystem::speedRandomness)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("gravity", &ParticleSystem::gravity)
        .field("spread", &ParticleSystem::spread)
        .field("radius", &ParticleSystem::radius)
        .field("shape", &ParticleSystem::shape)
        .op("Play", &ParticleSystem::Play)
        .op("Stop", &ParticleSystem::Stop)
        .op("Emit", &ParticleSystem::Emit);
}

}  // namespace engine
