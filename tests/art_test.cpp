// The vector art in assets/art: every file must be an SVG that the renderer can load on
// its own (well-formed, with a viewBox, no text, scripts or outside references, every
// gradient it uses defined), every piece kind and goal type must have its picture, every
// image the piece kinds name must exist, and the art README must list exactly the files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Tests the art folder with plain file reads and a small hand-written SVG parser. SvgFiles finds
// the files and ReadFile loads them. CheckSvg runs one SvgChecker over a text and returns its
// first complaint, or an empty string for a good file. The checker is itself tested on inline
// samples before it is applied to the real art. The remaining tests compare file names with fixed
// name lists, the numbering of layer files, the piece data and the README, using paths relative to
// kArtDir with forward slashes.
const fs::path kArtDir = fs::path(TAVORIN_SOURCE_DIR) / "assets" / "art";

// A file that cannot be opened gives an empty string, not an exception. Callers notice it later:
// the checker answers "empty file", the JSON parse fails, and the README test asserts that its
// text is not empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A missing art folder gives an empty list, because the directory iterator would throw on it. A
// test that only loops over the result passes when nothing is found, so at least one test has to
// check the count.
std::vector<fs::path> SvgFiles() {
    std::vector<fs::path> files;
    if (!fs::is_directory(kArtDir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(kArtDir))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the order of failure messages the same
    // from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// generic_string writes forward slashes on each platform, which the prefix tests and the README
// comparison depend on.
std::string Relative(const fs::path& path) { return fs::relative(path, kArtDir).generic_string(); }

// Enumeration name to file name: "GiftBox_Empty2" -> "gift_box_empty2".
std::string SnakeCase(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The first letter is treated as if an underscore came before it, so no name starts with
        // an added one. The same rule keeps "Clear_Row" from getting a second underscore: 'R'
        // follows '_', and the result is "clear_row".
        const unsigned char before = i > 0 ? static_cast<unsigned char>(name[i - 1]) : '_';
        // Only a capital after a small letter or a digit starts a new word, so "CakeYazdi" becomes
        // "cake_yazdi". Digits never start one: "Chicken2" becomes "chicken2".
        if (std::isupper(c) && (std::islower(before) || std::isdigit(before))) out += '_';
        out += static_cast<char>(std::tolower(c));
    }
    return out;
}

// ---------------------------------------------------------------- a small SVG checker

struct Element {
    std::string name;
    // Values are kept as written in the file, with entities not decoded.
    std::map<std::string, std::string> attributes;
};

// A single forward pass over the text with pos_ as the cursor. Step handles one piece of markup at
// a time, and the first problem recorded ends the pass. Check changes the members and does not
// reset them, so an object serves for one call.
class SvgChecker {
public:
    // Only a view is kept, so the text must outlive the checker.
    explicit SvgChecker(std::string_view text) : text_(text) {}

    // Empty when the text is a self-contained SVG, else what is wrong with it.
    std::string Check() {
        size_t start = text_.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return "empty file";
        // Only a quick look at the prefix; substr shortens itself at the end of the text, so a
        // very short file is no special case. Whether the root really is an svg element is decided
        // later in CheckRoot.
        if (text_.substr(start, 4) != "<svg" && text_.substr(start, 5) != "<?xml")
            return "does not start with <svg or <?xml";
        pos_ = start;
        while (problem_.empty() && pos_ < text_.size()) Step();
        if (!problem_.empty()) return problem_;
        // Reached by a file that holds, for example, just an XML declaration: it parses without a
        // problem but never opens an element.
        if (!sawRoot_) return "no root element";
        if (!open_.empty()) return "element <" + open_.back() + "> is never closed";
        // References are compared with the ids only after the whole text is read, because a shape
        // may use a gradient that is defined further down.
        for (const auto& id : referenced_)
            if (!defined_.count(id)) return "reference to undefined id #" + id;
        return "";
    }

private:
    // The first message wins, since later ones may be mere consequences of it. The void result
    // lets other void methods write "return Fail(...)" to record a problem and leave in one
    // statement.
    void Fail(const std::string& what) {
        if (problem_.empty()) problem_ = what;
    }

    // Consumes the text up to the next '<' and then the markup that starts there. Each path either
    // moves pos_ forward or records a problem; the loop in Check would not end otherwise.
    void Step() {
        const size_t lt = text_.find('<', pos_);
        // With no '<' left, the length npos takes in the rest of the text, so trailing words are
        // checked too.
        CheckText(text_.substr(pos_, lt == std::string_view::npos ? std::string_view::npos : lt - pos_));
        if (lt == std::string_view::npos) {
            pos_ = text_.size();
            return;
        }
        pos_ = lt;
        // The order matters: comments and CDATA sections also begin with "<!", so they must be
        // recognised before the general refusal of declarations. Skipping a comment as a whole is
        // what lets it contain a '<'.
        if (StartsWith("<!--")) return SkipPast("-->", "unterminated comment");
        if (StartsWith("<?")) return SkipPast("?>", "unterminated processing instruction");
        if (StartsWith("<![CDATA[")) return SkipPast("]]>", "unterminated CDATA section");
        if (StartsWith("<!")) return Fail("declarations (DOCTYPE, entities) are not allowed");
        if (StartsWith("</")) return CloseTag();
        OpenTag();
    }

    // pos_ must not be beyond the end, where substr throws. Close to the end the shortened piece
    // simply does not match.
    bool StartsWith(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

    // Moves to just after the end mark. When the mark is missing pos_ stays put, and it is the
    // recorded problem that stops the loop.
    void SkipPast(std::string_view end, const char* problem) {
        const size_t at = text_.find(end, pos_);
        if (at == std::string_view::npos) return Fail(problem);
        pos_ = at + end.size();
    }

    // White space is accepted anywhere. Other text is accepted only directly inside a style
    // element, and even there it goes through CheckValue, so a url(...) in a style sheet follows
    // the same rules as one in an attribute.
    void CheckText(std::string_view text) {
        const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
        if (!blank && (open_.empty() || rootClosed_)) Fail("text outside the root element");
        if (!blank && !open_.empty() && open_.back() != "style")
            Fail("text content in <" + open_.back() + "> (words are drawn by the game)");
        if (!blank) CheckValue(text, "text");
    }

    // Reads from pos_ as far as name characters go. An empty result means that pos_ has not moved,
    // and OpenTag relies on this to report a malformed tag or attribute. The colon counts as a
    // name character, so "xlink:href" is read as one name.
    std::string Name() {
        const size_t begin = pos_;
        while (pos_ < text_.size()) {
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (!(std::isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.')) break;
            ++pos_;
        }
        return std::string(text_.substr(begin, pos_ - begin));
    }

    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }

    void CloseTag() {
        pos_ += 2;
        const std::string name = Name();
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != '>') return Fail("malformed closing tag </" + name + ">");
        ++pos_;
        // A closing tag must name the innermost open element. In "<g><defs></g>" the top of the
        // stack is "defs", so "</g>" is refused although a g is open.
        if (open_.empty() || open_.back() != name) {
            return Fail("closing tag </" + name + "> does not match " +
                        (open_.empty() ? std::string("any open element") : "<" + open_.back() + ">"));
        }
        open_.pop_back();
        // An empty stack after a pop means the root has just ended; from here on further elements
        // and non-blank text are refused.
        if (open_.empty()) rootClosed_ = true;
    }

    // Reads the whole tag into an Element first and checks it afterwards, so the checks see all
    // attributes together. The element goes on the open_ stack only if a closing tag is still to
    // come.
    void OpenTag() {
        ++pos_;
        Element element;
        element.name = Name();
        if (element.name.empty()) return Fail("malformed tag");
        if (rootClosed_) return Fail("element <" + element.name + "> after the root element");
        bool selfClosing = false;
        for (;;) {
            SkipSpace();
            if (pos_ >= text_.size()) return Fail("unterminated tag <" + element.name + ">");
            // Has to be tested before an attribute name is read: '/' is not a name character and
            // would be reported as a malformed attribute.
            if (StartsWith("/>")) {
                pos_ += 2;
                selfClosing = true;
                break;
            }
            if (text_[pos_] == '>') {
                ++pos_;
                break;
            }
            const std::string attribute = Name();
            if (attribute.empty()) return Fail("malformed attribute in <" + element.name + ">");
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '=') return Fail("attribute " + attribute + " has no value");
            ++pos_;
            SkipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\''))
                return Fail("attribute " + attribute + " is not quoted");
            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside, and a '>' in a value does not end the tag.
            const char quote = text_[pos_++];
            const size_t end = text_.find(quote, pos_);
            if (end == std::string_view::npos) return Fail("unterminated value of " + attribute);
            const std::string_view value = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            // XML does not allow a bare '<' here. The test also catches a forgotten closing quote:
            // in <g id="a><rect x="1"/> the value would run on into the next tag.
            if (value.find('<') != std::string_view::npos) return Fail("'<' in the value of " + attribute);
            // Must come before the assignment, which would silently replace the earlier value.
            if (element.attributes.count(attribute)) return Fail("attribute " + attribute + " given twice");
            element.attributes[attribute] = std::string(value);
        }
        // Failures within this tag have already returned. What can be set here is a problem with
        // the text before the tag, found earlier in the same Step.
        if (!problem_.empty()) return;
        CheckElement(element);
        // sawRoot_ is still false only for the first element, so the root gets the ordinary
        // element checks and then its own.
        if (!sawRoot_) CheckRoot(element);
        sawRoot_ = true;
        if (selfClosing) {
            // A self-closing tag never enters the stack. If the stack is empty, this element was
            // the root itself, as in a file that is one single <svg .../>.
            if (open_.empty()) rootClosed_ = true;
        } else {
            open_.push_back(element.name);
        }
    }

    void CheckRoot(const Element& root) {
        if (root.name != "svg") return Fail("root element is <" + root.name + ">, not <svg>");
        const auto ns = root.attributes.find("xmlns");
        if (ns == root.attributes.end() || ns->second != "http://www.w3.org/2000/svg")
            return Fail("root has no SVG namespace");
        const auto box = root.attributes.find("viewBox");
        if (box == root.attributes.end()) return Fail("root has no viewBox");
        // The stream reads numbers separated by white space, so a comma after the first number
        // makes the read fail. "0 0 0 10" reads well but is refused for its zero width.
        std::istringstream numbers(box->second);
        double x = 0, y = 0, w = 0, h = 0;
        if (!(numbers >> x >> y >> w >> h) || w <= 0 || h <= 0) return Fail("viewBox is not four numbers with a size");
    }

    // Checks the rules that hold for any element, and collects ids in defined_ and targets in
    // referenced_ for the comparison at the end of Check.
    void CheckElement(const Element& element) {
        static const std::set<std::string> kForbidden = {"script", "text", "tspan", "textPath", "image",
                                                         "foreignObject", "iframe", "audio", "video"};
        if (kForbidden.count(element.name)) return Fail("element <" + element.name + "> is not allowed");
        // The map is sorted by attribute name, so with two bad attributes the one reported is the
        // first by name, not by position in the file.
        for (const auto& [name, value] : element.attributes) {
            if (name.size() > 2 && name.compare(0, 2, "on") == 0) return Fail("event attribute " + name);
            // insert reports false when the id is already there. The set spans the whole file, so
            // two elements far apart also clash.
            if (name == "id" && !defined_.insert(value).second) return Fail("id " + value + " defined twice");
            if (name == "href" || name == "xlink:href") {
                // The empty test guards value[0]. A link such as "other.svg#a" is refused because
                // its '#' is not the first character; "#a" is stored as "a", the form in which ids
                // are kept.
                if (value.empty() || value[0] != '#') return Fail("reference outside the file: " + value);
                referenced_.insert(value.substr(1));
            }
            CheckValue(value, name);
        }
    }

    // Entities must be XML's own, and url(...) may only point inside the file.
    void CheckValue(std::string_view value, const std::string& where) {
        for (size_t amp = value.find('&'); amp != std::string_view::npos; amp = value.find('&', amp + 1)) {
            const size_t semi = value.find(';', amp);
            // Without a semicolon the entity is taken as empty, which matches no known name, so a
            // bare '&' is refused. For "&nbsp;" amp is 0 and semi is 5, which gives the four
            // letters "nbsp": an HTML name that XML does not define.
            const std::string_view entity = value.substr(amp + 1, semi == std::string_view::npos ? 0 : semi - amp - 1);
            const bool known = entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" ||
                               entity == "apos" || (entity.size() > 1 && entity[0] == '#');
            if (!known) return Fail("unknown entity in " + where);
        }
        for (size_t url = value.find("url("); url != std::string_view::npos; url = value.find("url(", url + 4)) {
            const size_t close = value.find(')', url);
            if (close == std::string_view::npos) return Fail("unterminated url( in " + where);
            // The 4 is the length of "url(". In "url(#g)" the bracket closes at 6, so the target
            // is the two characters "#g" and "g" is recorded. The '#' must follow the opening
            // bracket directly; a quote or a space there is refused.
            std::string_view target = value.substr(url + 4, close - url - 4);
            if (target.empty() || target[0] != '#') return Fail("reference outside the file in " + where);
            referenced_.insert(std::string(target.substr(1)));
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    // Names of the elements still open, outermost first; the last one is the direct parent of
    // whatever comes next.
    std::vector<std::string> open_;
    bool sawRoot_ = false, rootClosed_ = false;
    // Both hold ids without the '#', so they can be compared directly.
    std::set<std::string> defined_, referenced_;
    std::string problem_;
};

// A fresh checker for each text, so no ids or open elements carry over from one file to the next.
std::string CheckSvg(std::string_view text) { return SvgChecker(text).Check(); }

// ---------------------------------------------------------------- the checker itself

struct BrokenCase {
    const char* what;
    std::string svg;
    const char* complaint;  // part of the expected message; "" = the file is fine
};

// A valid root tag deliberately left open: a case appends its content and, where needed, the
// closing tag. The raw strings carry the delimiter "svg" because samples such as fill="url(#g)"
// contain a bracket followed by a quote, which would end a plain raw string.
const char* const kOk = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)svg";

