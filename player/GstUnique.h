#pragma once

#include <memory>

// Frees a GStreamer or GLib object with the library's own call.
template <auto release> struct GstRelease {
    template <class T> void operator()(T* object) const noexcept { release(object); }
};

// Sole owner of a GStreamer or GLib object.
template <class T, auto release> using GstUnique = std::unique_ptr<T, GstRelease<release>>;
