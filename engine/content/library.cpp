/*
 * Turns a folder of JSON files into scenes, templates and assets held in memory, then builds
 * object trees from them into a World. Building has two phases: buildObject creates the objects
 * and queues each component's JSON, and readPending reads the fields once the whole tree exists,
 * so a reference may point to an object that comes later. Problems are appended to a list, and
 * most steps compare its size before and after to judge success. load fills the maps that the rest
 * reads; attachTo then connects the library to a world, whose scene requests go through
 * prepareScene.
 */
#include "engine/content/library.h"

#include <algorithm>
#include <fstream>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Reads and parses one file. `path` is opened, while `shown` is the name relative to the content
// folder that appears in messages. `out` keeps its old value on failure.
bool readJsonFile(const fs::path& path, const std::string& shown, Json& out,
                  std::vector<std::string>& problems) {
    // Binary mode keeps the byte count from tellg equal to what read delivers; text mode on
    // Windows would translate line endings.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(shown + ": cannot be read");
        return false;
    }
    // One read of the whole file: copying through the stream buffer goes a character at a time,
    // which a browser build pays for on every content file at start.
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, so only a positive size is read. An empty file leaves `text`
    // empty, which the parser then rejects as invalid JSON.
    if (size > 0) {
        text.resize(size_t(size));
        in.read(text.data(), size);
        text.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    }
    try {
        out = Json::parse(text);
    } catch (const Json::exception& e) {  // also numbers past the range of a double
        problems.push_back(shown + ": not valid JSON: " + e.what());
        return false;
    }
    return true;
}

std::string withoutExtension(const fs::path& relative) {
    fs::path p = relative;
    p.replace_extension();
    return p.generic_string();
}

