// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

// Keeps a portrait canvas whole on any window: on screens wider than the reference shape it
// scales by height (the extra width is margin), on narrower ones by width (nothing is cut off).
class CanvasAspectMatch : public engine::Behaviour<CanvasAspectMatch> {
public:
    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    void Apply();
};
