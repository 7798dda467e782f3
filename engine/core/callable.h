// A copyable callable without run-time type information: the registry keeps one for every field
// reader, operation binder and check of every content type, and std::function would also keep
// each lambda's type name (hundreds of kilobytes of mangled names in the browser build).
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature>
class Callable;

template <class R, class... Args>
class Callable<R(Args...)> {
  public:
    Callable() = default;
    Callable(std::nullptr_t) {}

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callable> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    Callable(F&& f) {  // NOLINT(google-explicit-constructor): assigned from lambdas
        using Fn = std::decay_t<F>;
        target_ = new Fn(std::forward<F>(f));
        ops_ = &opsFor<Fn>;
    }

    Callable(const Callable& other) : ops_(other.ops_) {
        if (ops_) target_ = ops_->copy(other.target_);
    }
    Callable(Callable&& other) noexcept : target_(other.target_), ops_(other.ops_) {
        other.target_ = nullptr;
        other.ops_ = nullptr;
    }
    Callable& operator=(Callable other) noexcept {
        std::swap(target_, other.target_);
        std::swap(ops_, other.ops_);
        return *this;
    }
    ~Callable() {
        if (ops_) ops_->destroy(target_);
    }

    explicit operator bool() const { return ops_ != nullptr; }

    R operator()(Args... args) const { return ops_->call(target_, std::forward<Args>(args)...); }

  private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void* (*copy)(const void*);
        void (*destroy)(void*);
    };
    template <class Fn>
    static constexpr Ops opsFor{
        [](void* f, Args&&... args) -> R {
            return (*static_cast<Fn*>(f))(std::forward<Args>(args)...);
        },
        [](const void* f) -> void* { return new Fn(*static_cast<const Fn*>(f)); },
        [](void* f) { delete static_cast<Fn*>(f); }};

    void* target_ = nullptr;
    const Ops* ops_ = nullptr;
};

}  // namespace engine
