// Writing the level on the board back as one line of the level table, into the
// designers' export file.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "board/level_table.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/files.h"
#include "platform/services.h"

namespace {

// The shortest decimal text of a float: 3 for 3.0, 0.5 for 0.5.
std::string ShortestDecimal(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The export file as lines, and how it writes them: its line end ("\r\n" when its
// first line ends so) and whether it starts with a byte-order mark. Both are kept
// when it is written back.
struct ExportFile {
    std::vector<std::string> lines;
    std::string lineEnd = "\n";
    bool byteOrderMark = false;
};

bool ReadLines(const std::string& path, ExportFile& file) {
    const auto all = tav::ReadTextFile(path);
    if (!all) return false;
    std::string_view body = *all;
    file.byteOrderMark = tav::SkipByteOrderMark(body);
    const size_t firstBreak = body.find('\n');
    file.lineEnd = firstBreak != std::string_view::npos && firstBreak > 0 && body[firstBreak - 1] == '\r' ? "\r\n" : "\n";
    file.lines.clear();
    for (std::string_view line : SplitLines(body)) file.lines.emplace_back(line);
    // A final line break ends the last line; it does not start an empty one.
    if (!file.lines.empty() && file.lines.back().empty()) file.lines.pop_back();
    return true;
}

// Writes the whole file through a temporary beside it, so an interrupted write
// never leaves half a file.
bool WriteLines(const std::string& path, const ExportFile& file) {
    std::string text(file.byteOrderMark ? tav::kByteOrderMark : "");
    for (const std::string& line : file.lines) text += line + file.lineEnd;
    return tav::WriteTextFileAtomically(path, text);
}

}  // namespace

std::string MyGrid::BuildExportLine() const {
    const LevelManager* lm = LM.get();
    std::vector<std::string> f;
    auto add = [&f](auto v) { f.push_back(std::to_string(v)); };
    add(lm ? lm->levelNumber : 0);
    add(lm ? lm->moveNumber : 0);
    f.push_back(lm && lm->TwoGoals ? "True" : "False");
    add(lm ? lm->Goal1Type : 0);
    add(lm ? lm->Goal1Number : 0);
    add(lm ? lm->Goal2Type : 0);
    add(lm ? lm->Goal2Number : 0);
    add(xDim);
    add(yDim);
    add(DeletedPieces.size());
    add(ObstaclesPieces.size());
    for (const tav::Vec2& cell : DeletedPieces) {
        f.push_back(ShortestDecimal(cell.x));
        f.push_back(ShortestDecimal(cell.y));
    }
    for (const PiecePosition& o : ObstaclesPieces) {
        add(o.x);
        add(o.y);
        const std::string_view name = PieceTypeName(o.type);
        f.push_back(name.empty() ? std::to_string(static_cast<int32_t>(o.type)) : std::string(name));
    }
    add(normalPieces.size());
    for (const NormalPiecePosition& n : normalPieces) {
        add(n.x);
        add(n.y);
        add(n.color);
    }
    add(lm ? lm->difficulty : 0);
    const std::vector<int> none;
    const std::vector<int>& colours = lm ? lm->availableNormalPieces : none;
    add(colours.size());
    for (int c : colours) add(c);
    add(carpetPieces.size());
    for (const PiecePosition& c : carpetPieces) {
        add(c.x);
        add(c.y);
    }
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) {
        if (i) line += ',';
        line += f[i];
    }
    return line;
}

std::string MyGrid::ExportPath() { return tav::DataDirectory() + "/Data.csv"; }

bool MyGrid::Export() { return ExportTo(ExportPath()); }

bool MyGrid::ExportTo(const std::string& path) {
    const std::string line = BuildExportLine();
    const std::string level = std::to_string(LM ? LM->levelNumber : 0);
    // Only a regular file in a folder that exists is written (never a device or a
    // FIFO, which appending used to write into or wait on).
    const auto folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        tav::LogError("Export: cannot write {}: its folder does not exist", path);
        return false;
    }
    if (auto target = tav::OutputTarget(path); !target) {
        tav::LogError("Export: cannot write {}", target.Describe());
        return false;
    }
    ExportFile file;
    if (ReadLines(path, file)) {
        int matched = -1;
        for (size_t i = 0; i < file.lines.size(); ++i)
            if (SplitFields(file.lines[i])[0] == level) matched = static_cast<int>(i);
        if (matched >= 0) return lineChanger(line, matched, path);
    }
    file.lines.push_back(line);
    if (!WriteLines(path, file)) {
        tav::LogError("Export: cannot write {}", path);
        return false;
    }
    return true;
}

bool MyGrid::lineChanger(const std::string& newText, int line_to_edit) {
    return lineChanger(newText, line_to_edit, ExportPath());
}

bool MyGrid::lineChanger(const std::string& newText, int line_to_edit, const std::string& path) {
    ExportFile file;
    if (!ReadLines(path, file)) {
        tav::LogError("Export: cannot read {}", path);
        return false;
    }
    std::vector<std::string>& lines = file.lines;
    if (line_to_edit < 0 || line_to_edit >= static_cast<int>(lines.size())) {
        tav::LogError("Export: {} has no line {}", path, line_to_edit);
        return false;
    }
    lines[static_cast<size_t>(line_to_edit)] = newText;
    if (!WriteLines(path, file)) {
        tav::LogError("Export: cannot write {}", path);
        return false;
    }
    return true;
}