// Sorted, so loading order (and so messages and asset order) does not depend on the disk.
std::vector<fs::path> jsonFilesUnder(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder gives an empty list, not a problem: content without templates or assets
    // still loads.
    if (!fs::is_directory(dir, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

ContentLibrary::~ContentLibrary() {
    // Another library may have become current since; its pointer is left alone.
    if (current_ == this) current_ = nullptr;
}

// Empties everything load fills except root_. Assets and templates are owned here, so raw pointers
// handed out earlier are invalid afterwards.
void ContentLibrary::clear() {
    validScenes_.clear();
    sceneList_.clear();
    scenes_.clear();
    assets_.clear();
    templates_.clear();
}

bool ContentLibrary::load(const fs::path& root, std::vector<std::string>& problems) {
    clear();
    root_ = root;
    // `problems` may already hold entries from the caller, so success is judged by growth, not by
    // emptiness.
    const size_t before = problems.size();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        problems.push_back(root.string() + ": no such content folder");
        return false;
    }

    // Scene list.
    Json list;
    if (readJsonFile(root / "scenes.json", "scenes.json", list, problems)) {
        if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) {
            problems.push_back("scenes.json: expected {\"scenes\": [names...]}");
        } else {
            for (auto& s : list["scenes"]) {
                if (!s.is_string()) {
                    problems.push_back("scenes.json: scene names must be strings, got " +
                                       jsonKind(s));
                    continue;
                }
                std::string name = s.get<std::string>();
                std::string shown = "scenes/" + name + ".json";
                SceneFile file{shown, {}};
                if (readJsonFile(root / "scenes" / (name + ".json"), shown, file.json, problems)) {
                    if (!file.json.is_object() || !file.json.contains("objects") ||
                        !file.json["objects"].is_array())
                        problems.push_back(shown + ": expected {\"objects\": [...]}");
                    else {
                        sceneList_.push_back(name);
                        scenes_[name] = std::move(file);
                    }
                }
            }
        }
    }

    // Templates: kept as definitions, built on demand.
    for (auto& path : jsonFilesUnder(root / "templates")) {
        // The name is the path below the templates folder without its extension:
        // templates/enemies/bat.json is placed with "template": "enemies/bat".
        std::string name = withoutExtension(path.lexically_relative(root / "templates"));
        std::string shown = "templates/" + name + ".json";
        auto t = std::make_unique<Template>();
        t->name_ = name;
        t->file_ = shown;
        if (!readJsonFile(path, shown, t->definition_, problems)) continue;
        if (!t->definition_.is_object()) {
            problems.push_back(shown + ": expected one object definition");
            continue;
        }
        templates_[name] = std::move(t);
    }

    // Assets, in two passes: make them all, then read fields (assets may refer to each other).
    struct PendingAsset {
        // Borrowed: assets_ owns the asset, and moving the unique_ptr there leaves the object at
        // the same address.
        Asset* asset;
        const TypeInfo* type;
        // A copy, since the parsed file goes out of scope before the second pass reads the fields.
        Json json;
        std::string file;
    };
    std::vector<PendingAsset> pendingAssets;
    for (auto& path : jsonFilesUnder(root / "assets")) {
        std::string base = withoutExtension(path.lexically_relative(root / "assets"));
        std::string shown = "assets/" + base + ".json";
        Json file;
        if (!readJsonFile(path, shown, file, problems)) continue;
        if (!file.is_object()) {
            problems.push_back(shown + ": expected an object of named assets");
            continue;
        }
        for (auto& [name, def] : file.items()) {
            std::string where = shown + ": " + name;
            if (!def.is_object() || !def.contains("type") || !def["type"].is_string()) {
                problems.push_back(where + ": an asset needs a \"type\"");
                continue;
            }
            std::string typeName = def["type"].get<std::string>();
            const TypeInfo* type = Registry::get().find(typeName);
            if (!type || type->kind != TypeKind::Asset || !type->makeAsset) {
                problems.push_back(where + ": unknown asset type \"" + typeName + "\"");
                continue;
            }
            auto asset = type->makeAsset();
            // For example, "Click" in assets/sounds/ui.json gets the id "sounds/ui/Click".
            asset->id_ = base + "/" + name;
            asset->typeName_ = type->name;
            pendingAssets.push_back({asset.get(), type, def, shown});
            assets_[asset->id_] = std::move(asset);
        }
    }
    // A field may now name an asset from any file, though that asset's own fields may still be
    // unread at this moment.
    for (auto& p : pendingAssets) {
        LoadContext ctx;
        ctx.errors = &problems;
        ctx.library = this;
        ctx.file = p.file;
        ctx.objectPath = p.asset->id().substr(p.asset->id().rfind('/') + 1);
        readFields(p.json, p.asset, *p.type, ctx, {"type"});
    }
    // One problem anywhere, even in a scene file, discards everything.
    if (problems.size() != before) {
        clear();
        return false;
    }
    // onLoaded runs only when the whole load succeeded, in id order because assets_ is a std::map.
    for (auto& [id, a] : assets_) a->onLoaded();
    return true;
}

bool ContentLibrary::hasScene(const std::string& name) const {
    return scenes_.count(name) != 0;
}

Asset* ContentLibrary::asset(const std::string& id) const {
    auto it = assets_.find(id);
    return it == assets_.end() ? nullptr : it->second.get();
}

const Template* ContentLibrary::findTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

// Creates one object with its children and queues its component fields in `pending`.
// `documentRoot` is the object that references start from; it is null for a scene, where paths are
// looked up in the whole world. `newDocument` is set when `def` is a template's own definition.
// Null means the object could not be made; lesser problems are only reported, and the object is
// still returned.
SceneObject* ContentLibrary::buildObject(World& world, const Json& def, SceneObject* parent,
                                         SceneObject* documentRoot, bool newDocument,
                                         const std::string& file,
                                         std::vector<PendingComponent>& pending,
                                         std::vector<std::string>& problems, int depth) {
    LoadContext ctx;
    ctx.errors = &problems;
    ctx.library = this;
    ctx.world = &world;
    ctx.file = file;
    std::string parentPath = parent ? parent->path() : std::string();
    if (!def.is_object()) {
        ctx.objectPath = parentPath;
        ctx.error("expected an object definition, got " + jsonKind(def));
        return nullptr;
    }
    // Each child and each template step adds one, so depth 64 still builds and 65 is refused. This
    // ends the recursion of a template that places itself.
    if (depth > 64) {
        ctx.objectPath = parentPath;
        ctx.error("objects nest too deeply (a template that contains itself?)");
        return nullptr;
    }
    std::string name = def.contains("name") && def["name"].is_string()
                           ? def["name"].get<std::string>()
                           : std::string();
    SceneObject* object = nullptr;
    if (def.contains("template")) {
        const Json& t = def["template"];
        const Template* tmpl = t.is_string() ? findTemplate(t.get<std::string>()) : nullptr;
        if (!tmpl) {
            ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
            ctx.field = "template";
            ctx.error(t.is_string() ? "no template \"" + t.get<std::string>() + "\""
                                    : "expected a template name, got " + jsonKind(t));
            return nullptr;
        }
        // The template's tree is built here as a document of its own: its references resolve
        // inside this instance. This node's overrides and additions stay in the outer document.
        object = buildObject(world, tmpl->definition(), parent, nullptr, true, tmpl->file(),
                             pending, problems, depth + 1);
        if (!object) return nullptr;
        if (!name.empty()) object->setName(name);
    } else {
        object = world.createObject(name.empty() ? "Object" : name, parent);
        // Components of this template and its plain children resolve their references from this
        // object, which is passed down to them unchanged.
        if (newDocument) documentRoot = object;
    }
    ctx.objectPath = object->path();

    // nlohmann::json keeps object keys sorted, so "children" and "components" are handled before
    // "overrides" whatever their order in the file, and an override can also reach a child added
    // by this placement.
    for (auto& [key, value] : def.items()) {
        ctx.field = key;
        if (key == "name" || key == "template") {
            if (!value.is_string()) ctx.error("expected a string, got " + jsonKind(value));
        } else if (key == "tag") {
            if (!value.is_string())
                ctx.error("expected a string, got " + jsonKind(value));
            else
                object->setTag(value.get<std::string>());
        } else if (key == "layer") {
            int layer = 0;
            if (FieldCodec<int>::read(value, layer, ctx)) {
                if (layer < 0 || layer > 31)
                    ctx.error("layer must be 0 to 31");
                else
                    object->setLayer(layer);
            }
        } else if (key == "active") {
            bool active = true;
            if (FieldCodec<bool>::read(value, active, ctx)) object->setActive(active);
        } else if (key == "position") {
            Vec3 p;
            if (FieldCodec<Vec3>::read(value, p, ctx)) object->setLocalPosition(p);
        } else if (key == "rotation") {
            Quat q;
            if (FieldCodec<Quat>::read(value, q, ctx)) object->setLocalRotation(q);
        } else if (key == "scale") {
            // One number scales all axes: 2 gives (2, 2, 2).
            if (value.is_number()) {
                float s = value.get<float>();
                object->setLocalScale({s, s, s});
            } else {
                Vec3 s;
                if (FieldCodec<Vec3>::read(value, s, ctx)) object->setLocalScale(s);
            }
        } else if (key == "components") {
            if (!value.is_array()) {
                ctx.error("expected a list of components, got " + jsonKind(value));
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                const Json& c = value[i];
                ctx.field = "components[" + std::to_string(i) + "]";
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    ctx.error("a component needs a \"type\"");
                    continue;
                }
                std::string typeName = c["type"].get<std::string>();
                const TypeInfo* type = Registry::get().find(typeName);
                if (!type || type->kind != TypeKind::Component || !type->makeComponent) {
                    ctx.error("unknown component type \"" + typeName + "\"");
                    continue;
                }
                auto component = type->makeComponent();
                component->setTypeName(type->name);
                // "enabled" goes straight into the component instead of through its registered
                // fields; readPending skips the key.
                if (c.contains("enabled")) {
                    bool enabled = true;
                    if (FieldCodec<bool>::read(c["enabled"], enabled, ctx))
                        component->enabled_ = enabled;
                }
                Component* raw = object->addComponentPtr(std::move(component));
                // `c` is an element of JSON owned by the library, so its address holds until
                // readPending as long as no load runs in between. `raw` is owned by the object.
                pending.push_back({raw, type, &c, documentRoot, file, object->path()});
            }
        } else if (key == "overrides") {
            if (!def.contains("template")) {
                ctx.error("overrides apply to a template placement (this object has none)");
                continue;
            }
            addOverrides(object, value, documentRoot, file, pending, ctx);
        } else if (key == "children") {
            if (!value.is_array()) {
                ctx.error("expected a list of objects, got " + jsonKind(value));
                continue;
            }
            // A child that fails has reported its problem, and its siblings are still built; the
            // failure shows in the problem count.
            for (auto& child : value)
                buildObject(world, child, object, documentRoot, false, file, pending, problems,
                            depth + 1);
        } else {
            ctx.error(
                "unknown object key (known: name, tag, layer, active, position, rotation, "
                "scale, template, overrides, components, children)");
        }
    }
    return object;
}

