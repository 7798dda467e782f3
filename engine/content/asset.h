// Authored data assets and templates.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

/// An authored data asset: loaded once per run of the game, shared by every holder.
class Asset {
  public:
    virtual ~Asset() = default;
    /// "folder/file/name" under the content's assets folder.
    const std::string& id() const { return id_; }
    std::string_view typeName() const { return typeName_; }
    /// Called after all assets' fields are read, before any scene uses them.
    virtual void onLoaded() {}

  private:
    friend class ContentLibrary;
    std::string id_;
    std::string_view typeName_;
};

/// An authored template (a scene object tree) that can be instantiated during play.
class Template {
  public:
    const std::string& name() const { return name_; }
    const nlohmann::json& definition() const { return definition_; }
    const std::string& file() const { return file_; }

  private:
    friend class ContentLibrary;
    std::string name_;
    std::string file_;
    nlohmann::json definition_;
};

}  // namespace engine
