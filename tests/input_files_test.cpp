// Reading and writing files that come from outside: what a reader refuses
// without waiting or running out of memory, what a writer refuses to replace,
// and how a problem reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/problems.h"

using namespace tav;

namespace {

// A scratch directory that lives as long as one test. The constructor makes it and the destructor
// removes it with whatever the test put there, FIFOs and links included; a link is removed itself,
// not what it leads to. Keep it as a local and don't copy it, since each copy would remove the
// same path.
struct Folder {
    std::string path;
    Folder() {
        // mkdtemp overwrites the six X's in place, so the template has to be a writable array. The
        // pointer it returns leads into that array, and the assignment to path copies the text
        // before the array goes.
        char tmpl[] = "/tmp/tavorin-files-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it, so the text is in the file before the path is returned.
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

// The mask drops the file-type bits, leaving permissions that compare directly with values such as
// 0640. stat follows links, so a link's path would give the mode of its target.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(Problems, ReadAsOneLineNamingFileLineAndField) {
    struct Case {
        Problem p;
        const char* reads;
    };
    // Each Problem is file, line, field, text; an empty name or a line of 0 leaves its part out.
    // The byte-order mark's literal is split before the 1 because a hex escape would otherwise
    // take that digit as its own.
    const Case cases[] = {
        {{"levels.csv", 3, "field 7", "not a whole number"}, "levels.csv, line 3, field 7: not a whole number"},
        {{"levels.csv", 0, "", "cannot be read"}, "levels.csv: cannot be read"},
        {{"", 0, "--levels", "is not a range"}, "--levels: is not a range"},
        {{"", 0, "", "bare"}, "bare"},
        // Control characters and a byte-order mark are shown, not printed.
        {{"log.csv", 1, "field 1", "not a level number: \"\xEF\xBB\xBF" "1\""},
         "log.csv, line 1, field 1: not a level number: \"\\uFEFF1\""},
        {{"a\tb.csv", 2, "", "x\r\ny\x1b[2J"}, "a\\tb.csv, line 2: x\\r\\ny\\x1B[2J"},
        // Persian stays as it is.
        {{"", 0, "", "\u0633\u0644\u0627\u0645"}, "\u0633\u0644\u0627\u0645"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.p.Describe(), c.reads);

    // In() names the file where none was given: the first entry becomes table.csv while the second
    // keeps other.csv. Describe puts a newline between entries and none after the last.
    Problems list;
    list.Add("", 4, "field 2", "bad");
    list.Add("other.csv", 5, "", "worse");
    list.In("table.csv");
    EXPECT_EQ(list.Describe(), "table.csv, line 4, field 2: bad\nother.csv, line 5: worse");

    Result<int> failed = Problem{"f", 0, "", "no"};
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.value_or(7), 7);
    Result<int> good = 3;
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 3);
    EXPECT_TRUE(good.problems().empty());
}

TEST(InputFiles, ReadingRefusesWhatIsNotARegularFileWithoutWaiting) {
    Folder f;
    // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(f.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(f.File("dir"));
    struct Case {
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {f.File("fifo"), "is a FIFO"},          // used to wait for a writer for ever
        {"/dev/zero", "is a character device"},  // used to read for ever
        {"/dev/full", "is a character device"},
        {f.File("dir"), "is a directory"},
        {f.File("missing"), "cannot be read: No such file"},
    };
    for (const Case& c : cases) {
        auto text = ReadInputFile(c.path);
        ASSERT_FALSE(text) << c.path;
        EXPECT_NE(text.Describe().find(c.path), std::string::npos) << text.Describe();
        EXPECT_NE(text.Describe().find(c.says), std::string::npos) << text.Describe();
    }
    // The fallback "x" tells the two outcomes apart: getting "" means a missing file is a success
    // with empty text. A FIFO in the same place is still a failure.
    EXPECT_EQ(ReadInputFileIfAny(f.File("missing")).value_or("x"), "");
    EXPECT_FALSE(ReadInputFileIfAny(f.File("fifo")));
}

TEST(InputFiles, ReadingIsBoundedAndSaysTheBound) {
    Folder f;
    const std::string path = f.Write("big.csv", std::string(3000, 'x'));
    // The bound is inclusive: 3000 bytes pass with a limit of 3000 and fail with 2048.
    EXPECT_EQ(ReadInputFile(path, 3000).value_or(""), std::string(3000, 'x'));
    auto big = ReadInputFile(path, 2048);
    ASSERT_FALSE(big);
    EXPECT_NE(big.Describe().find("larger than 2048 bytes"), std::string::npos) << big.Describe();
    EXPECT_NE(ReadInputFile(path, size_t{1} << 20).value_or(""), "");
    // Growing the file fills it with zero bytes to one past the limit, 1048577 against 1048576.
    // The message gives this bound as 1 MB, where 2048 was given in bytes.
    std::filesystem::resize_file(path, (size_t{1} << 20) + 1);
    EXPECT_NE(ReadInputFile(path, size_t{1} << 20).Describe().find("larger than 1 MB"), std::string::npos);
}

TEST(OutputFiles, OnlyRegularFilesAreReplacedAndTheirModeKept) {
    Folder f;
    ASSERT_EQ(mkfifo(f.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(f.File("dir"));
    for (const std::string& path : {std::string("/dev/null"), f.File("fifo"), f.File("dir")}) {
        const Problems p = WriteOutputFile(path, "text\n");
        EXPECT_FALSE(p.empty()) << path;
        EXPECT_NE(p.Describe().find("not a file that can be written"), std::string::npos) << p.Describe();
    }
    // A writer that renamed a new file over its target would turn these into regular files, so the
    // refusal is checked on the nodes as well as in the message.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_fifo(f.File("fifo")));

    // A replaced file keeps its mode; nothing is left beside it.
    const std::string kept = f.Write("kept.csv", "old\n");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement that
    // forgot to copy the mode would show.
    chmod(kept.c_str(), 0640);
    ASSERT_TRUE(WriteOutputFile(kept, "new\n").empty());
    EXPECT_EQ(f.Read("kept.csv"), "new\n");
    EXPECT_EQ(ModeOf(kept), 0640u);
    for (auto& e : std::filesystem::directory_iterator(f.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

    // A link is written through: the file it leads to changes, the link stays.
    const std::string target = f.Write("target.csv", "old\n");
    chmod(target.c_str(), 0604);
    // The link's text is relative and is resolved from the link's own folder, not from the working
    // directory of the test.
    std::filesystem::create_symlink("target.csv", f.File("link.csv"));
    ASSERT_TRUE(WriteOutputFile(f.File("link.csv"), "through\n").empty());
    EXPECT_TRUE(std::filesystem::is_symlink(f.File("link.csv")));
    EXPECT_EQ(f.Read("target.csv"), "through\n");
    EXPECT_EQ(ModeOf(target), 0604u);
    // A link to a device is refused like the device.
    std::filesystem::create_symlink("/dev/null", f.File("null.csv"));
    EXPECT_FALSE(WriteOutputFile(f.File("null.csv"), "x").empty());
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    // Missing folders are made.
    ASSERT_TRUE(WriteOutputFile(f.File("a/b/new.csv"), "n\n").empty());
    EXPECT_EQ(f.Read("a/b/new.csv"), "n\n");
}

TEST(OutputFiles, ANonWritableFileOrFolderIsFoundBeforeWriting) {
    // Root passes permission checks, so the 0444 below would refuse nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root may write anything";
    Folder f;
    const std::string locked = f.Write("locked.csv", "old\n");
    chmod(locked.c_str(), 0444);
    // The folder itself is writable, so renaming a new file over this one would succeed; the
    // refusal has to come from looking at the file's own mode. OutputTarget reports it without any
    // text to write.
    EXPECT_FALSE(OutputTarget(locked));
    EXPECT_FALSE(WriteOutputFile(locked, "new\n").empty());
    EXPECT_EQ(f.Read("locked.csv"), "old\n");
}