// Queues the overrides of a template placement. `instance` is already built, so its components can
// be found, and the template's own fields are already in `pending`; these entries come later in
// the queue and so win over them.
void ContentLibrary::addOverrides(SceneObject* instance, const Json& list,
                                  SceneObject* documentRoot, const std::string& file,
                                  std::vector<PendingComponent>& pending, LoadContext& ctx) {
    if (!list.is_array()) {
        ctx.error("expected a list of overrides, got " + jsonKind(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& o = list[i];
        ctx.field = "overrides[" + std::to_string(i) + "]";
        if (!o.is_object() || !o.contains("component") || !o["component"].is_string() ||
            !o.contains("fields") || !o["fields"].is_object() ||
            (o.contains("path") && !o["path"].is_string())) {
            ctx.error(
                "an override needs \"component\" (a type name), \"fields\" (an object) and "
                "optionally \"path\" (inside the template)");
            continue;
        }
        for (auto& [key, value] : o.items())
            if (key != "path" && key != "component" && key != "fields")
                ctx.error("unknown override key \"" + key + "\"");
        // Paths start at the instance: absent, "" and "." mean its root, and "./Arm/Hand" is
        // looked up as "Arm/Hand".
        const std::string path = o.contains("path") ? o["path"].get<std::string>() : ".";
        SceneObject* target =
            path.empty() || path == "."
                ? instance
                : instance->find(path.rfind("./", 0) == 0 ? path.substr(2) : path);
        if (!target) {
            ctx.error("no object \"" + path + "\" inside the template");
            continue;
        }
        const std::string typeName = o["component"].get<std::string>();
        const TypeInfo* type = Registry::get().find(typeName);
        // The type name must match exactly, so a derived type does not count. With several
        // components of one type on the object, the first is taken.
        Component* component = nullptr;
        if (type)
            for (auto& c : target->components())
                if (c->typeName() == type->name) {
                    component = c.get();
                    break;
                }
        if (!component) {
            ctx.error("no " + typeName + " on \"" + path + "\" of the template");
            continue;
        }
        // The JSON is the "fields" object alone, and `documentRoot` is that of the placing
        // document, so references in an override are resolved there and not inside the template.
        pending.push_back(
            {component, type, &o["fields"], documentRoot, file, target->path(), true});
    }
}

// Second phase of a build: reads fields in queue order. The order matters, since a template's
// values must be in place before an override writes over them.
bool ContentLibrary::readPending(World& world, std::vector<PendingComponent>& pending,
                                 std::vector<std::string>& problems) {
    const size_t before = problems.size();
    for (auto& p : pending) {
        LoadContext ctx;
        ctx.errors = &problems;
        ctx.library = this;
        ctx.world = &world;
        ctx.documentRoot = p.documentRoot;
        ctx.file = p.file;
        ctx.objectPath = p.objectPath;
        // An override lists just the fields it changes, so required ones that are missing are not
        // reported.
        if (p.override)
            readFields(*p.json, p.component, *p.type, ctx, {}, /*requireAll=*/false);
        else
            readFields(*p.json, p.component, *p.type, ctx, {"type", "enabled"});
    }
    return problems.size() == before;
}

// On failure the objects built so far stay in `world`; removing them is up to the caller.
bool ContentLibrary::buildSceneInto(World& world, const std::string& name,
                                    std::vector<std::string>& problems, bool checks) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        problems.push_back("scenes.json: no scene \"" + name + "\"");
        return false;
    }
    std::vector<PendingComponent> pending;
    const size_t before = problems.size();
    for (auto& def : it->second.json["objects"])
        buildObject(world, def, nullptr, nullptr, false, it->second.file, pending, problems, 0);
    // Runs even after build problems, so that field errors are listed in the same pass.
    readPending(world, pending, problems);
    // Scene checks look at a fully loaded scene, so they are skipped after any problem.
    if (checks && problems.size() == before)
        for (const SceneCheck& check : sceneChecks()) check(world, it->second.file, problems);
    return problems.size() == before;
}

