/*
 * Keeps the table of types that content may name and uses it to turn JSON into C++ objects.
 * readFields and readRecord look each JSON key up in a TypeInfo and call that field's reader; the
 * codecs for references and events find their targets through the LoadContext. A codec that fails
 * returns false and leaves a message in the context's problem list, and the field loops go on with
 * the next key, so one load can report several problems. Types have to be registered before
 * content is read.
 */
#include "engine/content/registry.h"

#include <cstdio>

#include "engine/content/library.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

// --- registry --------------------------------------------------------------------------------

Registry& Registry::get() {
    // Built on first use, so registration works even from another file's static initialiser.
    static Registry registry;
    return registry;
}

// Registering a name again reuses its TypeInfo, so pointers to it stay valid; name, type and kind
// are overwritten, while the rest is left as it was.
TypeInfo& Registry::add(const std::string& name, std::type_index type, TypeKind kind) {
    auto& slot = types_[name];
    if (!slot) slot = std::make_unique<TypeInfo>();
    slot->name = name;
    slot->type = type;
    slot->kind = kind;
    byType_[type] = slot.get();
    return *slot;
}

const TypeInfo* Registry::find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::findEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

// Searches this type's own list; `base` is not followed.
const FieldInfo* TypeInfo::findField(const std::string& field) const {
    for (auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::findOp(const std::string& op) const {
    for (auto& o : ops)
        if (o.name == op) return &o;
    return nullptr;
}

// A type counts as derived from itself. The walk stops at a null base, so a null `other` gives
// false.
bool TypeInfo::derivesFrom(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

std::string joinText(std::initializer_list<std::string_view> parts) {
    size_t size = 0;
    for (auto p : parts) size += p.size();
    std::string text;
    text.reserve(size);
    for (auto p : parts) text.append(p);
    return text;
}

// The words fit after "got" in messages. 2 is "an integer" and 2.0 is "a number", because the
// parser keeps them as different kinds.
std::string jsonKind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a bool";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        default:
            return "an unknown value";
    }
}

// --- context ---------------------------------------------------------------------------------

std::string LoadContext::where() const {
    // Gives for example "scenes/Main.json: Player/Gun: AudioSource.volume". Empty parts are left
    // out, so a layer error starts "scenes/Main.json: Player: layer".
    std::string w = file.empty() ? "<content>" : file;
    if (!objectPath.empty()) w += ": " + objectPath;
    if (!typeName.empty() || !field.empty()) {
        w += ": " + typeName;
        if (!field.empty()) w += (typeName.empty() ? "" : ".") + field;
    }
    return w;
}

// Without a list the message is dropped, so a caller has to go by return values, not by messages.
void LoadContext::error(const std::string& message) const {
    if (errors) errors->push_back(where() + ": " + message);
}

// Works on a copy, so the caller's field path stays as it is. Inside "tones[2]", the field "freq"
// is reported as "tones[2].freq".
void LoadContext::fieldError(const std::string& fieldName, const std::string& message) const {
    LoadContext at = *this;
    at.field = field.empty() ? fieldName : field + "." + fieldName;
    at.error(message);
}

void LoadContext::errorAt(const std::string& fieldName, const std::string& message) const {
    fieldError(fieldName, message);
}

SceneObject* LoadContext::resolveObject(const std::string& path) const {
    // ContentLibrary::load reads assets without a world, so they cannot point to scene objects.
    if (!world) {
        error("scene object \"" + path + "\" cannot be referenced from an asset");
        return nullptr;
    }
    SceneObject* found = nullptr;
    // With a root, as in a template, the search starts from that object, so two instances of a
    // template each find their own parts. Without one it covers the whole world.
    if (documentRoot) {
        if (path.empty() || path == ".")
            found = documentRoot;
        else
            found = documentRoot->find(path.rfind("./", 0) == 0 ? path.substr(2) : path);
    } else {
        found = world->find(path);
    }
    if (!found) error("no scene object \"" + path + "\"");
    return found;
}

// Takes "path" or "path#Type". "Player/Gun#AudioSource" is split at the last '#' into the path
// "Player/Gun" and the type "AudioSource", which then replaces `wanted` in the search.
Component* LoadContext::resolveComponent(const std::string& reference,
                                         const TypeInfo* wanted) const {
    size_t hash = reference.rfind('#');
    std::string path = hash == std::string::npos ? reference : reference.substr(0, hash);
    std::string typeName = hash == std::string::npos ? std::string() : reference.substr(hash + 1);
    const TypeInfo* type = wanted;
    if (!typeName.empty()) {
        type = Registry::get().find(typeName);
        if (!type || type->kind != TypeKind::Component) {
            error("unknown component type \"" + typeName + "\" in \"" + reference + "\"");
            return nullptr;
        }
    }
    SceneObject* o = resolveObject(path);
    if (!o) return nullptr;
    // The first component that the type's isComponent accepts is returned; type names are not
    // compared.
    for (auto& c : o->components())
        if (type && type->isComponent && type->isComponent(c.get())) return c.get();
    error("scene object \"" + path + "\" has no " + (type ? type->name : std::string("component")));
    return nullptr;
}

Asset* LoadContext::resolveAsset(const std::string& id) const {
    // A missing library counts as a missing asset.
    Asset* a = library ? library->asset(id) : nullptr;
    if (!a) error("no asset \"" + id + "\"");
    return a;
}

const Template* LoadContext::resolveTemplate(const std::string& name) const {
    const Template* t = library ? library->findTemplate(name) : nullptr;
    if (!t) error("no template \"" + name + "\"");
    return t;
}

// --- codecs ----------------------------------------------------------------------------------

bool readNumbers(const Json& v, float* out, size_t minimum, size_t maximum, LoadContext& ctx) {
    // The size is checked before anything is written, so `out` needs room for `maximum` floats. A
    // bad element stops the loop after earlier ones were stored, so callers read into a local
    // array and use it only on success.
    if (!v.is_array() || v.size() < minimum || v.size() > maximum) {
        ctx.error("expected a list of " + std::to_string(minimum) +
                  (maximum != minimum ? " to " + std::to_string(maximum) : std::string()) +
                  " numbers, got " + jsonKind(v) +
                  (v.is_array() ? " of " + std::to_string(v.size()) : std::string()));
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) {
            ctx.error("expected a number at position " + std::to_string(i) + ", got " +
                      jsonKind(v[i]));
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

bool FieldCodec<Quat>::read(const Json& v, Quat& out, LoadContext& ctx) {
    float n[4] = {0, 0, 0, 1};
    if (!readNumbers(v, n, 3, 4, ctx)) return false;
    // Three numbers are Euler angles; four are the quaternion's own components, normalised so that
    // rounded values in a file still give a unit rotation.
    if (v.size() == 3)
        out = Quat::euler(n[0], n[1], n[2]);
    else
        out = Quat(n[0], n[1], n[2], n[3]).normalized();
    return true;
}

bool FieldCodec<Color>::read(const Json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned value = 0;
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        // Each digit is tested because sscanf stops at the first bad one and would accept
        // "#12zz56" as 0x12. The cast is needed since isxdigit is undefined for negative char
        // values.
        for (size_t i = 1; hex && i < s.size(); ++i)
            hex = std::isxdigit(static_cast<unsigned char>(s[i]));
        if (!hex || std::sscanf(s.c_str() + 1, "%x", &value) != 1) {
            ctx.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
            return false;
        }
        // With nine characters the last two digits are alpha: "#ff800040" gives the colour
        // 0xff8000 and alpha 0x40 / 255, about 0.25.
        if (s.size() == 7)
            out = Color::hex(value);
        else
            out = Color::hex(value >> 8, float(value & 0xff) / 255.0f);
        return true;
    }
    float n[4] = {1, 1, 1, 1};
    if (!readNumbers(v, n, 3, 4, ctx)) return false;
    out = Color(n[0], n[1], n[2], n[3]);
    return true;
}

bool FieldCodec<Mat4>::read(const Json& v, Mat4& out, LoadContext& ctx) {
    float n[16];
    if (!readNumbers(v, n, 16, 16, ctx)) return false;
    // The list goes column by column: number 13, counted from 0, lands in m[3][1].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out.m[c][r] = n[c * 4 + r];
    return true;
}

std::string enumName(std::type_index type) {
    const EnumInfo* e = Registry::get().findEnum(type);
    return e ? e->name : std::string("enumeration");
}

// Accepts a name, an integer or, for a flags enumeration, a list of names. `out` is written only
// on success.
bool readEnum(const Json& v, int64_t& out, std::type_index type, LoadContext& ctx) {
    const EnumInfo* e = Registry::get().findEnum(type);
    if (!e) {
        ctx.error("enumeration type is not registered");
        return false;
    }
    auto byName = [&](const std::string& s, int64_t& value) {
        for (auto& [n, val] : e->values)
            if (n == s) {
                value = val;
                return true;
            }
        std::string names;
        for (auto& [n, val] : e->values) names += (names.empty() ? "" : ", ") + n;
        ctx.error("\"" + s + "\" is not a " + e->name + " (one of: " + names + ")");
        return false;
    };
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    if (v.is_string()) return byName(v.get<std::string>(), out);
    // The bits are combined with OR: names for 1 and 4 give 5, and an empty list gives 0.
    if (e->flags && v.is_array()) {
        int64_t mask = 0;
        for (auto& item : v) {
            int64_t bit = 0;
            if (!item.is_string() || !byName(item.get<std::string>(), bit)) {
                if (!item.is_string())
                    ctx.error("expected a " + e->name + " name, got " + jsonKind(item));
                return false;
            }
            mask |= bit;
        }
        out = mask;
        return true;
    }
    ctx.error("expected a " + e->name + " name, got " + jsonKind(v));
    return false;
}

bool FieldCodec<Ref<SceneObject>>::read(const Json& v, Ref<SceneObject>& out, LoadContext& ctx) {
    // null is a valid value that clears the reference; whether the field may stay empty is decided
    // by the required check in readFields or readRecord.
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) {
        ctx.error("expected a scene object path, got " + jsonKind(v));
        return false;
    }
    SceneObject* o = ctx.resolveObject(v.get<std::string>());
    if (!o) return false;
    out.reset(o);
    return true;
}

bool FieldCodec<const Template*>::read(const Json& v, const Template*& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return true;
    }
    if (!v.is_string()) {
        ctx.error("expected a template name, got " + jsonKind(v));
        return false;
    }
    out = ctx.resolveTemplate(v.get<std::string>());
    return out != nullptr;
}

