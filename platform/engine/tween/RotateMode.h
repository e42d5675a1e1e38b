// SPDX-License-Identifier: MIT
#pragma once

namespace engine {

// Fast turns the short way round (never more than 180 degrees, so the end angle may land a
// whole turn away from the one asked for); FastBeyond360 goes to the angle exactly as given.
enum class RotateMode { Fast, FastBeyond360 };

}  // namespace engine
