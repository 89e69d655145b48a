#pragma once
// An interface pointer that raises instead of crashing: calling through an
// empty one throws _com_error with E_POINTER, as the toolset's smart
// pointers do. It holds one reference (the shared pointer).

#include "platform/com/errorinfo.h"
#include "platform/com/object.h"

namespace com {

template <class I> class InterfacePtr {
public:
    InterfacePtr() = default;
    InterfacePtr(ComPtr<I> p) : m_p(std::move(p)) {}

    I* operator->() const
    {
        if (!m_p)
            throw _com_error(E_POINTER);
        return m_p.get();
    }
    I* get() const { return m_p.get(); }
    const ComPtr<I>& shared() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { m_p.reset(); }
    InterfacePtr& operator=(ComPtr<I> p)
    {
        m_p = std::move(p);
        return *this;
    }

private:
    ComPtr<I> m_p;
};

} // namespace com