// Adds a listener for each good binding. `out` is not cleared first, so bindings from an override
// join those of the template. A binding that cannot be resolved is reported and skipped and the
// result is false, but the others are still added.
bool FieldCodec<Event>::read(const Json& v, Event& out, LoadContext& ctx) {
    if (!v.is_array()) {
        ctx.error("expected a list of bindings, got " + jsonKind(v));
        return false;
    }
    bool ok = true;
    std::string field = ctx.field;
    for (size_t i = 0; i < v.size(); ++i) {
        ctx.field = field + "[" + std::to_string(i) + "]";
        const Json& b = v[i];
        if (!b.is_object() || !b.contains("target") || !b["target"].is_string() ||
            !b.contains("op") || !b["op"].is_string()) {
            ctx.error("a binding needs \"target\" (a path) and \"op\" (an operation name)");
            ok = false;
            continue;
        }
        for (auto& [key, value] : b.items())
            if (key != "target" && key != "component" && key != "op" && key != "arg") {
                ctx.error("unknown binding key \"" + key + "\"");
                ok = false;
            }
        std::string target = b["target"].get<std::string>();
        std::string op = b["op"].get<std::string>();
        // A binding that names no component calls the object itself, for which SetActive is the
        // one operation.
        std::string component = b.contains("component") && b["component"].is_string()
                                    ? b["component"].get<std::string>()
                                    : std::string("SceneObject");
        const Json* arg = b.contains("arg") ? &b["arg"] : nullptr;
        SceneObject* o = ctx.resolveObject(target);
        if (!o) {
            ok = false;
            continue;
        }
        // The resolved path, so code can tell which object a binding calls.
        std::string description = o->path() + "#" + component + "." + op;
        if (component == "SceneObject") {
            if (op != "SetActive") {
                ctx.error("unknown operation \"" + op + "\" of SceneObject (known: SetActive)");
                ok = false;
                continue;
            }
            bool active = false;
            if (!arg) {
                ctx.error("operation SetActive needs an argument (bool)");
                ok = false;
                continue;
            }
            if (!FieldCodec<bool>::read(*arg, active, ctx)) {
                ok = false;
                continue;
            }
            // The listener holds a Ref, not a bare pointer, and tests it on every call, so an
            // empty reference is skipped.
            Ref<SceneObject> ref(o);
            out.addListener(
                [ref, active] {
                    if (ref) ref->setActive(active);
                },
                description);
            continue;
        }
        const TypeInfo* type = Registry::get().find(component);
        if (!type || type->kind != TypeKind::Component) {
            ctx.error("unknown component type \"" + component + "\"");
            ok = false;
            continue;
        }
        const OpInfo* info = type->findOp(op);
        if (!info) {
            std::string known;
            for (auto& o2 : type->ops) known += (known.empty() ? "" : ", ") + o2.name;
            ctx.error("unknown operation \"" + op + "\" of " + component +
                      (known.empty() ? std::string(" (it has none)") : " (known: " + known + ")"));
            ok = false;
            continue;
        }
        Component* c = ctx.resolveComponent(target + "#" + component, type);
        if (!c) {
            ok = false;
            continue;
        }
        // `arg` is null when the binding has none. An empty function from bind means the binding
        // is refused.
        auto call = info->bind(c, arg, ctx);
        if (!call) {
            ok = false;
            continue;
        }
        out.addListener(std::move(call), description);
    }
    ctx.field = field;
    return ok;
}

