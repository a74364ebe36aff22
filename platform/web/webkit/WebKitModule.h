#pragma once
// The entry points of the page engine's module (a shared object that WebKitEngine loads on first
// use, so that a process links none of the engine's libraries until it needs a page). The module
// takes the platform's own functions and objects from the program that loads it (which exports
// them), so the two share one run loop, log, cookie store and trust settings.

#include "platform/foundation/Object.h"
#include "platform/web/WebEngine.h"

#include <string>

// The names the loader looks up.
inline constexpr const char* kWebKitModuleAvailableSymbol = "bdWebKitModuleAvailable";
inline constexpr const char* kWebKitModuleCreateSymbol = "bdWebKitModuleCreate";

extern "C"
{
    // Starts the web thread (once) and tells whether the engine can run here; why says what failed.
    bool bdWebKitModuleAvailable(std::string* why);
    // An engine for the calling thread, into *engine.
    void bdWebKitModuleCreate(platform::Ref<platform::WebEngine>* engine);
}
