#include <gtest/gtest.h>
#include <unistd.h>

#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "XvfbDisplay.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

bool ReadPng(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a picture shows: the share of lit-felt pixels, of the cards' slate blue, and how far its
// brightness varies (a blank frame hardly does).
struct PictureLook {
    double feltShare = 0.0;
    double cardShare = 0.0;
    double lumaDeviation = 0.0;
};

PictureLook LookAt(const Picture& picture) {
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    size_t card = 0;
    size_t felt = 0;
    double sum = 0.0;
    double sumSquares = 0.0;
    for (size_t i = 0; i < pixels; ++i) {
        const int r = picture.rgba[i * 4];
        const int g = picture.rgba[i * 4 + 1];
        const int b = picture.rgba[i * 4 + 2];
        // The felt is a lit green: green clearly above red and blue.
        felt += (g > r + 40 && g > b + 15) ? 1 : 0;
        // The cards' slate blue (30, 42, 59), give or take the click blocker's dimming.
        card += (std::abs(r - 30) < 14 && std::abs(g - 42) < 14 && std::abs(b - 59) < 14) ? 1 : 0;
        const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        sum += luma;
        sumSquares += luma * luma;
    }
    const auto count = static_cast<double>(std::max<size_t>(pixels, 1));
    const double mean = sum / count;
    return {static_cast<double>(felt) / count, static_cast<double>(card) / count,
            std::sqrt(std::max(0.0, sumSquares / count - mean * mean))};
}

bool Available(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A folder of this process alone: other checkouts may run the same test at the same time.
std::filesystem::path ScratchFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

// The game on a virtual display: the autoplay bot plays until the first throw has come to rest (as long
// as a loaded machine takes; five minutes at most), then the last frame as a PNG.
TEST(GameOnScreen, AutoplayShowsTheTable) {
    // A server of this test's own: the display number is the server's pick, so runs side by side
    // never race for one.
    const sixdice::render::XvfbDisplay display;
    if (!display.Available()) {
        GTEST_SKIP() << "no display to draw on: " << display.Why();
    }
    const std::filesystem::path dir = ScratchFolder("sixdice-screenshot-test");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "autoplay.png").string();
    // The GL driver and D-Bus keep memory until exit; in a sanitizer build only this child stops
    // counting leaks, the headless tests still count ours.
    const std::string command =
        std::string("ASAN_OPTIONS=detect_leaks=0 ") + SIXDICE_GAME_BINARY +
        " --start quick --autoplay --until-throws 1 --seconds 300 --frame-stats --screenshot " + shot +
        " --data-dir " + (dir / "data").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "out.txt").string();

    // With no sound card the game says so once; ALSA's own lines are not shown.
    const std::string output = ReadText(dir / "out.txt");
    EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
    size_t audioWarnings = 0;
    for (size_t at = output.find("[warning] Audio"); at != std::string::npos;
         at = output.find("[warning] Audio", at + 1)) {
        ++audioWarnings;
    }
    EXPECT_LE(audioWarnings, 1u) << output;

    Picture picture;
    ASSERT_TRUE(ReadPng(shot, picture));
    EXPECT_EQ(picture.width, 540);
    EXPECT_EQ(picture.height, 960);
    const PictureLook look = LookAt(picture);
    EXPECT_GT(look.lumaDeviation, 10.0) << "the frame is blank";
    EXPECT_GT(look.feltShare, 0.25) << "the table's felt is not in view";
    if (!::testing::Test::HasFailure()) {
        std::filesystem::remove_all(dir);
    }
}

// Where there is no display the game says so, says how to play, and stops.
TEST(GameOnScreen, WithNoDisplayTheGameSaysHowToPlayAndFails) {
    const std::filesystem::path dir = ScratchFolder("sixdice-no-display-test");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                                SIXDICE_GAME_BINARY + " --seconds 5 --data-dir " + (dir / "data").string() +
                                " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string output = ReadText(dir / "out.txt");
    for (const char* said : {"no display was found", "desktop session", "xvfb-run", "--headless"}) {
        EXPECT_NE(output.find(said), std::string::npos) << said << " in: " << output;
    }
    std::filesystem::remove_all(dir);
}

