// SPDX-License-Identifier: MIT
#pragma once

#include "app/CommandLine.h"

namespace engine {
class Engine;
}

// Wires the backends, loads the first scene and runs frames until asked to stop.
class App {
public:
    explicit App(CommandLine options) : options_(std::move(options)) {}
    int Run();

    // Headless runs step a fixed delta so that a seed and a frame count give the same game.
    static constexpr float HEADLESS_FRAME_DELTA = 1.0f / 60.0f;
    // Frames shown after the last game before its screenshot, so the end menu and the toothpick have come in.
    static constexpr int END_SCREEN_FRAMES = 150;
    // The versus end screen takes longer: the camera move, the result, then the buttons.
    static constexpr int VERSUS_END_SCREEN_FRAMES = 300;
    // Pixels of the window icon's side.
    static constexpr int ICON_SIZE = 128;
    // While the window is minimised or hidden, a frame (nothing drawn) at least this often, so
    // the network and the services are still served.
    static constexpr int HIDDEN_FRAME_MS = 100;
    // Real seconds a headless run waits between frames for the launch's sign-in to answer.
    static constexpr int SIGN_IN_WAIT = 5;
    // Real seconds the way out waits for the last reports and analytics to be answered.
    static constexpr int DRAIN_SECONDS = 3;

private:
    // Goes to the main menu and opens the ranks or awards screen, waiting for its answers.
    static void OpenScreen(engine::Engine& engine, const std::string& screen);
    CommandLine options_;
};
