#pragma once

#include <cstddef>     // for size_t, max_align_t
#include <cstring>     // for memcpy
#include <new>         // for launder, placement new
#include <type_traits> // for is_nothrow_move_constructible_v, is_trivially_copyable_v
#include <utility>     // for forward, move

class XTransactionContext;

// The function of one side of a recorded step: a function without arguments or a function of
// the transaction's context, held in place when its captures are small (an object and a value
// or two, as a property setter's steps capture), else on the heap.
//
// A batch edit records two steps per item; std::function holds no more than 16 bytes in place,
// so an item's pointer and a point went to the heap twice per item, and back at every clear of
// the history. Either kind of function is held in the same storage, so a step's side is one
// of these whatever it was recorded as (see XStepFunction, the typed face).
//
// Copyable like std::function (a copy copies the captures); the function must be copyable too.
class XStepCallable
{
public:
    // Captures up to this size are held in place; the whole object is one cache line.
    static constexpr std::size_t inlineSize = 56;

    XStepCallable() noexcept = default;
    XStepCallable(const XStepCallable &other);
    XStepCallable(XStepCallable &&other) noexcept;
    XStepCallable &operator=(const XStepCallable &other);
    XStepCallable &operator=(XStepCallable &&other) noexcept;
    ~XStepCallable() { reset(); }

    bool isSet() const { return m_ops != nullptr; }
    // Runs the function, which must be set; one without a context parameter ignores `context`.
    void run(XTransactionContext *context) const { m_ops->invoke(m_storage, context); }
    void reset() noexcept;

    // Whether a function of type F is held in place (else on the heap).
    template <typename F>
    static constexpr bool isHeldInPlace()
    {
        return sizeof(F) <= inlineSize && alignof(F) <= alignof(std::max_align_t)
               && std::is_nothrow_move_constructible_v<F>;
    }

protected:
    // Holds `f` (a function of type F, taking the context when WithContext). An empty function
    // (a null std::function or function pointer) leaves this unset.
    template <typename F, bool WithContext, typename Arg>
    void emplace(Arg &&f)
    {
        reset();
        if constexpr (std::is_constructible_v<bool, const F &>) {
            if (!static_cast<bool>(f))
                return;
        }
        if constexpr (isHeldInPlace<F>()) {
            ::new (static_cast<void *>(m_storage)) F(std::forward<Arg>(f));
            m_ops = &InPlace<F, WithContext>::ops;
        } else {
            *reinterpret_cast<F **>(m_storage) = new F(std::forward<Arg>(f));
            m_ops = &OnHeap<F, WithContext>::ops;
        }
    }

private:
    struct Ops
    {
        void (*invoke)(void *storage, XTransactionContext *context);
        void (*copy)(void *to, const void *from);
        // Moves the function from `from` to `to` and ends it at `from`; null when a copy of
        // the bytes does that (a function of plain values, or one on the heap).
        void (*relocate)(void *to, void *from) noexcept;
        // Null when there is nothing to end.
        void (*destroy)(void *storage) noexcept;
    };

    template <typename F, bool WithContext>
    static void call(F &f, XTransactionContext *context)
    {
        if constexpr (WithContext)
            f(context);
        else
            f();
    }

    template <typename F, bool WithContext>
    struct InPlace
    {
        static F &at(void *storage) { return *std::launder(static_cast<F *>(storage)); }
        static void invoke(void *storage, XTransactionContext *context)
        {
            call<F, WithContext>(at(storage), context);
        }
        static void copy(void *to, const void *from)
        {
            ::new (to) F(at(const_cast<void *>(from)));
        }
        static void relocate(void *to, void *from) noexcept
        {
            ::new (to) F(std::move(at(from)));
            at(from).~F();
        }
        static void destroy(void *storage) noexcept { at(storage).~F(); }
        static constexpr Ops ops{&invoke, &copy,
                                 std::is_trivially_copyable_v<F> ? nullptr : &relocate,
                                 std::is_trivially_destructible_v<F> ? nullptr : &destroy};
    };

    template <typename F, bool WithContext>
    struct OnHeap
    {
        static F *&at(void *storage) { return *static_cast<F **>(storage); }
        static void invoke(void *storage, XTransactionContext *context)
        {
            call<F, WithContext>(*at(storage), context);
        }
        static void copy(void *to, const void *from)
        {
            *static_cast<F **>(to) = new F(*at(const_cast<void *>(from)));
        }
        static void destroy(void *storage) noexcept { delete at(storage); }
        static constexpr Ops ops{&invoke, &copy, nullptr, &destroy};
    };

    // Mutable: running a step may change its captures (a mutable lambda), as std::function lets.
    // Moves the function of `other` here; this holds none.
    void takeFrom(XStepCallable &other) noexcept;

    alignas(std::max_align_t) mutable unsigned char m_storage[inlineSize];
    const Ops *m_ops = nullptr;
};
