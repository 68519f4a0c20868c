#pragma once
// What went wrong with outside input (a level table, a result log, a content file,
// the store, the command line), and where: one convention for every reader.
//
//   Result<AutoplayHistory> log = LoadAutoplayHistory(path);
//   if (!log) { std::fprintf(stderr, "balance: %s\n", log.problems().Describe().c_str()); return 1; }
//   for (auto& level : log->levels()) ...
//
// A problem reads "FILE, line N, FIELD: WHAT" with the parts it has; control
// characters and a byte-order mark are shown escaped, so the message stays one
// readable line whatever the input held.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tav {

struct Problem {
    std::string file;   // the file (or "command line", or a content name); may be empty
    int line = 0;       // 1-based; 0 when the problem is not about one line
    std::string field;  // "field 3", "--levels", "clips.idle.length"; may be empty
    std::string what;   // what is wrong, in a developer's words
    std::string Describe() const;
};

class Problems {
public:
    Problems() = default;
    Problems(Problem p) { Add(std::move(p)); }  // NOLINT: a single problem reads as a list of one

    void Add(Problem p) { list_.push_back(std::move(p)); }
    void Add(std::string file, int line, std::string field, std::string what) {
        list_.push_back({std::move(file), line, std::move(field), std::move(what)});
    }
    void Append(const Problems& other) { list_.insert(list_.end(), other.list_.begin(), other.list_.end()); }
    // Names `file` on every problem that names none (a parser does not know its file).
    Problems& In(const std::string& file);

    bool empty() const { return list_.empty(); }
    size_t size() const { return list_.size(); }
    const Problem& front() const { return list_.front(); }
    const Problem& operator[](size_t i) const { return list_[i]; }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

    // Every problem described, one per line (no final line feed).
    std::string Describe() const;
    // Each described problem, with `prefix` in front ("balance: "), logged as an error.
    void Log(std::string_view prefix = {}) const;

private:
    std::vector<Problem> list_;
};

// A value read from outside input, or the problems that kept it from being read.
// An operation with nothing to give back (writing a file) returns Problems: empty
// is success.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}                   // NOLINT: success reads as the value
    Result(Problems problems) : problems_(std::move(problems)) {}   // NOLINT: failure reads as the problems
    Result(Problem problem) : problems_(std::move(problem)) {}      // NOLINT
    // A value read in spite of problems (lines skipped): they come with it as warnings.
    Result(T value, Problems warnings) : value_(std::move(value)), problems_(std::move(warnings)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    // Empty when the value was read (a reader may add warnings to a good value).
    const Problems& problems() const { return problems_; }
    Problems& problems() { return problems_; }
    std::string Describe() const { return problems_.Describe(); }

private:
    std::optional<T> value_;
    Problems problems_;
};

// The text with control characters shown as \n, \r, \t or \xNN, and a byte-order
// mark as \uFEFF; everything else (Persian included) as it stands.
std::string EscapeControl(std::string_view text);

// Strips a UTF-8 byte-order mark from the start; true when there was one.
bool SkipByteOrderMark(std::string_view& text);
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace tav
