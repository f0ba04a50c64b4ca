// The game: a portrait window over the table and the menus, or the same game with no window,
// GPU or sound card under --headless.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game/AutoplayBot.h"
#include "app/game/DiceReport.h"
#include "app/game/FrameStatistics.h"
#include "app/game/GameArguments.h"
#include "app/game/GameFlow.h"
#include "app/game/GameWorld.h"
#include "app/game/ScreenReport.h"
#include "app/game/WindowEvents.h"
#include "app/netplay/Netplay.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "platform/audio/AsyncAudioOutput.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SdlMixerAudioOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/ProcessAge.h"
#include "platform/input/SdlPointerEvents.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Window.h"
#include "platform/services/AppServices.h"
#include "platform/services/HttpClient.h"

using namespace sixdice;

namespace {
// Set by SIGUSR1: a script driving the window asks for a picture of it now.
volatile std::sig_atomic_t screenshotAsked = 0;

constexpr double FRAME_SECONDS = 1.0 / 60.0;
// A window with nothing new to draw for a second ticks this often, and at once when input arrives:
// timers and the network then answer within this much, and an idle menu costs its ticks a third.
constexpr double IDLE_AFTER_SECONDS = 1.0;
constexpr double IDLE_FRAME_SECONDS = 1.0 / 20.0;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

constexpr const char* INSTANCE_LOCK_FILE = "instance.lock";
constexpr const char* SHADER_CACHE_FOLDER = "shader-cache";
const std::vector<std::string> SHARED_FOLDER_NOTICE{"Another copy of Six Dice is using", "this data folder.",
                                                    "Close one of them to keep both up to date."};

// The game in progress has made this many throws and the last of them has come to rest.
bool ThrowsAtRest(int wanted) {
    const GameHandler* game = GameHandler::singleton;
    const DicePlayer* thrower = game != nullptr ? game->CurrentDicePlayer() : nullptr;
    return thrower != nullptr && game->counters.throws >= wanted && !thrower->diceRolling;
}

}  // namespace

