// Generate, write, load, check, prove; the next candidate of the seed when any of them fails.
#include "level/dungeon.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

#include "level/dungeon_generator.h"
#include "level/level_rules.h"

// The rename replaces an older file at `path` in one step, so until then a reader finds the old
// content, and a failed write leaves that untouched.
bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffered bytes, so the stream is tested after it; a full disk may
        // show only here.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

// `failed` lets the build go on to the next candidate; `cancelled` ends it without a line on the
// log.
enum class Outcome { proven, failed, cancelled };

// Loads, checks and proves the folder of `place` as candidate `candidate` (from 0), with the
// level's rules between the checks and the proof, as loadLevel applies them; a failure writes
// its line on `log`.
Outcome loadAndProve(const std::string& name, const DungeonBuildPlace& place, int candidate,
                     const std::function<bool(const std::string&)>& stage, std::ostream& log,
                     std::optional<ProvenDungeon>& proven) {
    // Candidates count from 0 inside and from 1 in text: 0 shows "loading the level...", 1 shows
    // "loading the level (candidate 2)...".
    const std::string counted =
        candidate == 0 ? std::string() : " (candidate " + std::to_string(candidate + 1) + ")";
    const std::string directory = place.scenesRoot + place.folder;
    if (!stage("loading the level" + counted + "...")) return Outcome::cancelled;
    const std::string candidateName = name + ": candidate " + std::to_string(candidate + 1);
    // Collects the loaders' and checks' reasons, so they reach the log behind the candidate's
    // name.
    std::ostringstream refusal;
    const std::string descriptionPath = directory + "/" + dungeonDescriptionName;
    std::optional<LevelDescription> description = readLevelDescription(descriptionPath, refusal);
    std::optional<LevelGeometry> geometry;
    std::optional<LevelAreaAssignment> areas;
    if (description) {
        geometry =
            readLevelGeometryBelow(place.scenesRoot, place.texturesRoot, *description, refusal);
    }
    if (geometry) areas = checkLevel(*description, *geometry, refusal);
    // Each step runs only if the one before gave a value, so empty `areas` stands for a failure in
    // any of them. It is tested first because the rules dereference the description and the
    // geometry.
    if (!areas || !keepsLevelRules(*description, *geometry, refusal)) {
        std::string line = refusal.str();
        while (!line.empty() && line.back() == '\n') line.pop_back();
        log << candidateName << " fails its checks: " << line << std::endl;
        return Outcome::failed;
    }
    if (!stage("proving the route" + counted + "...")) return Outcome::cancelled;
    ProofRun proof = proveRoute(*description, *geometry);
    if (!proof.finished) {
        log << candidateName << " fails its proof: " << proof.failure << "." << std::endl;
        return Outcome::failed;
    }
    // The parts are moved out only now, since the proof above still reads the description and the
    // geometry.
    proven = ProvenDungeon{Level{std::move(*description), std::move(*geometry), std::move(*areas)},
                           candidate + 1, std::move(proof)};
    return Outcome::proven;
}

// The function returned holds `place` by reference, so `place` must outlive it. It reports the
// stage first and reads the cancel flag afterwards, so a cancel set while progress is being
// reported already stops that stage. False means stop.
std::function<bool(const std::string&)> stageOf(const DungeonBuildPlace& place) {
    return [&place](const std::string& what) {
        if (place.progress) place.progress(what);
        return place.cancel == nullptr || !place.cancel->load();
    };
}

}  // namespace

// The candidate counts from 1 here and from 0 in `loadAndProve`: 3 goes in as 2 and comes back as
// 3 in `candidates`. The outcome is dropped, so a cancelled run and a failed one both give
// nothing, and only the failed one leaves a line.
std::optional<ProvenDungeon> reuseDungeonFolder(std::uint64_t seed, const DungeonBuildPlace& place,
                                                int candidate, std::ostream& log) {
    std::optional<ProvenDungeon> proven;
    loadAndProve("Dungeon " + std::to_string(seed), place, candidate - 1, stageOf(place), log,
                 proven);
    return proven;
}

// Scenes and textures share one root here, with no progress and no cancel flag. The temporary
// place lives until the inner call returns, long enough for the stage function that refers to it.
std::optional<ProvenDungeon> buildDungeon(std::uint64_t seed, const std::string& assetsRoot,
                                          const std::string& folder, std::ostream& log,
                                          int maxCandidates) {
    return buildDungeon(seed, DungeonBuildPlace{assetsRoot, folder, assetsRoot, {}, nullptr}, log,
                        maxCandidates);
}

std::optional<ProvenDungeon> buildDungeon(std::uint64_t seed, const DungeonBuildPlace& place,
                                          std::ostream& log, int maxCandidates) {
    const std::string& folder = place.folder;
    const std::string name = "Dungeon " + std::to_string(seed);
    const std::string directory = place.scenesRoot + folder;
    const std::function<bool(const std::string&)> stage = stageOf(place);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        log << "ERROR: " << name << " cannot be written to '" << directory
            << "': " << error.message() << "." << std::endl;
        return std::nullopt;
    }
    // Every candidate is written over the one before in the same folder, then judged from what is
    // loaded back, not from the generated data in memory. When all fail, the last one's files stay
    // there.
    for (int candidate = 0; candidate < maxCandidates; ++candidate) {
        const std::string counted =
            candidate == 0 ? std::string() : " (candidate " + std::to_string(candidate + 1) + ")";
        if (!stage("laying the route" + counted + "...")) return std::nullopt;
        const GeneratedDungeon dungeon = generateDungeon(seed, candidate);
        const std::vector<std::string> files = dungeonFiles(dungeon, folder);
        // The order of `files` matters: entries 0 to 4 take the names in `dungeonFileNames`, and
        // the description comes after them.
        for (std::size_t k = 0; k < files.size(); ++k) {
            const std::string file =
                directory + "/" + (k < 5 ? dungeonFileNames[k] : dungeonDescriptionName);
            if (!writeFileAtomically(file, files[k])) {
                log << "ERROR: " << name << " cannot be written to '" << file << "'." << std::endl;
                // A failed write ends the whole build, as the next candidate would go to the same
                // folder.
                return std::nullopt;
            }
        }
        std::optional<ProvenDungeon> proven;
        switch (loadAndProve(name, place, candidate, stage, log, proven)) {
            case Outcome::proven:
                return proven;
            case Outcome::cancelled:
                return std::nullopt;
            case Outcome::failed:
                // This leaves only the switch; the loop then draws the next candidate.
                break;
        }
    }
    // Also reached when `maxCandidates` is 0 or less, as the loop then never runs.
    log << "ERROR: " << name << " has no provable candidate among the first " << maxCandidates
        << "." << std::endl;
    return std::nullopt;
}
