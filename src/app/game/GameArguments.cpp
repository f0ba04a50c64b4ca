/*
 * Turns the command line into a GameArguments, or into an exit code and message when the program
 * should not go on. Parse declares the options, lets ParseCommandLine fill them, then converts
 * what was read into local variables: the size, the start mode and the netplay flags. Netplay
 * comes last because it depends on other options having been read.
 */
#include "app/game/GameArguments.h"

#include <charconv>
#include <string>

namespace sixdice::game {

namespace {

// Above this no phone or desktop has a window, and the framebuffer would not fit in memory.
constexpr int MIN_SIDE = 64;
constexpr int MAX_SIDE = 8192;
// A week: long enough for any soak, short enough that a typo does not mean for ever.
constexpr double MAX_SECONDS = 7 * 24 * 3600.0;

// The whole text has to be a number: "540px" stops at the p and is refused, as are an empty text,
// a leading plus sign or space, and a value too large for an int. side may have been written even
// when the result is false.
bool ParseSide(std::string_view text, int& side) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), side);
    return ec == std::errc() && end == text.data() + text.size() && side >= MIN_SIDE && side <= MAX_SIDE;
}

// Splits at the first small x, so "540x960" gives 540 and 960, while "540x960x2" fails because
// "960x2" is not a number. width may already be changed when height is refused.
bool ParseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    return x != std::string_view::npos && ParseSide(text.substr(0, x), width) &&
           ParseSide(text.substr(x + 1), height);
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers.
const std::vector<std::string>& GameArguments::PageNames() {
    static const std::vector<std::string> names{"menu",      "custom", "collection", "settings", "statistics",
                                                "howtoplay", "about",  "news",       "review"};
    return names;
}

// out is reset first, so nothing from an earlier call survives. When an exit is returned, out may
// be partly filled and should not be used.
std::optional<CommandLineExit> GameArguments::Parse(const std::vector<std::string>& args,
                                                    GameArguments& out) {
    out = GameArguments();
    CLI::App app("Six Dice: throw six dice, keep what scores, bank before you bust.", "sixdice");
    std::string size;
    app.add_option("--size", size, "the window's size in pixels, each side 64 to 8192 (default 540x960)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Only checks, with throwaway numbers; the text is parsed again into out after the
                // command line is accepted. CLI11 takes an empty string as a pass and other text
                // as the reason for refusing.
                int width = 0;
                int height = 0;
                return ParseSize(text, width, height) ? std::string()
                                                      : "--size wants WIDTHxHEIGHT, each 64 to 8192";
            },
            ""));
    app.add_option("--data-dir", out.dataDir, "where the player's files are kept")->check(NON_EMPTY);
    app.add_flag("--headless", out.headless, "no window, GPU or sound card");
    app.add_flag("--frame-stats", out.frameStats, "print frame-time percentiles as JSON at the end");
    app.add_flag("--autoplay", out.autoplay, "a bot plays the person's side");
    app.add_option("--seconds", out.seconds, "stop after this many seconds")
        ->check(FiniteRange(1e-3, MAX_SECONDS));
    app.add_option(
           "--until-throws", out.untilThrows,
           "stop once the game's throw of this number has come to rest (--seconds still limits the run)")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--screenshot", out.screenshot,
                   "save the last frame as a PNG at the end, and on each SIGUSR1")
        ->check(NON_EMPTY);
    app.add_option("--seed", out.seed, "the seed of the game's random draws");
    std::string start;
    app.add_option("--start", start, "start that game at once, skipping the menus")
        ->type_name("quick|splitscreen")
        ->check(CLI::IsMember({"quick", "splitscreen"}));
    app.add_flag(
        "--report-dice", out.reportDice,
        "print the person's dice on screen, their selection and the buttons as JSON lines (for tests)");
    app.add_option("--show-page", out.showPage, "open this page at start-up (for screenshots)")
        ->check(CLI::IsMember(PageNames()));
    // The flags are bound to this local, so it has to live until ParseCommandLine has run.
    NetplayFlags netplay;
    CLI::Option_group* devices = app.add_option_group("Two devices", "with --headless --autoplay");
    AddNetplayFlags(*devices, netplay);
    if (std::optional<CommandLineExit> exit = ParseCommandLine(app, args)) {
        return exit;
    }
    // Empty means the option was not given, and the default size stays. A text that gets here has
    // passed the check above, so the result needs no test.
    if (!size.empty()) {
        ParseSize(size, out.width, out.height);
    }
    out.server = netplay.server;
    out.relay = netplay.relay;
    // Converted only when given, so that the default transport in out otherwise stays.
    if (!netplay.relayTransport.empty()) {
        out.relayTransport = ParseRelayTransportChoice(netplay.relayTransport);
    }
    if (!start.empty()) {
        // IsMember let only two words through, so whatever is not quick is splitscreen.
        out.start = start == "quick" ? StartMode::Quick : StartMode::SplitScreen;
    }
    if (netplay.Any()) {
        // Only the headless bot plays across devices from the command line; people use the LAN tab.
        if (!out.headless || !out.autoplay) {
            return CommandLineExit{
                EXIT_BAD_COMMAND_LINE,
                "--host, --connect, --host-lan, --join-lan and --internet run with --headless --autoplay"};
        }
        std::string error;
        // Uses the data folder and the seed, so it has to come after parsing. An empty result
        // means the flags do not work together, and error holds the text to show.
        out.netplay = ResolveNetplayFlags(netplay, out.dataDir, out.seed, error);
        if (!out.netplay) {
            return CommandLineExit{EXIT_BAD_COMMAND_LINE, error};
        }
    }
    return std::nullopt;
}

}  // namespace sixdice::game
