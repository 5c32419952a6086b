// Generate, write, load, check, prove; the next candidate of the seed when any of them fails.
#include "level/dungeon.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "level/dungeon_generator.h"

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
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

std::optional<ProvenDungeon> buildDungeon(std::uint64_t seed, const std::string& assetsRoot,
                                          const std::string& folder, std::ostream& log,
                                          int maxCandidates) {
    const std::string name = "Dungeon " + std::to_string(seed);
    const std::string directory = assetsRoot + folder;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        log << "ERROR: " << name << " cannot be written to '" << directory
            << "': " << error.message() << "." << std::endl;
        return std::nullopt;
    }
    for (int candidate = 0; candidate < maxCandidates; ++candidate) {
        const GeneratedDungeon dungeon = generateDungeon(seed, candidate);
        const std::vector<std::string> files = dungeonFiles(dungeon, folder);
        for (std::size_t k = 0; k < files.size(); ++k) {
            const std::string file =
                directory + "/" + (k < 5 ? dungeonFileNames[k] : dungeonDescriptionName);
            if (!writeFileAtomically(file, files[k])) {
                log << "ERROR: " << name << " cannot be written to '" << file << "'." << std::endl;
                return std::nullopt;
            }
        }
        const std::string candidateName = name + ": candidate " + std::to_string(candidate + 1);
        std::ostringstream refusal;
        const std::string descriptionPath = directory + "/" + dungeonDescriptionName;
        std::optional<LevelDescription> description =
            readLevelDescription(descriptionPath, refusal);
        std::optional<LevelGeometry> geometry;
        std::optional<LevelAreaAssignment> areas;
        if (description) geometry = readLevelGeometryBelow(assetsRoot, *description, refusal);
        if (geometry) areas = checkLevel(*description, *geometry, refusal);
        if (!areas) {
            std::string line = refusal.str();
            while (!line.empty() && line.back() == '\n') line.pop_back();
            log << candidateName << " fails its checks: " << line << std::endl;
            continue;
        }
        ProofRun proof = proveRoute(*description, *geometry);
        if (!proof.finished) {
            log << candidateName << " fails its proof: " << proof.failure << "." << std::endl;
            continue;
        }
        return ProvenDungeon{
            Level{std::move(*description), std::move(*geometry), std::move(*areas)}, candidate + 1,
            std::move(proof)};
    }
    log << "ERROR: " << name << " has no provable candidate among the first " << maxCandidates
        << "." << std::endl;
    return std::nullopt;
}
