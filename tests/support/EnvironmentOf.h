#pragma once

#include "core/system/EnvironmentLookup.h"

#include <map>
#include <string>

// An environment that holds `vars` and nothing else.
inline EnvironmentLookup environmentOf(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}
