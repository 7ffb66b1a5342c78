/*
 * Copies, moves and clears the held function through its operations table; a null table means
 * nothing is held, whatever bytes the storage has.
 */
#include "XStepCallable.h"

XStepCallable::XStepCallable(const XStepCallable &other) : m_ops(nullptr)
{
    if (other.m_ops) {
        other.m_ops->copy(m_storage, other.m_storage);
        m_ops = other.m_ops;
    }
}

XStepCallable::XStepCallable(XStepCallable &&other) noexcept : m_ops(nullptr)
{
    takeFrom(other);
}

XStepCallable &XStepCallable::operator=(const XStepCallable &other)
{
    if (this != &other) {
        // Copied first: a copy that throws leaves this as it was.
        XStepCallable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

XStepCallable &XStepCallable::operator=(XStepCallable &&other) noexcept
{
    if (this != &other) {
        // The old function is ended first, as takeFrom overwrites the storage without looking at
        // it.
        reset();
        takeFrom(other);
    }
    return *this;
}

void XStepCallable::takeFrom(XStepCallable &other) noexcept
{
    if (!other.m_ops)
        return;
    if (other.m_ops->relocate)
        other.m_ops->relocate(m_storage, other.m_storage);
    else
        std::memcpy(m_storage, other.m_storage, inlineSize);
    m_ops = other.m_ops;
    // The source must read as empty, or its destructor would end the moved function a second time.
    other.m_ops = nullptr;
}

void XStepCallable::reset() noexcept
{
    if (m_ops) {
        if (m_ops->destroy)
            m_ops->destroy(m_storage);
        m_ops = nullptr;
    }
}
