#pragma once
// What a world knows of the application it runs in: the data folder and the way to quit.
// The program fills it in through World::Registry<app::Application>().

#include <filesystem>

#include "engine/app/frame_loop.h"

namespace survival::app {

struct Application {
    /// The persistent per-application data folder.
    std::filesystem::path dataFolder = ".";
    /// Whether the program runs inside a web browser (never, for this program).
    bool isWebBrowser = false;
    /// Set by the program; Quit requests the orderly stop through it.
    QuitFlag* quitFlag = nullptr;

    void Quit() const {
        if (quitFlag) quitFlag->Request();
    }
};

}  // namespace survival::app
