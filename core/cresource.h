#pragma once

// Ownership of a C library's object: a unique_ptr whose deleter is the
// library's own release function, so each library names its types in one
// line instead of a deleter struct per type.
//
//     using Pattern = CResource<FcPattern, FcPatternDestroy>;

#include <memory>

namespace tarnelo {

template <auto release>
struct ReleaseWith {
    template <typename T>
    void operator()(T *object) const
    {
        release(object);
    }
};

template <typename T, auto release>
using CResource = std::unique_ptr<T, ReleaseWith<release>>;

} // namespace tarnelo
