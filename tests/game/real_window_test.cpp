// The real executable over the shipped assets under the test's X server, driven by xdotool, with
// standard input an open pipe: what a player sees, hears and types.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_runner.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using test::GameScript;
using test::Image;

// Mean power of one frequency over a stretch of samples (Goertzel), normalised so that a sine
// of amplitude a gives about a * a / 4.
double tonePower(const std::vector<float>& samples, size_t from, size_t to, double frequency,
                 int rate) {
    const double w = 2.0 * M_PI * frequency / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = double(to - from);
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (n * n);
}

// Both channels of a sound file mixed to one, with its rate; empty when it cannot be read.
std::vector<float> readMono(const std::string& path, int& rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> frame(size_t(info.channels));
    std::vector<float> mono;
    while (sf_readf_float(file, frame.data(), 1) == 1) {
        float sum = 0.0f;
        for (float s : frame) sum += s;
        mono.push_back(sum / float(info.channels));
    }
    sf_close(file);
    rate = info.samplerate;
    return mono;
}

// Catches: a frame that raises GL errors over the shipped level, a game that does not end
// cleanly on Escape, music that never starts or starts at full volume.
TEST(RealGame, RunsTenSecondsWithMusicAndEndsOnEscape) {
    test::GameDirectory dir;
    const std::string mix = dir.file("mix.wav");
    dir.write("alsoft.conf",
              "[general]\ndrivers = wave\nchannels = stereo\nsample-type = float32\n"
              "frequency = 44100\nhrtf = false\noutput-limiter = false\ndither = false\n"
              "[wave]\nfile = " +
                  mix + "\n");

    GameScript script;
    script.wait(std::chrono::seconds(2)).mouse(40, 0).wait(std::chrono::seconds(2));
    script.mouse(-25, 15).wait(std::chrono::seconds(3)).mouse(0, -30);
    script.wait(std::chrono::seconds(3)).key("Escape");
    const test::ChildResult result =
        test::runGame(dir, {"ALSOFT_CONF=" + dir.file("alsoft.conf"), "ALSOFT_DRIVERS=wave"},
                      std::chrono::seconds(240), script);

    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_THAT(result.output, Not(HasSubstr("OpenGL Error")));
    EXPECT_THAT(result.output, Not(HasSubstr("ERROR")));

    // The music's drone (55 Hz) stands out of the mix; the torches' crackle is broadband.
    int rate = 0;
    const std::vector<float> heard = readMono(mix, rate);
    ASSERT_GT(rate, 0) << "no mix written";
    // The device opens with the music, a moment after the window appears.
    ASSERT_GT(heard.size(), size_t(rate) * 5) << "less than five seconds mixed";
    const size_t from = size_t(rate) * 1, to = std::min(heard.size(), size_t(rate) * 9);
    const double drone = tonePower(heard, from, to, 55.0, rate);
    const double beside =
        std::max(tonePower(heard, from, to, 47.0, rate), tonePower(heard, from, to, 63.0, rate));
    EXPECT_GT(drone, 20.0 * beside) << "drone " << drone << " beside " << beside;

    // At the music engine's volume of 0.3 the drone is about 0.3 of its level in the file.
    int fileRate = 0;
    const std::vector<float> file =
        readMono(std::string(UMBRA_SOURCE_DIR) + "/assets/audio/Music.mp3", fileRate);
    ASSERT_GT(file.size(), size_t(fileRate) * 9);
    const size_t fileFrom = size_t(fileRate) * 1;
    const size_t fileTo = fileFrom + (to - from) * size_t(fileRate) / size_t(rate);
    const double original = tonePower(file, fileFrom, fileTo, 55.0, fileRate);
    const double gain = std::sqrt(drone / original);
    EXPECT_GT(gain, 0.2) << "music too quiet";
    EXPECT_LT(gain, 0.4) << "music louder than volume 0.3";
}