// Builds a template as a document of its own under `parent`, or as a root when that is null.
SceneObject* ContentLibrary::buildTemplateInto(World& world, const Template& tmpl,
                                               SceneObject* parent,
                                               std::vector<std::string>& problems) {
    std::vector<PendingComponent> pending;
    const size_t before = problems.size();
    SceneObject* root = buildObject(world, tmpl.definition(), parent, nullptr, true, tmpl.file(),
                                    pending, problems, 0);
    readPending(world, pending, problems);
    // A reported problem may leave components with unset fields, so the whole tree is destroyed
    // and not handed out.
    if (problems.size() != before && root) {
        world.destroyImmediate(root);
        return nullptr;
    }
    return root;
}

bool ContentLibrary::validateAll(std::vector<std::string>& problems) {
    const size_t before = problems.size();
    // Remembered because the scratch world may replace World::current while it exists; it is put
    // back once the scratch world is gone.
    World* running = World::current();
    {
        World scratch;
        scratch.beginBuild();
        for (auto& name : sceneList_) {
            if (buildSceneInto(scratch, name, problems)) validScenes_.insert(name);
            // The copy lets roots be destroyed without walking the world's own list. Emptying the
            // world after each scene matters because scene paths are searched world-wide: an
            // object left over from one scene could satisfy a reference in the next.
            std::vector<SceneObject*> roots = scratch.roots();
            for (auto* r : roots) scratch.destroyImmediate(r);
        }
        for (auto& [name, tmpl] : templates_) {
            if (SceneObject* root = buildTemplateInto(scratch, *tmpl, nullptr, problems))
                scratch.destroyImmediate(root);
        }
    }
    World::setCurrent(running);
    return problems.size() == before;
}

