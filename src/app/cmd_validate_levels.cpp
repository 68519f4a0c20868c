// `tavorin validate-levels [FILE]`: checks a level table (the shipped one by default).
#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/app.h"
#include "board/level_validation.h"
#include "platform/files.h"
#include "platform/services.h"

using tav::AssetRoot;
using tav::EscapeControl;
using tav::ReadInputFile;

namespace {

std::string g_tableFile;

// Exits with 0 when the table has no errors, whatever the number of warnings, and with 1 when it
// has errors or cannot be read. Findings go to stdout, a read failure to stderr.
int RunValidateLevels(const GlobalOptions&) {
    const std::string path = g_tableFile.empty() ? AssetRoot() + "/levels.csv" : g_tableFile;
    const auto text = ReadInputFile(path);
    if (!text) {
        std::fprintf(stderr, "validate-levels: %s\n", text.Describe().c_str());
        return 1;
    }
    size_t errors = 0, warnings = 0;
    for (const auto& p : ValidateLevelTable(*text)) {
        // The description is escaped so that control characters in it do not reach the terminal
        // raw.
        std::printf("%s: %s\n", path.c_str(), EscapeControl(p.Describe()).c_str());
        (p.warning ? warnings : errors) += 1;
    }
    // Empty without warnings; 1 gives "(1 warning)" and 3 give "(3 warnings)", each with a leading
    // space so that it can follow either closing message.
    const std::string warned =
        warnings ? " (" + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s") + ")" : "";
    if (errors == 0) {
        std::printf("validate-levels: %s is sound%s\n", path.c_str(), warned.c_str());
        return 0;
    }
    std::printf("validate-levels: %zu problem%s in %s%s\n", errors, errors == 1 ? "" : "s", path.c_str(),
                warned.c_str());
    return 1;
}

SubcommandRegistration validateCommand("validate-levels", "Check a level table (default: the shipped one)",
                                       [](CLI::App& app) {
                                           app.add_option("FILE", g_tableFile, "The level table to check");
                                           return SubcommandRun(RunValidateLevels);
                                       });

}  // namespace