// Fills `owner`, which must be an object of the type that `info` describes, from the keys of
// `json`. Keys in `reserved` are left to the caller. The context's type and field are changed for
// messages and put back before returning.
bool readFields(const Json& json, void* owner, const TypeInfo& info, LoadContext& ctx,
                std::initializer_list<const char*> reserved, bool requireAll) {
    bool ok = true;
    std::string typeName = ctx.typeName;
    std::string field = ctx.field;
    ctx.typeName = info.name;
    for (auto& [key, value] : json.items()) {
        bool skip = false;
        for (const char* r : reserved) skip = skip || key == r;
        if (skip) continue;
        const FieldInfo* f = info.findField(key);
        ctx.field = field.empty() ? key : field + "." + key;
        if (!f) {
            ctx.error("unknown field");
            ok = false;
            continue;
        }
        // The read comes before `&& ok`; the other way round, the first failure would stop later
        // fields from being read and reported.
        ok = f->read(owner, value, ctx) && ok;
    }
    // A required field must be present and not null. With `requireAll` false, as for an override,
    // a missing one passes, but an explicit null is still refused.
    for (auto& f : info.fields)
        if (f.required && (requireAll || json.contains(f.name)) &&
            (!json.contains(f.name) || json[f.name].is_null())) {
            ctx.field = field.empty() ? f.name : field + "." + f.name;
            ctx.error("required " + f.typeName + " is not set");
            ok = false;
        }
    ctx.field = field;
    // Checks compare values with each other, so they run only when each field was read without
    // error.
    if (ok) {
        // Whole-value checks run on a copy of the context, so one may point at the field at
        // fault without disturbing the caller's; any problem it reports refuses the content.
        for (auto& check : info.checks) {
            LoadContext local = ctx;
            const size_t before = ctx.errors ? ctx.errors->size() : 0;
            const bool passed = check(owner, local);
            if (!passed || (ctx.errors && ctx.errors->size() != before)) ok = false;
        }
    }
    ctx.typeName = typeName;
    ctx.field = field;
    return ok;
}