// Each page as --show-page opens it: drawn, not blank, and the page's card filling a good part of the
// picture (the menu shows the dice tray instead).
class PageOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(PageOnScreen, IsDrawn) {
    if (!Available("xvfb-run")) {
        GTEST_SKIP()
            << "xvfb-run is not installed (scripts/install-deps installs xvfb); no screen to draw on";
    }
    const std::string page = GetParam();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("sixdice-page-screenshot-" + page + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "page.png").string();
    const std::string command =
        std::string("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1080x1920x24' ") +
        SIXDICE_GAME_BINARY + " --size 1080x1920 --show-page " + page + " --seconds 1 --screenshot " + shot +
        " --data-dir " + (dir / "data").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "out.txt").string();

    Picture picture;
    ASSERT_TRUE(ReadPng(shot, picture));
    EXPECT_EQ(picture.width, 1080);
    EXPECT_EQ(picture.height, 1920);
    const PictureLook look = LookAt(picture);
    EXPECT_GT(look.lumaDeviation, 10.0) << "the frame is blank";
    if (page == "menu") {
        EXPECT_GT(look.feltShare, 0.08) << "the dice tray is not in view";
    } else {
        EXPECT_GT(look.cardShare, 0.2) << "the page is not in view";
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageOnScreen,
                         ::testing::Values("menu", "custom", "collection", "settings", "statistics",
                                           "howtoplay", "about", "news"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace

namespace {

// Window pixels of a colour, give or take a little, per column of the picture: their rows.
std::vector<std::vector<int>> RowsOfColour(const Picture& picture, int r, int g, int b) {
    std::vector<std::vector<int>> columns(static_cast<size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            if (std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24) {
                columns[static_cast<size_t>(x)].push_back(y);
            }
        }
    }
    return columns;
}

// The review page of a recorded game, as Statistics → Game Reviews opens it, drawn on a virtual display:
// both sides' lines run across the chart, mirror each other about the even line (the chances add up to
// one) and move from turn to turn; the axes are drawn beside them.
TEST(GameOnScreen, TheReviewChartDrawsBothSidesLinesOverItsAxes) {
    const sixdice::render::XvfbDisplay display;
    if (!display.Available()) {
        GTEST_SKIP() << "no display to draw on: " << display.Why();
    }
    const std::filesystem::path dir = ScratchFolder("sixdice-review-chart-test");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data" / "reviews");
    std::filesystem::copy_file(SIXDICE_REVIEW_RECORD, dir / "data" / "reviews" / "0000000000000001.sdrec");
    const std::string shot = (dir / "review.png").string();
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + SIXDICE_GAME_BINARY +
                                " --size 540x960 --show-page review --seconds 2 --screenshot " + shot +
                                " --data-dir " + (dir / "data").string() + " > " +
                                (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "out.txt").string();
    Picture picture;
    ASSERT_TRUE(ReadPng(shot, picture));
    // WinChanceChart's two colours.
    const auto player = RowsOfColour(picture, 250, 132, 36);
    const auto opponent = RowsOfColour(picture, 86, 164, 255);
    int bothColumns = 0;
    int firstColumn = picture.width;
    int lastColumn = 0;
    int highest = picture.height;
    int lowest = 0;
    std::vector<double> middles;
    for (int x = 0; x < picture.width; ++x) {
        const auto& p = player[static_cast<size_t>(x)];
        const auto& o = opponent[static_cast<size_t>(x)];
        // A column of a step's run: a few pixels of line, not a riser or the legend.
        if (p.empty() || o.empty() || p.size() > 8 || o.size() > 8) {
            continue;
        }
        ++bothColumns;
        firstColumn = std::min(firstColumn, x);
        lastColumn = std::max(lastColumn, x);
        const double py = (p.front() + p.back()) / 2.0;
        const double oy = (o.front() + o.back()) / 2.0;
        highest = std::min(highest, static_cast<int>(py));
        lowest = std::max(lowest, static_cast<int>(py));
        middles.push_back((py + oy) / 2.0);
    }
    ASSERT_GT(bothColumns, 250) << "both lines run across most of the chart";
    EXPECT_GT(lastColumn - firstColumn, 300);
    EXPECT_GT(lowest - highest, 20) << "the chance moves between turns";
    std::sort(middles.begin(), middles.end());
    const double even = middles[middles.size() / 2];
    const auto mirrored = std::count_if(middles.begin(), middles.end(),
                                        [even](double middle) { return std::abs(middle - even) <= 3.0; });
    EXPECT_GT(mirrored, static_cast<long>(middles.size() * 9 / 10)) << "the two chances add up to one";
    // The chance axis: a long run of the text colour just left of where the lines begin.
    int longestAxis = 0;
    for (int x = std::max(0, firstColumn - 12); x < firstColumn; ++x) {
        int run = 0;
        for (int y = 0; y < picture.height; ++y) {
            const unsigned char* c = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            run = (c[0] > 230 && c[1] > 220 && c[2] > 200) ? run + 1 : 0;
            longestAxis = std::max(longestAxis, run);
        }
    }
    EXPECT_GT(longestAxis, 200) << "the chance axis beside the lines";
    if (!::testing::Test::HasFailure()) {
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