// Returns an empty function when the scene is unknown or its dry run fails; the reasons are
// logged.
std::function<void(World&)> ContentLibrary::prepareScene(const std::string& name) {
    if (!hasScene(name)) {
        log::error("no scene \"" + name + "\" in the scene list");
        return {};
    }
    // Dry run first, so a broken scene never replaces the running one half-built. A scene
    // that validateAll built whole needs none: the loaded content does not change.
    if (!validScenes_.count(name)) {
        std::vector<std::string> problems;
        World* running = World::current();
        {
            World scratch;
            scratch.beginBuild();
            buildSceneInto(scratch, name, problems);
        }
        World::setCurrent(running);
        if (!problems.empty()) {
            for (auto& p : problems) log::error(p);
            return {};
        }
    }
    // Captures the library by pointer and the name by value, so the library must outlive the
    // returned function.
    return [this, name](World& world) {
        // Problems at this stage are only logged, as the build has already begun in the real
        // world.
        std::vector<std::string> late;
        // The scene checks read the built scene only: a validated scene passed them already.
        buildSceneInto(world, name, late, !validScenes_.count(name));
        for (auto& p : late) log::error(p);
    };
}

// The world is given a function that points back to this library, so the library has to live as
// long as the world may load scenes.
void ContentLibrary::attachTo(World& world) {
    world.setSceneList(sceneList_);
    world.setSceneBuilder([this](const std::string& name) { return prepareScene(name); });
    current_ = this;
}

SceneObject* ContentLibrary::instantiate(World& world, const Template& tmpl, Vec3 position,
                                         Quat rotation, SceneObject* parent) {
    std::vector<std::string> problems;
    world.beginBuild();
    SceneObject* root = buildTemplateInto(world, tmpl, parent, problems);
    // Set before endBuild, so the placement is in force when the build closes.
    if (root) root->setPositionAndRotation(position, rotation);
    world.endBuild();
    for (auto& p : problems) log::error(p);
    return root;
}

// Without a position, the root keeps the local placement that the template defines.
SceneObject* ContentLibrary::instantiate(World& world, const Template& tmpl, SceneObject* parent) {
    std::vector<std::string> problems;
    world.beginBuild();
    SceneObject* root = buildTemplateInto(world, tmpl, parent, problems);
    world.endBuild();
    for (auto& p : problems) log::error(p);
    return root;
}

}  // namespace engine
