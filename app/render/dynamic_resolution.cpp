// Dynamic resolution: the render level from what the last frames cost.
#include "app/render/dynamic_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Frames needed before a step down (three, so that the median passes over a lone stall) and
// before a step up.
constexpr size_t framesToJudge = 3;
constexpr size_t framesToRise = 5;
// Before a change of the samples has been measured: what regaining them is expected to cost
// (4x multisampling measured 2.8 to 3.2 times the frame here).
constexpr double unmeasuredSamplesRatio = 3.0;

double median(std::vector<double> values) {
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    return values[middle];
}

}  // namespace

int scaledSide(int windowSide, float scale) {
    return std::max(1, static_cast<int>(std::lround(windowSide * double(scale))));
}

std::string renderLevelText(int width, int height, int samples, float scale, bool fxaa) {
    char text[96];
    if (fxaa && samples <= 1) {
        std::snprintf(text, sizeof text, "render: %dx%d FXAA (%d%%)", width, height,
                      int(std::lround(scale * 100.0)));
    } else if (samples > 1) {
        std::snprintf(text, sizeof text, "render: %dx%d %dx MSAA (%d%%)", width, height, samples,
                      int(std::lround(scale * 100.0)));
    } else {
        std::snprintf(text, sizeof text, "render: %dx%d no MSAA (%d%%)", width, height,
                      int(std::lround(scale * 100.0)));
    }
    return text;
}

DynamicResolution::DynamicResolution(const Config& config)
    : config(config),
      current{config.maxScale, config.maxSamples, config.fxaa && config.maxSamples <= 1} {
    std::sort(this->config.samplesOffered.begin(), this->config.samplesOffered.end());
}

bool DynamicResolution::addFrame(const RenderLevel& drawnAt, double drawSeconds,
                                 double frameSeconds) {
    if (!config.enabled) return false;
    secondsSinceChange += frameSeconds;
    if (drawnAt != current) return false;

    // The frames of the last half second, at least five of them.
    costs.push_back({drawSeconds, frameSeconds});
    windowSeconds += frameSeconds;
    while (costs.size() > framesToRise && windowSeconds - costs.front().second >= settleSeconds) {
        windowSeconds -= costs.front().second;
        costs.pop_front();
    }
    std::vector<double> drawn;
    for (const auto& frame : costs) drawn.push_back(frame.first);

    const double budget = this->budget();
    if (secondsSinceChange < settleSeconds || costs.size() < framesToJudge) return false;
    const double typical = median(drawn);
    if (pendingSamplesFrom >= 0 && typical > 0.0) {
        measureSamples(pendingSamplesFrom, lastDownCost / typical);
        pendingSamplesFrom = -1;
    }
    if (typical > budget) {
        const RenderLevel lower = lowerLevel(current, typical / budget);
        if (lower == current) return false;
        if (lower.samples < current.samples) pendingSamplesFrom = current.samples;
        lastDownCost = typical;
        change(lower);
        return true;
    }

    if (costs.size() < framesToRise) return false;
    const RenderLevel higher = higherLevel(current);
    if (higher == current) return false;
    if (typical * expectedRatio(current, higher) >= headroom * budget) return false;
    change(higher);
    return true;
}

RenderLevel DynamicResolution::lowerLevel(const RenderLevel& from, double overrun) const {
    if (from.samples > 0) {
        const int samples = lowerSamples(from.samples);
        return {from.scale, samples, samples == 0 && config.fxaa};
    }
    // The cost follows the pixels: a large overrun skips the steps one could not cover.
    const float needed = float(from.scale * std::sqrt(headroom / overrun));
    const float scale = std::max(minScale(), std::min(from.scale - stepDown, needed));
    return {std::min(scale, from.scale), 0, from.fxaa};
}

RenderLevel DynamicResolution::higherLevel(const RenderLevel& from) const {
    if (from.scale < config.maxScale) {
        return {std::min(config.maxScale, from.scale + stepUp), from.samples, from.fxaa};
    }
    if (from.samples < config.maxSamples) return {from.scale, higherSamples(from.samples), false};
    return from;
}

int DynamicResolution::lowerSamples(int samples) const {
    int lower = 0;
    for (int offered : config.samplesOffered) {
        if (offered >= 2 && offered < samples) lower = offered;
    }
    return lower;
}

int DynamicResolution::higherSamples(int samples) const {
    for (int offered : config.samplesOffered) {
        if (offered >= 2 && offered > samples && offered <= config.maxSamples) return offered;
    }
    return config.maxSamples;
}

void DynamicResolution::measureSamples(int samples, double ratio) {
    samplesRatio.erase(std::remove_if(samplesRatio.begin(), samplesRatio.end(),
                                      [&](const auto& entry) { return entry.first == samples; }),
                       samplesRatio.end());
    // A saving under the margin a step up needs would predict the samples nearly free.
    if (ratio >= 1.0 / headroom) samplesRatio.emplace_back(samples, ratio);
}

double DynamicResolution::samplesCost(int samples) const {
    for (const auto& [count, ratio] : samplesRatio) {
        if (count == samples) return ratio;
    }
    return unmeasuredSamplesRatio;
}

double DynamicResolution::expectedRatio(const RenderLevel& from, const RenderLevel& to) const {
    const double area = double(to.scale) * to.scale / (double(from.scale) * from.scale);
    if (to.samples <= from.samples) return area;
    return area * samplesCost(to.samples);
}

void DynamicResolution::resize(double pixelRatio) {
    costs.clear();
    windowSeconds = 0.0;
    pendingSamplesFrom = -1;
    // Judged again as soon as frames at the new size are in.
    secondsSinceChange = settleSeconds;
    if (!config.enabled || !std::isfinite(pixelRatio) || pixelRatio <= 0.0) return;
    if (pixelRatio >= headroom && pixelRatio <= 1.0 / headroom) return;
    // The share of the new size that keeps the scene's pixels, as a scale squared; the samples
    // given up for it turn into pixels.
    double area = double(current.scale) * current.scale / pixelRatio;
    int samples = current.samples;
    if (samples > 0 && area < double(config.maxScale) * config.maxScale) {
        area *= samplesCost(samples);
        samples = 0;
    }
    const float scale = std::clamp(float(std::sqrt(area)), minScale(), config.maxScale);
    current = {scale, samples};
}

void DynamicResolution::change(const RenderLevel& to) {
    current = to;
    costs.clear();
    windowSeconds = 0.0;
    secondsSinceChange = 0.0;
}
