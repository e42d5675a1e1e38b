// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/UiMesh.h"

namespace engine {

// Implemented by components that change the mesh of the graphic on their object (a shadow, an
// outline). Runs on the mesh in local rectangle coordinates, after the graphic built it.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(UiMesh& mesh) const = 0;
};

}  // namespace engine