// Reads a nested value. Unlike readFields it has no reserved keys and no way to relax required
// fields, and it keeps the outer type name in messages.
bool readRecord(const Json& v, void* out, const TypeInfo& info, LoadContext& ctx) {
    if (!v.is_object()) {
        ctx.error("expected an object of " + info.name + " fields, got " + jsonKind(v));
        return false;
    }
    // Record fields are reported under the enclosing field's name.
    std::string typeName = ctx.typeName;
    bool ok = true;
    for (auto& [key, value] : v.items()) {
        const FieldInfo* f = info.findField(key);
        std::string field = ctx.field;
        ctx.field = field + "." + key;
        if (!f) {
            ctx.error("unknown field of " + info.name);
            ok = false;
        } else {
            ok = f->read(out, value, ctx) && ok;
        }
        ctx.field = field;
    }
    // A record's required fields and whole-value checks hold wherever the record is used, as a
    // component's do.
    for (const FieldInfo& f : info.fields)
        if (f.required && (!v.contains(f.name) || v[f.name].is_null())) {
            ctx.fieldError(f.name, "required " + f.typeName + " is not set");
            ok = false;
        }
    if (ok)
        for (const auto& check : info.checks) {
            LoadContext local = ctx;
            // Counting the problems catches a check that reports one but still returns true.
            const size_t before = ctx.errors ? ctx.errors->size() : 0;
            if (!check(out, local) || (ctx.errors && ctx.errors->size() != before)) ok = false;
        }
    return ok;
}

}  // namespace engine