TEST(ArtChecker, TellsGoodFilesFromBrokenOnes) {
    const std::string head = kOk;
    // Each faulty sample has to trip the intended rule before any other, since only the first
    // problem is reported. The doctype sample, for instance, stops at the declaration and never
    // reaches its root, which has no namespace.
    const std::vector<BrokenCase> cases = {
        {"minimal", R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"/>)svg", ""},
        {"xml declaration, comment, gradient",
         R"svg(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><!-- a < b -->)svg"
         R"svg(<defs><linearGradient id="g"><stop offset="0"/></linearGradient></defs><rect fill="url(#g)"/></svg>)svg",
         ""},
        {"leading garbage", "hello <svg/>", "does not start"},
        {"no viewBox", R"svg(<svg xmlns="http://www.w3.org/2000/svg"></svg>)svg", "viewBox"},
        {"empty viewBox size", R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 10"></svg>)svg", "viewBox"},
        {"no namespace", R"svg(<svg viewBox="0 0 1 1"></svg>)svg", "namespace"},
        {"root is not svg", R"svg(<?xml version="1.0"?><g xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"></g>)svg", "root"},
        {"never closed", head + "<g><rect/></g>", "never closed"},
        {"crossed tags", head + "<g><defs></g></defs></svg>", "does not match"},
        {"content after root", head + "</svg><rect/>", "after the root"},
        {"unquoted attribute", head + "<rect x=1/></svg>", "not quoted"},
        {"unterminated comment", head + "<!-- oops </svg>", "comment"},
        {"doctype", R"svg(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY e SYSTEM "file:///etc/passwd">]><svg/>)svg", "declarations"},
        {"script", head + "<script>alert(1)</script></svg>", "<script>"},
        {"text", head + "<text>Hi</text></svg>", "<text>"},
        {"words in a group", head + "<g>Hi</g></svg>", "text content"},
        {"event handler", head + R"svg(<rect onclick="x()"/></svg>)svg", "event attribute"},
        {"outside picture", head + R"svg(<use href="other.svg#a"/></svg>)svg", "outside the file"},
        {"outside gradient", head + R"svg(<rect fill="url(other.svg#g)"/></svg>)svg", "outside the file"},
        {"missing gradient", head + R"svg(<rect fill="url(#nothing)"/></svg>)svg", "undefined id #nothing"},
        {"duplicate id", head + R"svg(<g id="a"/><g id="a"/></svg>)svg", "defined twice"},
        {"unknown entity", head + R"svg(<g class="&nbsp;"/></svg>)svg", "entity"},
    };
    for (const auto& c : cases) {
        const std::string problem = CheckSvg(c.svg);
        // Good files need an exact comparison: searching for an empty string succeeds in any
        // message, so the other branch would accept them whatever the checker said.
        if (std::string_view(c.complaint).empty()) {
            EXPECT_EQ(problem, "") << c.what;
        } else {
            EXPECT_NE(problem.find(c.complaint), std::string::npos) << c.what << ": got \"" << problem << "\"";
        }
    }
}

// ---------------------------------------------------------------- the art

TEST(ArtFiles, EveryFileIsASelfContainedSvg) {
    const auto files = SvgFiles();
    // Without this lower bound a wrong or empty folder would pass, as the loop below would have
    // nothing to check.
    ASSERT_GT(files.size(), 100u) << "no art found in " << kArtDir;
    for (const auto& file : files) EXPECT_EQ(CheckSvg(ReadFile(file)), "") << Relative(file);
}

// A plain text search for the first double-quoted viewBox; the 9 is the length of viewBox=" with
// its quote. Anything else gives an empty string, which then fails the caller's comparison. The
// text is compared as written, so "0 0 100.0 100" would not equal "0 0 100 100".
std::string ViewBox(const fs::path& file) {
    const std::string text = ReadFile(file);
    const size_t at = text.find("viewBox=\"");
    if (at == std::string::npos) return "";
    const size_t end = text.find('"', at + 9);
    return text.substr(at + 9, end - at - 9);
}

TEST(ArtFiles, BoardPicturesAreOneCellAndBackgroundsPortrait) {
    for (const auto& file : SvgFiles()) {
        const std::string rel = Relative(file);
        // The top folder only, so pictures in obstacles/layers count as obstacles as well. A file
        // directly in the art folder has no slash and keeps its whole name, which matches none of
        // the folders.
        const std::string dir = rel.substr(0, rel.find('/'));
        if (dir == "pieces" || dir == "specials" || dir == "obstacles" || dir == "goals" || dir == "board") {
            EXPECT_EQ(ViewBox(file), "0 0 100 100") << rel;
        }
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (rel.rfind("ui/background_", 0) == 0) {
            EXPECT_EQ(ViewBox(file), "0 0 1080 1920") << rel;
        }
    }
}

TEST(ArtLayout, EveryPieceKindGoalTypeAndWindowHasItsPicture) {
    std::vector<std::string> required;
    // These lists are spelled like the enumerations and pass through SnakeCase, so "PaperPlane"
    // asks for specials/paper_plane.svg.
    for (const char* colour : {"Yellow", "Red", "Pink", "Blue", "Green"}) required.push_back("pieces/" + SnakeCase(colour));
    for (const char* special : {"Clear_Row", "Clear_Column", "Bomb", "PaperPlane", "Lighting"})
        required.push_back("specials/" + SnakeCase(special));
    // PieceType 7 to 46
    for (const char* kind :
         {"Bubble", "Stone", "CakeYazdi", "MarioHead", "BotHead", "Bamie", "Badam", "Chicken", "Popcorn", "Sohan",
          "Aghigh", "GiftBox", "Pistachio", "Doughnut", "Chicken2", "Chicken3", "Bamie2", "Badam2", "Badam3",
          "Sohan2", "Sohan3", "Sohan4", "GiftBox2", "GiftBox3", "GiftBox4", "GiftBox5", "Aghigh2", "Aghigh3",
          "Aghigh4", "Popcorn2", "Popcorn3", "Pistachio2", "Date", "Biscuit", "SunflowerSeed", "SunflowerSeed2",
          "SunflowerSeed3", "GiftBox_Empty", "GiftBox_Empty2", "GiftBox_Empty3"})
        required.push_back("obstacles/" + SnakeCase(kind));
    // LevelManager.Types 0 to 27
    for (const char* goal :
         {"Yellow", "Red", "Pink", "Blue", "Green", "Rocket", "Bomb", "PaperPlane", "Lighting", "Bubble", "Stone",
          "CakeYazdi", "MarioHead", "BotHead", "Bamie", "Badam", "Chicken", "Popcorn", "Sohan", "Aghigh", "GiftBox",
          "Pistachio", "Doughnut", "Date", "Biscuit", "SunflowerSeed", "GiftBox_Empty", "Carpet"})
        required.push_back("goals/" + SnakeCase(goal));
    // The board and ui names are already file names and are used unchanged.
    for (const char* board :
         {"cell", "cell_alt", "carpet", "border_left", "border_right", "border_top", "border_bottom", "border_top_left",
          "border_top_right", "border_bottom_left", "border_bottom_right", "border_top_left_out",
          "border_top_right_out", "border_bottom_left_out", "border_bottom_right_out"})
        required.push_back(std::string("board/") + board);
    for (const char* ui :
         {"goal_panel", "tick", "move_counter", "coin", "star", "coin_label", "star_label", "win_window",
          "out_of_moves_window", "out_of_coins_panel", "button_green", "button_red", "button_blue",
          "booster_hammer", "booster_broom", "booster_kettle_bell", "booster_fan", "booster_glove",
          "booster_rocket_and_bomb", "booster_rainbow", "booster_multiple_paperplain"})
        required.push_back(std::string("ui/") + ui);
    // One term for each list above, 114 in total. A name added to or dropped from a list needs its
    // term changed too, which guards against losing an entry by accident.
    EXPECT_EQ(required.size(), 5u + 5u + 40u + 28u + 15u + 21u);
    for (const auto& name : required) EXPECT_TRUE(fs::is_regular_file(kArtDir / (name + ".svg"))) << name << ".svg";

    int backgrounds = 0;
    // The comparison adds 1 for a match and 0 otherwise. Backgrounds are counted rather than
    // named, so more can be added freely.
    for (const auto& file : SvgFiles()) backgrounds += Relative(file).rfind("ui/background_", 0) == 0;
    EXPECT_GE(backgrounds, 2);
}

TEST(ArtLayout, LayersOfAFamilyRunFromZeroWithoutGaps) {
    std::map<std::string, std::set<int>> layers;  // family -> layer indices
    for (const auto& file : SvgFiles()) {
        const std::string rel = Relative(file);
        if (rel.rfind("obstacles/layers/", 0) != 0) continue;
        const std::string stem = file.stem().string();
        // Splits at the last underscore because family names may contain some: "gift_box_2" gives
        // the family "gift_box" and the index 2.
        const size_t underscore = stem.rfind('_');
        ASSERT_NE(underscore, std::string::npos) << rel;
        const std::string index = stem.substr(underscore + 1);
        ASSERT_FALSE(index.empty()) << rel;
        // Checked before std::stoi, which throws on a text without a number and would ignore
        // letters after the digits.
        ASSERT_TRUE(std::all_of(index.begin(), index.end(), [](unsigned char c) { return std::isdigit(c); })) << rel;
        layers[stem.substr(0, underscore)].insert(std::stoi(index));
    }
    EXPECT_FALSE(layers.empty());
    for (const auto& [family, indices] : layers) {
        EXPECT_GE(indices.size(), 2u) << family << " has a single layer file";
        EXPECT_EQ(*indices.begin(), 0) << family;
        // The indices are distinct whole numbers, so starting at 0 and ending at the count minus
        // one proves that none is missing. With 0, 1 and 3 the count is 3 but the last index is 3
        // instead of 2.
        EXPECT_EQ(*indices.rbegin(), static_cast<int>(indices.size()) - 1) << family << " has a gap in its layers";
        EXPECT_TRUE(fs::is_regular_file(kArtDir / "obstacles" / (family + ".svg"))) << family << " has no plain kind";
    }
}

// Every image that the piece kinds name must exist, or the piece would be invisible.
void CollectArtNames(const nlohmann::json& value, std::vector<std::string>& names) {
    // A string counts as an image name only if the part before its first slash is one of these
    // folders; other strings in the data are passed over. A new art folder must be added here, or
    // its names go unchecked.
    static const std::set<std::string> kArtFolders = {"pieces", "specials", "obstacles", "board", "effects", "goals", "ui"};
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        const size_t slash = text.find('/');
        if (slash != std::string::npos && kArtFolders.count(text.substr(0, slash))) names.push_back(text);
    } else if (value.is_structured()) {
        // Looping over a JSON object yields its values, so keys are never taken for image names.
        // Numbers, booleans and null match neither branch.
        for (const auto& item : value) CollectArtNames(item, names);
    }
}

TEST(ArtLayout, EveryImageThePieceKindsNameExists) {
    const nlohmann::json kinds =
        nlohmann::json::parse(ReadFile(fs::path(TAVORIN_SOURCE_DIR) / "assets" / "data" / "pieces.json"), nullptr, false);
    // The last parse argument turns exceptions off, so bad or missing data shows up as a discarded
    // value and must be caught before it is used.
    ASSERT_FALSE(kinds.is_discarded());
    std::vector<std::string> names;
    CollectArtNames(kinds, names);
    // Repeated names are kept, so this counts mentions, not different images. It makes sure the
    // loop below has something to check if the layout of the data changes.
    EXPECT_GT(names.size(), 60u);
    for (const auto& name : names) EXPECT_TRUE(fs::is_regular_file(kArtDir / (name + ".svg"))) << name;
}

TEST(ArtReadme, ListsExactlyTheFilesThatExist) {
    const std::string readme = ReadFile(kArtDir / "README.md");
    ASSERT_FALSE(readme.empty());
    std::set<std::string> listed;
    // Takes the backticks in pairs and resumes after each closing one, so the prose between two
    // code spans is not read as a name. A single stray backtick would shift the pairs after it.
    for (size_t open = readme.find('`'); open != std::string::npos;) {
        const size_t close = readme.find('`', open + 1);
        if (close == std::string::npos) break;
        const std::string token = readme.substr(open + 1, close - open - 1);
        // Names with '<' or '*' stand for a group of files, not for one file, so they are not
        // looked up. The files of such a group still have to be listed one by one.
        const bool pattern = token.find_first_of("<*") != std::string::npos;
        // The size test keeps size() - 4 from wrapping around on short tokens and also drops a
        // bare ".svg".
        if (!pattern && token.size() > 4 && token.compare(token.size() - 4, 4, ".svg") == 0) listed.insert(token);
        open = readme.find('`', close + 1);
    }
    // Two one-way checks make the match exact: this one finds entries without a file, the next
    // finds files without an entry.
    for (const auto& name : listed) EXPECT_TRUE(fs::is_regular_file(kArtDir / name)) << "README lists missing " << name;
    for (const auto& file : SvgFiles()) EXPECT_TRUE(listed.count(Relative(file))) << "README does not list " << Relative(file);
}

}  // namespace
