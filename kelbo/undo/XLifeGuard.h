#pragma once

#include <utility> // for exchange, swap

#include "XOwnerLife.h"
#include "XTransactionStub.h"

// A guarded pointer to an object that is a transaction stub: null once the object's stub is
// gone, as a QPointer is once the object is. It counts on the life the stub keeps (see
// XOwnerLife), a plain count, where every QPointer made or copied takes an atomic count on the
// object's shared weak count: a list records two steps per element edit, each holding the
// element, and those counts came to a third of recording an append.
//
// Main thread only, as recording is.
template <typename T>
class XLifeGuard
{
public:
    XLifeGuard() noexcept = default;
    explicit XLifeGuard(T *object)
        : m_object(object),
          m_life(object ? static_cast<XTransactionStub *>(object)->ownerLife() : nullptr)
    {
        if (m_life)
            m_life->ref();
    }
    XLifeGuard(const XLifeGuard &other) noexcept : m_object(other.m_object), m_life(other.m_life)
    {
        if (m_life)
            m_life->ref();
    }
    XLifeGuard(XLifeGuard &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)),
          m_life(std::exchange(other.m_life, nullptr))
    {
    }
    XLifeGuard &operator=(XLifeGuard other) noexcept
    {
        std::swap(m_object, other.m_object);
        std::swap(m_life, other.m_life);
        return *this;
    }
    ~XLifeGuard() noexcept
    {
        if (m_life)
            m_life->deref();
    }

    // The object while its stub lives, else null.
    T *data() const { return m_life && m_life->isAlive() ? m_object : nullptr; }
    bool isNull() const { return !data(); }
    explicit operator bool() const { return data() != nullptr; }

private:
    T *m_object = nullptr;
    XOwnerLife *m_life = nullptr;
};
