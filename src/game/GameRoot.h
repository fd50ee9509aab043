#pragma once
// Wiring between the executable and the game: which backend runs, which scenes exist, and the root
// object that the first scene starts with.
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Engine.h"

namespace game {

engine::SdlOptions SdlOptionsFor(const CommandLine& cl);
// The headless backend with --headless (or when no window can be had); the SDL window otherwise.
std::unique_ptr<engine::Backend> CreateBackend(const CommandLine& cl);
// Why the content folder cannot be used (missing, unreadable, no Resources inside); empty when it can.
std::string ContentFolderProblem(const std::string& contentPath);
// Registers the scenes and component types and creates the root object.
void BootGame(engine::Engine& eng, const CommandLine& cl);
// The component types templates may name, and the scenes the game moves between.
void RegisterGameComponents();
void RegisterGameScenes();
// Work on the way out (the screenshot, stored settings).
void FinishGame(engine::Engine& eng, const CommandLine& cl);

}  // namespace game
