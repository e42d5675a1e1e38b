// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Text;
}

// Shows the profile's key balance and keeps it current as keys are won and spent.
class KeyBalanceText : public engine::Behaviour<KeyBalanceText> {
public:
    engine::Ref<engine::Text> _text;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void Show(int keys);
};
