// The one fault type of a scene load: thrown anywhere inside loadScene, caught only there.
#pragma once

#include <stdexcept>
#include <string>

struct LoadFault : std::runtime_error {
    explicit LoadFault(const std::string& what) : std::runtime_error(what) {}
};
