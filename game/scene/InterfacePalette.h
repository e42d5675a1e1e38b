// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Math.h"

// The colours our interface is painted with, shared by every part that builds screens.
namespace InterfacePalette {
inline const engine::Color INK = engine::Color::FromHex("#2B2F4A");
inline const engine::Color CREAM = engine::Color::FromHex("#FFF4DE");
inline const engine::Color MUSTARD = engine::Color::FromHex("#F2B233");
inline const engine::Color TOMATO = engine::Color::FromHex("#E5533D");
inline const engine::Color LETTUCE = engine::Color::FromHex("#6DBE45");
// Buttons that must stand out on the dark background as well as on the light one.
inline const engine::Color SLATE = engine::Color::FromHex("#55608F");
}  // namespace InterfacePalette
