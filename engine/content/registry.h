// The type registry: every component, asset and record type that content may name, with its
// fields and the operations that editor-bound events and animation events may call.
//
//   registry.component<TreeHealth>("TreeHealth")
//       .field("maxHealth", &TreeHealth::maxHealth)
//       .op("Respawn", &TreeHealth::Respawn);
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/callable.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"

namespace engine {

using Json = nlohmann::json;
class SceneObject;
class World;
class ContentLibrary;
struct TypeInfo;

/// Where a value is being read from, for messages and for resolving references.
class LoadContext {
  public:
    std::vector<std::string>* errors = nullptr;
    ContentLibrary* library = nullptr;
    World* world = nullptr;  // null while assets load: scene references are not allowed there
    SceneObject* documentRoot = nullptr;  // a template instance's root; null in a scene
    std::string file;
    std::string objectPath;
    std::string typeName;
    std::string field;

    /// Records "file: object: Type.field: message".
    void error(const std::string& message) const;
    /// The same for a named field of the value being read (for checks of a whole value).
    void fieldError(const std::string& fieldName, const std::string& message) const;
    void errorAt(const std::string& fieldName, const std::string& message) const;
    std::string where() const;
    SceneObject* resolveObject(const std::string& path) const;
    Component* resolveComponent(const std::string& reference, const TypeInfo* wanted) const;
    Asset* resolveAsset(const std::string& id) const;
    const Template* resolveTemplate(const std::string& name) const;
};

/// Reads a JSON value into a field of type T; returns false after reporting a problem.
template <class T, class Enable = void>
struct FieldCodec;

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool required = false;
    Callable<bool(void* owner, const Json& value, LoadContext& ctx)> read;
};

struct OpInfo {
    std::string name;
    /// Empty for operations without an argument.
    std::string argType;
    /// Makes the call with its constant argument read now (so bad arguments are reported at
    /// load time). Returns an empty function after reporting a problem.
    Callable<std::function<void()>(Component* target, const Json* arg, LoadContext& ctx)> bind;
};

enum class TypeKind { Component, Asset, Record };

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Record;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    Callable<std::unique_ptr<Component>()> makeComponent;
    Callable<std::unique_ptr<Asset>()> makeAsset;
    Callable<bool(const Component*)> isComponent;
    Callable<bool(const Asset*)> isAsset;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    /// Checks of a whole value, run after its fields were read without a problem (see
    /// Registry::Builder::check). A check fails by returning false or by reporting a problem.
    std::vector<Callable<bool(const void* owner, LoadContext& ctx)>> checks;

    const FieldInfo* findField(const std::string& field) const;
    const OpInfo* findOp(const std::string& op) const;
    bool derivesFrom(const TypeInfo* other) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
    bool flags = false;
};

class Registry {
  public:
    static Registry& get();

    template <class T>
    class Builder;

    template <class T>
    Builder<T> component(const std::string& name);
    template <class T>
    Builder<T> asset(const std::string& name);
    template <class T>
    Builder<T> record(const std::string& name);
    template <class E>
    void enumeration(const std::string& name, std::vector<std::pair<std::string, int64_t>> values,
                     bool flags = false) {
        enums_[typeid(E)] = EnumInfo{name, std::move(values), flags};
    }

    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index type) const;
    const EnumInfo* findEnum(std::type_index type) const;
    const std::map<std::string, std::unique_ptr<TypeInfo>>& types() const { return types_; }

  private:
    TypeInfo& add(const std::string& name, std::type_index type, TypeKind kind);
    std::map<std::string, std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

/// Human-readable name of a JSON value's kind, for messages.
std::string jsonKind(const Json& v);
/// Joins message parts (out of line: keeps string building out of every template instance).
std::string joinText(std::initializer_list<std::string_view> parts);

template <class T>
class Registry::Builder {
  public:
    explicit Builder(TypeInfo& info) : info_(info) {}

    /// Inherits the fields and operations registered for the base type B.
    template <class B>
    Builder& base() {
        const TypeInfo* b = Registry::get().find(typeid(B));
        if (!b) return *this;
        info_.base = b;
        for (const FieldInfo& f : b->fields) {
            FieldInfo copy = f;
            copy.read = [read = f.read](void* owner, const Json& v, LoadContext& ctx) {
                return read(static_cast<B*>(static_cast<T*>(owner)), v, ctx);
            };
            info_.fields.push_back(std::move(copy));
        }
        for (const OpInfo& o : b->ops) info_.ops.push_back(o);
        for (const auto& c : b->checks)
            info_.checks.push_back([c](const void* owner, LoadContext& ctx) {
                return c(static_cast<const B*>(static_cast<const T*>(owner)), ctx);
            });
        return *this;
    }