int pinkPixels(const Image& image, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const test::Rgba& p = image.at(x, y);
            count += p.r > 90 && p.r > 2 * p.g && p.b > p.g;
        }
    }
    return count;
}

// Catches: H not hiding the help, T not printing the position line, F1 not switching to the
// free-roam camera (the player camera walks and falls: it cannot hover), Escape not ending the
// game with status 0.
TEST(RealGame, HelpPositionFreeFlightAndEscapeInTheWindow) {
    test::GameDirectory dir;
    dir.writeSettings("[window]\nwidth = 400\nheight = 400\n");

    GameScript script;
    Image withHelp, withoutHelp;
    glm::vec3 standing(0.0f);
    // Stand still until the capsule has landed: two positions in a row at the same height.
    script.untilPosition([&](const std::vector<glm::vec3>& p) {
        const size_t n = p.size();
        if (n < 2 || std::abs(p[n - 1].y - p[n - 2].y) > 0.01f || p[n - 1].y > 8.0f) {
            return false;
        }
        standing = p.back();
        return true;
    });
    script.then([&](const std::string&) {
        withHelp = test::grabWindow(script.window);
        return true;
    });
    // H, then two frames later the window shows a frame drawn after it.
    auto lines = std::make_shared<size_t>(0);
    script.key("h").then([&, lines](const std::string& output) {
        *lines = test::positionLines(output).size();
        return true;
    });
    script.untilPosition(
        [lines](const std::vector<glm::vec3>& p) { return p.size() >= *lines + 2; });
    script.then([&](const std::string&) {
        withoutHelp = test::grabWindow(script.window);
        return true;
    });
    // F1, then W flies forward and Space straight up.
    script.key("F1").keyDown("w");
    script.untilPosition(
        [&](const std::vector<glm::vec3>& p) { return p.back().z < standing.z - 1.0f; });
    script.keyUp("w").keyDown("space");
    script.untilPosition(
        [&](const std::vector<glm::vec3>& p) { return p.back().y > standing.y + 3.0f; });
    script.keyUp("space");
    auto hovering = std::make_shared<size_t>(0);
    script.untilPosition([hovering](const std::vector<glm::vec3>&) { return ++*hovering >= 3; });
    script.key("Escape");

    const test::ChildResult result =
        test::runGame(dir, {"ALSOFT_DRIVERS=null"}, std::chrono::seconds(400), script);

    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_THAT(result.output, Not(HasSubstr("OpenGL Error")));

    // Every T printed exactly one well-formed line.
    const auto positions = test::positionLines(result.output);
    ASSERT_GE(positions.size(), 5u);
    EXPECT_NEAR(positions.front().x, 0.0f, 1e-4f) << "the spawn is at x = 0";
    EXPECT_NEAR(positions.front().z, 20.0f, 1e-4f) << "the spawn is at z = 20";

    // The last positions: flown forward, then up, and still hovering after Space was released.
    const glm::vec3 last = positions.back();
    EXPECT_LT(last.z, standing.z - 1.0f);
    EXPECT_GT(last.y, standing.y + 3.0f) << "fell back: not the free-roam camera";

    // The help block (top left, pink) is there before H and gone after it.
    ASSERT_EQ(withHelp.width, 400);
    ASSERT_EQ(withoutHelp.width, 400);
    EXPECT_GT(pinkPixels(withHelp, 0, 0, 200, 150), 100);
    EXPECT_EQ(pinkPixels(withoutHelp, 0, 0, 200, 150), 0);
}

