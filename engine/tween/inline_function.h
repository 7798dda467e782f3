// A callable with a fixed inline buffer, for pooled records: a callable that fits is stored in
// place (assigning it allocates nothing); a bigger one falls back to one heap block. It is
// neither copyable nor movable: it lives in a pool slot and is reassigned or reset there.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t Capacity>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
  public:
    InlineFunction() = default;
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    /// Whether a callable of type F is kept in the inline buffer (no allocation).
    template <class F>
    static constexpr bool storesInline() {
        using D = std::decay_t<F>;
        return sizeof(D) <= Capacity && alignof(D) <= kAlign;
    }

    template <class F>
    void assign(F&& fn) {
        using D = std::decay_t<F>;
        reset();
        if constexpr (storesInline<F>()) {
            ::new (static_cast<void*>(buffer_)) D(std::forward<F>(fn));
            invoke_ = [](void* p, Args... args) -> R {
                return (*std::launder(static_cast<D*>(p)))(std::forward<Args>(args)...);
            };
            if constexpr (!std::is_trivially_destructible_v<D>)
                destroy_ = [](void* p) { std::launder(static_cast<D*>(p))->~D(); };
        } else {
            ::new (static_cast<void*>(buffer_)) D*(new D(std::forward<F>(fn)));
            invoke_ = [](void* p, Args... args) -> R {
                return (**std::launder(static_cast<D**>(p)))(std::forward<Args>(args)...);
            };
            destroy_ = [](void* p) { delete *std::launder(static_cast<D**>(p)); };
        }
    }

    void reset() {
        if (destroy_) destroy_(buffer_);
        invoke_ = nullptr;
        destroy_ = nullptr;
    }

    explicit operator bool() const { return invoke_ != nullptr; }
    R operator()(Args... args) { return invoke_(buffer_, std::forward<Args>(args)...); }

  private:
    static constexpr size_t kAlign = alignof(void*);
    static_assert(Capacity >= sizeof(void*), "the buffer must at least hold a pointer");

    alignas(kAlign) unsigned char buffer_[Capacity];
    R (*invoke_)(void*, Args...) = nullptr;
    void (*destroy_)(void*) = nullptr;
};

}  // namespace engine
