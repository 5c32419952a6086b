// Dynamic resolution: chooses the size and antialiasing of the scene target from what the last
// frames cost to draw, so the game holds its frame rate on a slow machine and keeps the full
// picture on a fast one. Plain arithmetic, no GL, so tables of cost sequences can test it.
//
// The levels form one ladder from the best picture down: first the multisampling, halved down to
// none, at the largest scale; then the cheap antialiasing, edge smoothing over the finished
// picture (FXAA), which stays on as the scale goes down in steps to the floor (a share of the
// largest scale). Multisampling
// goes first because, on a software rasteriser, 4x costs about as much as four times the pixels
// while a full-size picture without it stays sharper than a half-size one with it; the edge
// smoothing costs one pass over the render size's pixels. Antialiasing off (0) has no smoothing
// rung; `antialiasing = fxaa` starts on it.
//
// How it moves, after the shipped engines' dynamic resolution:
// - over budget (the median drawing cost of the frames at the current level in the last half
//   second, at least three of them, above the frame budget): one step down, or several when the
//   overrun is large enough that one step cannot cover it. The median makes a lone stall (one
//   frame many budgets long) change nothing;
// - under budget with headroom: one smaller step up once that median, scaled by the step's
//   expected cost, predicts under 85% of the budget with at least five frames measured; the
//   expected cost of regaining antialiasing is what losing it saved, measured over the first
//   half second without it. A saving under the headroom's margin is no measurement (the first
//   frames after a change or a load change swamped it): the unmeasured ratio stands, so
//   antialiasing never looks free and does not go on and off;
// - between two changes at least half a second of frames, and costs of frames drawn at another
//   level are ignored (a timer query's result arrives a few frames late);
// - on a change of the window's framebuffer size (a resize, F11) the measurements go, and the
//   level starts where the scene keeps the pixels it had: the scale follows the square root of
//   the pixel ratio, antialiasing going first when the window grows. Changes within the headroom's
//   margin keep the level.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

// One picture quality: the share of the window's resolution, the samples per pixel (0: no
// multisampling) and whether the edges are smoothed over the finished picture.
struct RenderLevel {
    float scale = 1.0f;
    int samples = 0;
    bool fxaa = false;

    bool operator==(const RenderLevel& other) const {
        return scale == other.scale && samples == other.samples && fxaa == other.fxaa;
    }
    bool operator!=(const RenderLevel& other) const { return !(*this == other); }
};

// The scene target's size for a window framebuffer size and a scale: each side rounded, at least
// one pixel.
int scaledSide(int windowSide, float scale);

// "render: 400x400 no MSAA (50%)", the culling panel's line; "render: 400x400 FXAA (50%)" with
// the edge smoothing.
std::string renderLevelText(int width, int height, int samples, float scale, bool fxaa = false);

class DynamicResolution {
public:
    struct Config {
        bool enabled = true;
        double targetFps = 30.0;
        float maxScale = 1.0f;  // the settings' render_scale
        int maxSamples = 4;     // the settings' antialiasing, capped by the driver
        bool fxaa = false;      // the edge-smoothing rung below the samples (or on top of none)
        // The smallest scale as a share of the largest, low enough that a 1280 x 1024 full
        // screen can still hold the budget: 448 x 358 there, about the pixels of 400 x 400
        // (docs/resolution.md).
        float floorShare = 0.35f;
        std::vector<int> samplesOffered{2, 4, 8};  // counts the driver offers, ascending
    };

    static constexpr float stepDown = 0.11f;      // of scale, per step when over budget
    static constexpr float stepUp = 0.06f;        // of scale, per step when under with headroom
    static constexpr double headroom = 0.85;      // a step up must predict this share of the budget
    static constexpr double settleSeconds = 0.5;  // at least this long between two changes

    explicit DynamicResolution(const Config& config);

    // The level the next frames draw at.
    RenderLevel level() const { return current; }
    // The smallest scale it goes down to: the floor's share of the largest.
    float minScale() const { return config.maxScale * config.floorShare; }
    double budget() const { return 1.0 / config.targetFps; }

    // One frame: `drawnAt` is the level that frame was drawn at, `drawSeconds` what drawing it
    // cost, `frameSeconds` how long the frame lasted (the time the controller waits between
    // changes). Returns true when the level changed.
    bool addFrame(const RenderLevel& drawnAt, double drawSeconds, double frameSeconds);
    // The window's framebuffer now has `pixelRatio` times the pixels it had (new over old).
    void resize(double pixelRatio);

private:
    RenderLevel lowerLevel(const RenderLevel& from, double overrun) const;
    RenderLevel higherLevel(const RenderLevel& from) const;
    int lowerSamples(int samples) const;
    int higherSamples(int samples) const;
    // What drawing at `to` costs relative to `from` (a ratio), from the pixel counts and what
    // the last change of the samples measured.
    double expectedRatio(const RenderLevel& from, const RenderLevel& to) const;
    // Records what dropping `samples` saved (cost with them over cost without).
    void measureSamples(int samples, double ratio);
    // What the sample count `samples` is expected to cost relative to none.
    double samplesCost(int samples) const;
    void change(const RenderLevel& to);

    Config config;
    RenderLevel current;
    // Drawing cost and frame length of the frames at the current level, newest last.
    std::deque<std::pair<double, double>> costs;
    double windowSeconds = 0.0;  // the frame lengths in `costs`, added
    double secondsSinceChange = 0.0;
    double lastDownCost = 0.0;  // the median that made the last step down
    // Per sample count, what losing it saved: cost with it over cost without (0: not measured).
    std::vector<std::pair<int, double>> samplesRatio;
    int pendingSamplesFrom = -1;  // samples just dropped, whose ratio the next judgement gives
};
