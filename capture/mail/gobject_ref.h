#pragma once

// One reference of a GLib object (GMime's and libgsf's objects), given up when it goes.

#include <glib-object.h>

namespace zv {

template <typename T>
struct GObjectRef {
    T* ptr = nullptr;
    explicit GObjectRef(T* p = nullptr) : ptr(p) {}
    ~GObjectRef()
    {
        if (ptr)
            g_object_unref(ptr);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

}  // namespace zv
