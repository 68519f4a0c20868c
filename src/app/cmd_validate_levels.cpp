// `tavorin validate-levels [FILE]`: checks a level table (the shipped one by default).
#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/app.h"
#include "board/level_validation.h"
#include "platform/services.h"

namespace tav {
namespace {

std::string g_tableFile;

int RunValidateLevels(const GlobalOptions&) {
    const std::string path = g_tableFile.empty() ? AssetRoot() + "/levels.csv" : g_tableFile;
    const auto text = ReadTextFile(path);
    if (!text) {
        std::fprintf(stderr, "validate-levels: cannot read %s\n", path.c_str());
        return 1;
    }
    const auto problems = ValidateLevelTable(*text);
    for (const auto& p : problems) std::printf("%s: %s\n", path.c_str(), p.Describe().c_str());
    if (problems.empty()) {
        std::printf("validate-levels: %s is sound\n", path.c_str());
        return 0;
    }
    std::printf("validate-levels: %zu problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s",
                path.c_str());
    return 1;
}

SubcommandRegistration validateCommand("validate-levels", "Check a level table (default: the shipped one)",
                                       [](CLI::App& app) {
                                           app.add_option("FILE", g_tableFile, "The level table to check");
                                           return SubcommandRun(RunValidateLevels);
                                       });

}  // namespace
}  // namespace tav
