#pragma once

#include <cstddef>     // for nullptr_t
#include <type_traits> // for decay_t, is_base_of_v, is_invocable_v, is_same_v
#include <utility>     // for forward

#include "XStepCallable.h"

// The typed face of a step's function, used where std::function<void()> and
// std::function<void(XTransactionContext *)> were: made from any copyable function of that
// signature, tested for being set, called. Its storage is an XStepCallable, so a step keeps
// either kind in one place and a small function costs no allocation.
template <typename Signature>
class XStepFunction;

template <typename... Args>
class XStepFunction<void(Args...)> : public XStepCallable
{
    static_assert(sizeof...(Args) == 0
                      || (sizeof...(Args) == 1 && (std::is_same_v<Args, XTransactionContext *> && ...)),
                  "a step function takes nothing or the transaction's context");

public:
    XStepFunction() noexcept = default;
    XStepFunction(std::nullptr_t) noexcept {}

    template <typename F>
        requires(!std::is_base_of_v<XStepCallable, std::decay_t<F>>
                 && std::is_invocable_v<std::decay_t<F> &, Args...>)
    XStepFunction(F &&f)
    {
        emplace<std::decay_t<F>, sizeof...(Args) == 1>(std::forward<F>(f));
    }

    XStepFunction &operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    explicit operator bool() const { return isSet(); }

    // Does nothing when unset.
    void operator()(Args... args) const
    {
        if (isSet())
            run(contextOf(args...));
    }

private:
    static XTransactionContext *contextOf() { return nullptr; }
    static XTransactionContext *contextOf(XTransactionContext *context) { return context; }
};