// The PNG at `path`, top row first; empty when it cannot be read.
Image readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.pixels.resize(size_t(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return {};
    image.width = int(png.width);
    image.height = int(png.height);
    return image;
}

// Catches: F12 saving nothing or into another folder, a picture of another size than the window,
// upside down, without the HUD or of another frame than shown; a folder that cannot be written
// ending the game instead of costing one line.
TEST(RealGame, F12SavesTheWindowAsShownIntoThePicturesFolder) {
    test::GameDirectory dir;
    dir.writeSettings("[window]\nwidth = 400\nheight = 400\n");
    const std::string pictures = dir.file("pictures");
    const std::string folder = pictures + "/umbravault";

    GameScript script;
    Image shown;
    // Stand still once landed, so that the next frames show the same picture.
    script.untilPosition([&](const std::vector<glm::vec3>& p) {
        const size_t n = p.size();
        return n >= 2 && std::abs(p[n - 1].y - p[n - 2].y) < 0.01f && p[n - 1].y < 8.0f;
    });
    script.key("F12").then([](const std::string& output) {
        return output.find("Screenshot saved to '") != std::string::npos;
    });
    script.then([&](const std::string&) {
        shown = test::grabWindow(script.window);
        // A file where the folder was: the next picture cannot be saved.
        std::filesystem::rename(folder, pictures + "/kept");
        dir.write("pictures/umbravault", "not a folder");
        return true;
    });
    script.key("F12").then([](const std::string& output) {
        return output.find("Could not save a screenshot in '") != std::string::npos;
    });
    script.nextFrame().key("Escape");
    const test::ChildResult result =
        test::runGame(dir, {"ALSOFT_DRIVERS=null", "XDG_PICTURES_DIR=" + pictures},
                      std::chrono::seconds(400), script);

    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_THAT(result.output, Not(HasSubstr("OpenGL Error")));
    EXPECT_EQ(test::countOf(result.output, "Screenshot saved to '" + folder + "/umbravault-"), 1)
        << result.output;
    EXPECT_EQ(test::countOf(result.output, "Could not save a screenshot in '" + folder + "' ("), 1)
        << result.output;

    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(pictures + "/kept")) {
        saved.push_back(entry.path().string());
    }
    ASSERT_EQ(saved.size(), 1u);
    const Image picture = readPng(saved[0]);
    ASSERT_EQ(picture.width, 400);
    ASSERT_EQ(picture.height, 400);
    ASSERT_EQ(shown.width, 400);
    ASSERT_EQ(shown.height, 400);
    // The flames flicker and the timer may have ticked between the two frames; the rest is the
    // same picture, the same way up.
    int far = 0;
    long total = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const test::Rgba& a = picture.at(x, y);
            const test::Rgba& b = shown.at(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            far += d > 32;
        }
    }
    EXPECT_LT(far, 400 * 400 * 3 / 100) << "pixels far from the window's";
    EXPECT_LT(double(total) / (400 * 400), 4.0) << "mean difference";
    EXPECT_GT(pinkPixels(picture, 0, 0, 200, 150), 100) << "the help screen (HUD) is in it";
}

// Catches: a named pipe as the desktop's user-dirs.dirs, which F12 reads on the file worker to
// find the pictures folder. Its open waited for a writer, so the picture was never saved and
// Escape, which waits for the worker, never ended the game. Refused, it counts as no such file:
// the picture goes to ~/Pictures.
TEST(RealGame, F12AndEscapeWithAPipeAsTheDesktopsFolderList) {
    test::GameDirectory dir;
    dir.writeSettings("[window]\nwidth = 200\nheight = 200\n");
    dir.write("config/umbravault/.keep", "");
    ASSERT_EQ(mkfifo(dir.file("config/user-dirs.dirs").c_str(), 0600), 0);
    const std::string folder = dir.file("home/Pictures/umbravault");

    GameScript script;
    script.nextFrame();
    script.key("F12").then([](const std::string& output) {
        return output.find("Screenshot saved to '") != std::string::npos;
    });
    script.nextFrame().key("Escape");
    const test::ChildResult result = test::runGame(
        dir,
        {"ALSOFT_DRIVERS=null", "XDG_PICTURES_DIR=", "XDG_CONFIG_HOME=" + dir.file("config"),
         "HOME=" + dir.file("home")},
        std::chrono::seconds(240), script);

    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(test::countOf(result.output, "Screenshot saved to '" + folder + "/umbravault-"), 1)
        << result.output;
}

}  // namespace
