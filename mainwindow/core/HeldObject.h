#pragma once

#include "CBaseObject.h"

#include <QPointer>

// A page object the window remembers between events. It reads as null once the object is
// deleted, whatever deleted it: a removal, an undo, the close of its document.
class HeldObject
{
public:
    HeldObject() = default;
    HeldObject(CVDRootObject *obj) { *this = obj; }
    HeldObject &operator=(CVDRootObject *obj)
    {
        m_guard = CBaseObject::fromRoot(obj);
        m_root = m_guard ? obj : nullptr;
        return *this;
    }

    CVDRootObject *get() const { return m_guard ? m_root : nullptr; }
    operator CVDRootObject *() const { return get(); }
    CVDRootObject *operator->() const { return get(); }

private:
    QPointer<CBaseObject> m_guard;
    CVDRootObject *m_root = nullptr;
};
