// The `tiles` executable: reads the command line, picks a backend, boots the engine with the game's
// root object and runs the frame loop; author tools run as subcommands without booting anything.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "game/GameRoot.h"
#include "resources/InstallCheck.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/system/Device.h"
#include "engine/system/Paths.h"

#if __has_include("battle/ChartCommand.h")
#include "battle/ChartCommand.h"
// Set when the tool's header can be found at compile time, so a build without it still compiles.
// The matching branch of RunSubcommand then drops out, and the name ends in the "not part of this
// build" message with exit code 2.
#define TILES_HAVE_CHART 1
#endif
#if __has_include("songimport/ImportCommand.h")
#include "songimport/ImportCommand.h"
#define TILES_HAVE_IMPORT 1
#endif
#include "game/PlayCommand.h"
#if __has_include("tables/TableCheckCommand.h")
#include "tables/TableCheckCommand.h"
#define TILES_HAVE_TABLE_CHECK 1
#endif

namespace {

// A signal handler may do very little safely, so it sets this flag and nothing more. The frame
// loop reads the flag between frames, which lets an interrupted game leave through the same
// shutdown steps as one that ends by itself.
volatile std::sig_atomic_t g_interrupted = 0;
void OnSignal(int) { g_interrupted = 1; }

int RunSubcommand(const game::CommandLine& cl) {
    // Author tools report problems themselves (on standard error, or inside their JSON); the console
    // log would only repeat them.
    engine::Log::SetConsoleOutput(false);
#ifdef TILES_HAVE_CHART
    if (cl.subcommand == "chart") return game::RunChartCommand(cl.subArgs, std::cout, std::cerr);
#endif
#ifdef TILES_HAVE_IMPORT
    if (cl.subcommand == "import") return game::RunImportCommand(cl.subArgs, std::cout, std::cerr);
#endif
    if (cl.subcommand == "play") return game::RunPlayCommand(cl.subArgs, std::cout, std::cerr);
    if (cl.subcommand == "replay") return game::RunReplayCommand(cl.subArgs, std::cout, std::cerr);
#ifdef TILES_HAVE_TABLE_CHECK
    if (cl.subcommand == "table-check") return game::RunTableCheck(cl.subArgs, std::cout, std::cerr);
#endif
    std::cerr << "tiles: the subcommand '" << cl.subcommand << "' is not part of this build\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    game::CommandLine cl = game::ParseCommandLine(args);
    if (!cl.error.empty()) {
        std::cerr << "tiles: " << cl.error << "\n";
        return 2;
    }
    if (cl.help) {
        std::cout << game::HelpText();
        return 0;
    }
    if (cl.version) {
        std::cout << "tiles 0.1.0\n";
        return 0;
    }
    if (!cl.subcommand.empty()) return RunSubcommand(cl);

    // The overrides must come before the install check and the content test below, since both read
    // these paths.
    if (cl.dataDir) engine::Paths::SetPersistentDataPath(*cl.dataDir);
    if (cl.contentDir) engine::Paths::SetContentPath(*cl.contentDir);
    if (cl.offline) engine::Device::SetNetworkAvailable(false);
    if (cl.check) return game::InstallCheck::RunCommand(engine::Paths::streamingAssetsPath(),
                                                        engine::Paths::persistentDataPath(), std::cout, std::cerr);
    // Without its content the game would open a black window; say why and stop before any opens.
    if (std::string problem = game::ContentFolderProblem(engine::Paths::contentPath()); !problem.empty()) {
        std::cerr << "tiles: " << problem << "\n";
        return 1;
    }
    // Seeding comes before the boot, so with a given seed whatever the boot draws from this
    // generator is also repeatable.
    if (cl.seed) engine::Random::InitState(*cl.seed);
    else engine::Random::InitFromDevice();

    // The handlers go in after the subcommands and the check have returned, so those keep the
    // default reaction to Ctrl+C.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::unique_ptr<engine::Backend> backend = game::CreateBackend(cl);
    if (!backend) return 1;
    engine::Engine eng(std::move(backend));
    game::BootGame(eng, cl);

    // A negative count means no limit. With 3 the loop runs for i = 0, 1 and 2; with 0 no frame
    // runs, yet the shutdown below still does.
    int frames = cl.frames ? *cl.frames : -1;
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (g_interrupted) break;
        if (!eng.Frame()) break;
    }
    // The frame limit, a signal and a false return from Frame all lead here.
    game::FinishGame(eng, cl);
    eng.RaiseQuit();
    if (cl.stats) std::cout << eng.frameStats().Json() << std::endl;
    return eng.exitCode;
}