int main(int argc, char** argv) {
    const auto mainStart = std::chrono::steady_clock::now();
    // What the loader spent before main is part of the wait a person sees.
    const double beforeMainMs = SecondsSinceProcessStart().value_or(0.0) * 1000.0;
    game::GameArguments args;
    if (const std::optional<CommandLineExit> exit =
            game::GameArguments::Parse(std::vector<std::string>(argv + 1, argv + argc), args)) {
        return ReportCommandLineExit("sixdice", *exit);
    }
    if (args.netplay) {
        return RunHeadlessNetplay(*args.netplay);
    }
    if (!args.dataDir.empty()) {
        DataFolder::SetOverride(args.dataDir);
    }
    if (!FileSystem::Disk().CreateDirectories(DataFolder::Path())) {
        Log::Warning("sixdice: cannot create the data folder " + DataFolder::Path().string() +
                     "; progress will not be kept");
    }
    // Saves stay safe with two copies on one folder, but each copy's screens miss the other's changes.
    const std::optional<FileLock> folderClaim =
        FileLock::Acquire(DataFolder::File(INSTANCE_LOCK_FILE), FileLock::Wait::No);
    const bool sharedFolder = !folderClaim && errno == EWOULDBLOCK;
    if (sharedFolder) {
        Log::Warning("sixdice: another copy of Six Dice is using the data folder " +
                     DataFolder::Path().string());
    }

    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<AudioOutput> audio;
    AsyncAudioOutput* openingAudio = nullptr;
    if (args.headless) {
        renderer = std::make_unique<render::NullRenderer>(
            Vec2(static_cast<float>(args.width), static_cast<float>(args.height)));
        audio = std::make_unique<NullAudioOutput>();
    } else {
        render::WindowConfig config;
        config.width = args.width;
        config.height = args.height;
        bool noDisplay = false;
        window = render::Window::Create(config, &noDisplay);
        if (!window && noDisplay) {
            std::fprintf(stderr,
                         "sixdice: no display was found. Play in a desktop session, on a virtual display "
                         "(xvfb-run ./run), or with no window at all (--headless).\n");
            return 1;
        }
        if (!window) {
            std::fprintf(stderr, "sixdice: no window could be opened; --headless runs without one\n");
            return 1;
        }
        // The sound card opens while the first frame is made; SDL's video is up, so the two do not
        // start SDL at once.
        auto opening = std::make_unique<AsyncAudioOutput>([] { return SdlMixerAudioOutput::Open(); });
        openingAudio = opening.get();
        audio = std::move(opening);
        render::RendererConfig rendererConfig;
        rendererConfig.programCacheFolder = DataFolder::File(SHADER_CACHE_FOLDER);
        renderer = render::CreateGlesRenderer(*window, rendererConfig);
        if (!renderer) {
            return 1;
        }
    }
    AudioOutput::SetCurrent(audio.get());
    DesktopAppServices appServices(DataFolder::File("deviceId"));
    HeadlessAppServices headlessServices;
    AppServices::SetCurrent(args.headless ? static_cast<AppServices*>(&headlessServices) : &appServices);

    SystemClock clock;
    // The shipped game talks to the internet services for real; every request is polled once a frame.
    const std::unique_ptr<HttpClient> http = CreateNetworkHttpClient();
    HttpClient::SetCurrent(http.get());
    game::GameNetwork network = game::GameNetwork::Lan();
    network.server = args.server;
    network.relay = args.relay;
    network.relayTransport = args.relayTransport;
    game::GameWorldOptions worldOptions;
    // A page or a game asked for on the command line is what shows, not the news.
    worldOptions.newsAtStart = args.showPage.empty() && args.start == game::StartMode::Menu;
    std::unique_ptr<game::GameWorld> world =
        game::GameWorld::Create(clock, *renderer, renderer->ScreenSize(), args.seed, network, worldOptions);
    if (!world) {
        AudioOutput::SetCurrent(nullptr);
        HttpClient::SetCurrent(nullptr);
        return 1;
    }
    world->SetKeyboardPresent(window != nullptr && input::SdlPointerEvents::KeyboardPresent());
    if (!args.showPage.empty()) {
        world->ShowPage(args.showPage);
    }
    if (sharedFolder) {
        world->ShowNotice(SHARED_FOLDER_NOTICE);
    }
    render::Window* shown = window.get();
    // In a window the bot clicks through SDL's queue, the way a person's clicks arrive.
    game::AutoplayBot::PointerSink clicks;
    if (shown != nullptr) {
        clicks = [shown](const ui2d::PointerEvent& event) {
            input::SdlPointerEvents::PushAsMouse(event, shown->WindowSize(), shown->DrawableSize());
        };
    }
    std::unique_ptr<game::AutoplayBot> bot =
        args.autoplay ? std::make_unique<game::AutoplayBot>(*world, clicks) : nullptr;
    std::unique_ptr<game::DiceReport> diceReport =
        args.reportDice ? std::make_unique<game::DiceReport>(*world) : nullptr;
    std::unique_ptr<game::ScreenReport> screenReport =
        args.reportDice ? std::make_unique<game::ScreenReport>(*world) : nullptr;
    bool started = args.start == game::StartMode::Menu;
    if (window) {
        // An idle screen is not drawn again. Each software-drawn frame costs a fifth of a core-second, so
        // the safety redraw, for a change that might slip past the fingerprint, is rare.
        constexpr double MAX_SECONDS_UNDRAWN = 10.0;
        world->Drawing().SkipUnchangedFrames(MAX_SECONDS_UNDRAWN);
    }

    game::WindowEvents windowEvents;
    game::FrameStatistics stats;
    Vec2 screen = renderer->ScreenSize();
    auto lastDrawn = std::chrono::steady_clock::now();
    if (!args.screenshot.empty()) {
        std::signal(SIGUSR1, [](int) { screenshotAsked = 1; });
    }
    int status = 0;
    const auto frame = [&]() -> FramePace {
        const auto frameStart = std::chrono::steady_clock::now();
        if (window) {
            const Vec2 windowSize = window->WindowSize();
            const Vec2 drawable = window->DrawableSize();
            const bool open = window->PollEvents(
                [&](const SDL_Event& event) { windowEvents.Route(*world, event, windowSize, drawable); });
            if (!open) {
                world->WindowClosed();
                return FramePace{.keepGoing = false};
            }
            if (window->TakeExposed()) {
                world->Drawing().Invalidate();
            }
            if (drawable != screen && drawable.x > 0.0f && drawable.y > 0.0f) {
                screen = drawable;
                world->Resize(screen);
            }
        }
        if (openingAudio != nullptr && openingAudio->Poll()) {
            if (openingAudio->MakesSound()) {
                world->PrepareSounds();
            }
            openingAudio = nullptr;
        }
        if (bot) {
            bot->Step();
        }
        const auto tickStart = std::chrono::steady_clock::now();
        const std::uint64_t framesDrawn = world->Drawing().FramesDrawn();
        world->Tick();
        if (!started) {
            // After the first frame, once every component has started.
            started = true;
            if (args.start == game::StartMode::Quick) {
                world->Flow().StartQuickGame();
            } else {
                world->Flow().StartSplitScreenGame();
            }
        }
        if (diceReport) {
            for (const std::string& line : {diceReport->Step(), screenReport->Step(screen)}) {
                if (!line.empty()) {
                    std::printf("%s\n", line.c_str());
                    std::fflush(stdout);
                }
            }
        }
        const double tickMs = MillisecondsSince(tickStart);
        const bool drew = world->Drawing().FramesDrawn() != framesDrawn;
        const double renderMs = drew ? renderer->LastFrameStats().renderMs : 0.0;
        if (drew) {
            lastDrawn = std::chrono::steady_clock::now();
        }
        if (screenshotAsked != 0) {
            screenshotAsked = 0;
            if (renderer->SavePng(args.screenshot)) {
                Log::Info("sixdice: saved " + args.screenshot);
            }
        }
        stats.Add(MillisecondsSince(frameStart), std::max(0.0, tickMs - renderMs), renderMs);
        if (drew && framesDrawn == 0) {
            const double startupMs = beforeMainMs + MillisecondsSince(mainStart);
            stats.SetFirstFrame(startupMs, MillisecondsSince(frameStart));
            Log::Info("sixdice: first frame shown " + std::to_string(static_cast<int>(startupMs)) +
                      " ms after start");
        }
        // A page opened for its picture is pictured where it stops, however slow the first frames were.
        if ((args.seconds > 0.0 && clock.Now() >= args.seconds && world->ShownPageInPlace()) ||
            (args.untilThrows > 0 && ThrowsAtRest(args.untilThrows))) {
            return FramePace{.keepGoing = false};
        }
        // Where the driver gives no vsync (see Window) the loop keeps to 60 frames a second itself.
        const bool idle = window && MillisecondsSince(lastDrawn) >= IDLE_AFTER_SECONDS * 1000.0;
        return FramePace{
            .spareMs = (idle ? IDLE_FRAME_SECONDS : FRAME_SECONDS) * 1000.0 - MillisecondsSince(frameStart),
            .idle = idle};
    };
    const auto waitForInput = [&](double ms) { window->WaitForEvent(ms); };
    const auto finish = [&] {
        if (!args.screenshot.empty()) {
            if (renderer->SavePng(args.screenshot)) {
                Log::Info("sixdice: saved " + args.screenshot);
            } else {
                status = 1;
            }
        }
        world->Prefs().Flush();
        // Progress that was not kept is an error of the run, for a script as for the person.
        if (world->FailedSaves() > 0) {
            std::fprintf(stderr, "sixdice: %s (%d saves failed)\n", world->SaveFailureText().c_str(),
                         world->FailedSaves());
            status = 1;
        }
        if (args.frameStats) {
            stats.SetGamesFinished(world->Flow().GamesFinished());
            std::printf("%s\n", stats.ToJson().c_str());
        }
        world.reset();
        AudioOutput::SetCurrent(nullptr);
        AppServices::SetCurrent(nullptr);
        HttpClient::SetCurrent(nullptr);
    };
    RunFrameLoop(frame, waitForInput, finish);
    return status;
}