    template <class M>
    Builder& field(const std::string& name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<M>::name();
        f.read = [member](void* owner, const Json& v, LoadContext& ctx) {
            return FieldCodec<M>::read(v, static_cast<T*>(owner)->*member, ctx);
        };
        std::erase_if(info_.fields, [&](const FieldInfo& x) { return x.name == name; });
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// Marks the field registered last as required: content must set it (and not to null).
    Builder& required() {
        if (!info_.fields.empty()) info_.fields.back().required = true;
        return *this;
    }

    /// Adds a check of the whole value, run once its fields are read (list lengths, ranges,
    /// entries that must be set), by `--check-content` and every load. `fn` is one of
    ///   bool/void fn(const T&, LoadContext&)   report with ctx.fieldError("field", "message")
    ///   void fn(const T&, std::vector<std::string>& problems)   append "field: message" lines
    /// Each problem is reported as "file: object: Type.field: message" and refuses the content.
    template <class F>
    Builder& check(F fn) {
        if constexpr (std::is_invocable_v<F, const T&, std::vector<std::string>&>) {
            info_.checks.push_back([fn](const void* owner, LoadContext& ctx) {
                std::vector<std::string> problems;
                fn(*static_cast<const T*>(owner), problems);
                for (const std::string& p : problems) {
                    const size_t colon = p.find(": ");
                    if (colon == std::string::npos)
                        ctx.error(p);
                    else
                        ctx.fieldError(p.substr(0, colon), p.substr(colon + 2));
                }
                return problems.empty();
            });
        } else {
            info_.checks.push_back([fn](const void* owner, LoadContext& ctx) {
                if constexpr (std::is_same_v<std::invoke_result_t<F, const T&, LoadContext&>, bool>)
                    return fn(*static_cast<const T*>(owner), ctx);
                else {
                    fn(*static_cast<const T*>(owner), ctx);
                    return true;
                }
            });
        }
        return *this;
    }
    template <class F>
    Builder& validate(F fn) {
        return check(std::move(fn));
    }

    template <class R>
    Builder& op(const std::string& name, R (T::*fn)()) {
        OpInfo o;
        o.name = name;
        o.bind = [fn, name](Component* target, const Json* arg,
                            LoadContext& ctx) -> std::function<void()> {
            if (arg && !arg->is_null()) {
                ctx.error(joinText({"operation ", name, " takes no argument"}));
                return {};
            }
            Ref<Component> ref(target);
            return [ref, fn] {
                if (auto* t = dynamic_cast<T*>(ref.get())) (t->*fn)();
            };
        };
        addOp(std::move(o));
        return *this;
    }

    template <class R, class A>
    Builder& op(const std::string& name, R (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        OpInfo o;
        o.name = name;
        o.argType = FieldCodec<Arg>::name();
        o.bind = [fn, name](Component* target, const Json* arg,
                            LoadContext& ctx) -> std::function<void()> {
            Arg value{};
            if (!arg) {
                ctx.error(joinText(
                    {"operation ", name, " needs an argument (", FieldCodec<Arg>::name(), ")"}));
                return {};
            }
            if (!FieldCodec<Arg>::read(*arg, value, ctx)) return {};
            Ref<Component> ref(target);
            return [ref, fn, value] {
                if (auto* t = dynamic_cast<T*>(ref.get())) (t->*fn)(value);
            };
        };
        addOp(std::move(o));
        return *this;
    }

  private:
    void addOp(OpInfo o) {
        std::erase_if(info_.ops, [&](const OpInfo& x) { return x.name == o.name; });
        info_.ops.push_back(std::move(o));
    }
    TypeInfo& info_;
};

template <class T>
Registry::Builder<T> Registry::component(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = add(name, typeid(T), TypeKind::Component);
    info.makeComponent = [] { return std::unique_ptr<Component>(new T()); };
    info.isComponent = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    return Builder<T>(info);
}

template <class T>
Registry::Builder<T> Registry::asset(const std::string& name) {
    static_assert(std::is_base_of_v<Asset, T>);
    TypeInfo& info = add(name, typeid(T), TypeKind::Asset);
    if constexpr (!std::is_abstract_v<T>)
        info.makeAsset = [] { return std::unique_ptr<Asset>(new T()); };
    info.isAsset = [](const Asset* a) { return dynamic_cast<const T*>(a) != nullptr; };
    return Builder<T>(info);
}

template <class T>
Registry::Builder<T> Registry::record(const std::string& name) {
    return Builder<T>(add(name, typeid(T), TypeKind::Record));
}

// --- codecs ----------------------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
    static std::string name() { return "bool"; }
    static bool read(const Json& v, bool& out, LoadContext& ctx) {
        if (!v.is_boolean()) {
            ctx.error(joinText({"expected true or false, got ", jsonKind(v)}));
            return false;
        }
        out = v.get<bool>();
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string name() { return "integer"; }
    static bool read(const Json& v, T& out, LoadContext& ctx) {
        if (!v.is_number_integer()) {
            ctx.error(joinText({"expected an integer, got ", jsonKind(v)}));
            return false;
        }
        auto n = v.get<int64_t>();
        if (n < int64_t(std::numeric_limits<T>::min()) ||
            (n > 0 && uint64_t(n) > uint64_t(std::numeric_limits<T>::max()))) {
            ctx.error(joinText({"integer ", std::to_string(n), " is out of range"}));
            return false;
        }
        out = T(n);
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string name() { return "number"; }
    static bool read(const Json& v, T& out, LoadContext& ctx) {
        if (!v.is_number()) {
            ctx.error(joinText({"expected a number, got ", jsonKind(v)}));
            return false;
        }
        out = v.get<T>();
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string name() { return "string"; }
    static bool read(const Json& v, std::string& out, LoadContext& ctx) {
        if (!v.is_string()) {
            ctx.error(joinText({"expected a string, got ", jsonKind(v)}));
            return false;
        }
        out = v.get<std::string>();
        return true;
    }
};

/// Reads an array of exactly `n` numbers (or, when `allowShort`, at least `minimum`).
bool readNumbers(const Json& v, float* out, size_t minimum, size_t maximum, LoadContext& ctx);

template <>
struct FieldCodec<Vec2> {
    static std::string name() { return "vector2"; }
    static bool read(const Json& v, Vec2& out, LoadContext& ctx) {
        return readNumbers(v, &out.x, 2, 2, ctx);
    }
};
template <>
struct FieldCodec<Vec3> {
    static std::string name() { return "vector3"; }
    static bool read(const Json& v, Vec3& out, LoadContext& ctx) {
        return readNumbers(v, &out.x, 3, 3, ctx);
    }
};
template <>
struct FieldCodec<Vec4> {
    static std::string name() { return "vector4"; }
    static bool read(const Json& v, Vec4& out, LoadContext& ctx) {
        return readNumbers(v, &out.x, 4, 4, ctx);
    }
};
/// A rotation: three Euler angles in degrees, or a quaternion of four numbers (x, y, z, w).
template <>
struct FieldCodec<Quat> {
    static std::string name() { return "rotation"; }
    static bool read(const Json& v, Quat& out, LoadContext& ctx);
};
/// A colour: "#rrggbb", "#rrggbbaa", or three or four numbers in 0..1.
template <>
struct FieldCodec<Color> {
    static std::string name() { return "colour"; }
    static bool read(const Json& v, Color& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Mat4> {
    static std::string name() { return "matrix"; }
    static bool read(const Json& v, Mat4& out, LoadContext& ctx);
};

bool readEnum(const Json& v, int64_t& out, std::type_index type, LoadContext& ctx);
std::string enumName(std::type_index type);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static std::string name() { return enumName(typeid(T)); }
    static bool read(const Json& v, T& out, LoadContext& ctx) {
        int64_t n = 0;
        if (!readEnum(v, n, typeid(T), ctx)) return false;
        out = T(n);
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string name() { return joinText({"list of ", FieldCodec<T>::name()}); }
    static bool read(const Json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) {
            ctx.error(joinText({"expected a list, got ", jsonKind(v)}));
            return false;
        }
        std::vector<T> result(v.size());
        bool ok = true;
        std::string field = ctx.field;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.field = joinText({field, "[", std::to_string(i), "]"});
            ok = FieldCodec<T>::read(v[i], result[i], ctx) && ok;
        }
        ctx.field = field;
        if (ok) out = std::move(result);
        return ok;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static std::string name() {
        return joinText({"list of ", std::to_string(N), " ", FieldCodec<T>::name()});
    }
    static bool read(const Json& v, std::array<T, N>& out, LoadContext& ctx) {
        if (!v.is_array() || v.size() != N) {
            ctx.error(joinText(
                {"expected a list of ", std::to_string(N), ", got ",
                 v.is_array() ? joinText({"a list of ", std::to_string(v.size())}) : jsonKind(v)}));
            return false;
        }
        bool ok = true;
        std::string field = ctx.field;
        for (size_t i = 0; i < N; ++i) {
            ctx.field = joinText({field, "[", std::to_string(i), "]"});
            ok = FieldCodec<T>::read(v[i], out[i], ctx) && ok;
        }
        ctx.field = field;
        return ok;
    }
};

/// A table keyed by name: a JSON object whose values are each read as T.
template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static std::string name() { return joinText({"table of ", FieldCodec<T>::name()}); }
    static bool read(const Json& v, std::map<std::string, T>& out, LoadContext& ctx) {
        if (!v.is_object()) {
            ctx.error(joinText({"expected an object keyed by name, got ", jsonKind(v)}));
            return false;
        }
        std::map<std::string, T> result;
        bool ok = true;
        std::string field = ctx.field;
        for (auto it = v.begin(); it != v.end(); ++it) {
            ctx.field = joinText({field, ".", it.key()});
            ok = FieldCodec<T>::read(it.value(), result[it.key()], ctx) && ok;
        }
        ctx.field = field;
        if (ok) out = std::move(result);
        return ok;
    }
};

/// A scene object: its path ("Island/Tree 1"; in a template, relative to the template's root,
/// "." being the root itself), or null.
template <>
struct FieldCodec<Ref<SceneObject>> {
    static std::string name() { return "scene object"; }
    static bool read(const Json& v, Ref<SceneObject>& out, LoadContext& ctx);
};

/// A component: "path#Type" (the first component of that type on the object), or null.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string name() {
        auto* info = Registry::get().find(typeid(T));
        return joinText(
            {"component ", info ? std::string_view(info->name) : std::string_view("?")});
    }
    static bool read(const Json& v, Ref<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        if (!v.is_string()) {
            ctx.error(
                joinText({"expected a component reference \"path#Type\", got ", jsonKind(v)}));
            return false;
        }
        Component* c = ctx.resolveComponent(v.get<std::string>(), Registry::get().find(typeid(T)));
        if (!c) return false;
        T* t = dynamic_cast<T*>(c);
        if (!t) {
            ctx.error(joinText({"\"", v.get_ref<const std::string&>(), "\" is not a ", name()}));
            return false;
        }
        out.reset(t);
        return true;
    }
};

/// An asset: its id ("player/moveSpeed"), or null.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static std::string name() {
        auto* info = Registry::get().find(typeid(T));
        return joinText({"asset ", info ? std::string_view(info->name) : std::string_view("?")});
    }
    static bool read(const Json& v, T*& out, LoadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        if (!v.is_string()) {
            ctx.error(joinText({"expected an asset id, got ", jsonKind(v)}));
            return false;
        }
        Asset* a = ctx.resolveAsset(v.get<std::string>());
        if (!a) return false;
        T* t = dynamic_cast<T*>(a);
        if (!t) {
            ctx.error(joinText({"asset \"", v.get_ref<const std::string&>(), "\" is a ",
                                a->typeName(), ", not an ", name()}));
            return false;
        }
        out = t;
        return true;
    }
};

