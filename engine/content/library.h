// The content library: loads the authored assets, templates and scene list from a content
// folder, validates everything, and builds scenes and template instances into a world.
//
// Layout of a content folder:
//   scenes.json            {"scenes": ["Start", "Main"]}  (the scene list; index = number)
//   scenes/<Name>.json     {"objects": [object, ...]}
//   templates/<name>.json  one object
//   assets/<path>.json     {"<name>": {"type": "FloatVariable", "_defaultValue": 4}, ...}
//                          asset id = "<path>/<name>"
// An object: {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
//   "scale" (number or vector), "template" (build a template here), "overrides" (see below),
//   "components": [
//   {"type": "TypeName", "enabled": bool, "<field>": value, ...}], "children": [object, ...]}
// A template placement may override fields of components inside its copy:
//   "overrides": [{"path": "Child/Path" (inside the template; "." or absent = its root),
//                  "component": "TypeName", "fields": {"<field>": value, ...}}]
// The fields are read after the template's own values, in the placing document (so references
// are paths of the scene, or of the outer template): a value replaces the template's, a list
// of event bindings is added to the template's bindings. Required fields need not be repeated;
// the type's whole-value checks run again on the result.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/registry.h"
#include "engine/scene/world.h"

namespace engine {

class ContentLibrary : public WorldSystem {
  public:
    ContentLibrary() = default;
    ~ContentLibrary() override;

    /// Loads the folder. Returns false when anything is wrong; `problems` lists every problem
    /// as "file: object: Type.field: message". Nothing is half-loaded: on failure the library
    /// stays empty.
    bool load(const std::filesystem::path& root, std::vector<std::string>& problems);
    /// Builds every scene and template into a scratch world without running them, reporting
    /// every problem. Returns true if all are sound.
    bool validateAll(std::vector<std::string>& problems);
    const std::filesystem::path& root() const { return root_; }

    const std::vector<std::string>& sceneList() const { return sceneList_; }
    bool hasScene(const std::string& name) const;
    /// For World::setSceneBuilder: validates the scene, then returns its build step.
    std::function<void(World&)> prepareScene(const std::string& name);
    /// Sets this library as the world's scene builder and scene list.
    void attachTo(World& world);

    Asset* asset(const std::string& id) const;
    template <class T>
    T* asset(const std::string& id) const {
        return dynamic_cast<T*>(asset(id));
    }
    const Template* findTemplate(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<Asset>>& assets() const { return assets_; }

    /// Makes a copy of a template in the world, placed at a world position and rotation under
    /// `parent` (or as a root). During play its components are awoken and enabled at once and
    /// start before their first tick. Returns null (after logging) if it cannot be built.
    SceneObject* instantiate(World& world, const Template& tmpl, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    /// As above at the template's own placement, under `parent`.
    SceneObject* instantiate(World& world, const Template& tmpl, SceneObject* parent = nullptr);

    /// A check of a whole built scene (rules that span several objects), run after every scene
    /// build whose objects all loaded: by `--check-content` and before each scene load. It
    /// appends "file: object: Type.field: message" lines for what is wrong.
    using SceneCheck =
        std::function<void(World&, const std::string& file, std::vector<std::string>& problems)>;
    static void addSceneCheck(SceneCheck check) { sceneChecks().push_back(std::move(check)); }

    /// The library of the running game, if one is loaded.
    static ContentLibrary* current() { return current_; }
    static void setCurrent(ContentLibrary* library) { current_ = library; }

  private:
    static std::vector<SceneCheck>& sceneChecks() {
        static std::vector<SceneCheck> checks;
        return checks;
    }
    struct PendingComponent {
        Component* component;
        const TypeInfo* type;
        const Json* json;
        SceneObject* documentRoot;
        std::string file;
        std::string objectPath;
        bool override = false;  // a placement's override: read over the template's values
    };
    struct SceneFile {
        std::string file;
        Json json;
    };
    SceneObject* buildObject(World& world, const Json& def, SceneObject* parent,
                             SceneObject* documentRoot, bool newDocument, const std::string& file,
                             std::vector<PendingComponent>& pending,
                             std::vector<std::string>& problems, int depth);
    void addOverrides(SceneObject* instance, const Json& list, SceneObject* documentRoot,
                      const std::string& file, std::vector<PendingComponent>& pending,
                      LoadContext& ctx);
    bool readPending(World& world, std::vector<PendingComponent>& pending,
                     std::vector<std::string>& problems);
    bool buildSceneInto(World& world, const std::string& name, std::vector<std::string>& problems,
                        bool checks = true);
    SceneObject* buildTemplateInto(World& world, const Template& tmpl, SceneObject* parent,
                                   std::vector<std::string>& problems);
    void clear();

    std::filesystem::path root_;
    std::vector<std::string> sceneList_;
    std::map<std::string, SceneFile> scenes_;
    std::map<std::string, std::unique_ptr<Asset>> assets_;
    std::map<std::string, std::unique_ptr<Template>> templates_;
    /// Scenes that validateAll built without a problem since the last load.
    std::set<std::string> validScenes_;
    static inline ContentLibrary* current_ = nullptr;
};

}  // namespace engine