template <>
struct FieldCodec<const Template*> {
    static std::string name() { return "template"; }
    static bool read(const Json& v, const Template*& out, LoadContext& ctx);
};

/// An editor-bound event: a list of {"target": path, "component": Type, "op": name, "arg": v}.
/// Without "component" (or with "SceneObject") the operation is one of the object's own:
/// SetActive(bool).
template <>
struct FieldCodec<Event> {
    static std::string name() { return "event"; }
    static bool read(const Json& v, Event& out, LoadContext& ctx);
};

/// A plain record registered with Registry::record: an object of its fields.
bool readRecord(const Json& v, void* out, const TypeInfo& info, LoadContext& ctx);

template <class T, class Enable>
struct FieldCodec {
    static std::string name() {
        auto* info = Registry::get().find(typeid(T));
        return info ? info->name : std::string("unregistered type");
    }
    static bool read(const Json& v, T& out, LoadContext& ctx) {
        const TypeInfo* info = Registry::get().find(typeid(T));
        if (!info || info->kind != TypeKind::Record) {
            ctx.error("field type is not registered as a record");
            return false;
        }
        return readRecord(v, &out, *info, ctx);
    }
};

/// Reads the fields of `json` (an object) into `owner`, a value of type `info`. Keys listed in
/// `reserved` are skipped. Reports unknown fields and missing required ones.
/// With `requireAll` false (an override over values read before), required fields may be absent.
bool readFields(const Json& json, void* owner, const TypeInfo& info, LoadContext& ctx,
                std::initializer_list<const char*> reserved, bool requireAll = true);

}  // namespace engine
