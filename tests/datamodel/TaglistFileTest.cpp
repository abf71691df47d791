// The shipped tag catalogue is read by the program's own small XML reader, which knows no
// comments, declarations or entities and takes every attribute value between double
// quotes. These tests scan the file as plain text so that a slip in it shows up here
// rather than as "INVALID" tags or a refused header at run time.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pallix {
namespace {

// One self-closing element of a section. A repeated attribute name can't be seen here, because the
// map keeps the first value; ReadSection reports the repeat in the section's problems instead.
struct Entry {
    std::string element;
    std::map<std::string, std::string> attributes;
    // Stays 0 when the ID text can't be read, so an id of 0 means tag 0 only if the section has no
    // problems.
    std::uint32_t id = 0;
};

// Outcome of scanning one section. Faults are collected as text rather than asserted, because the
// scan runs in the suite's set-up; HasBothSectionsMadeOnlyOfEntries is the test that reports them.
struct Section {
    bool found = false;
    std::string rest;  // what is left once every entry is taken out
    std::vector<Entry> entries;
    std::vector<std::string> problems;
};

std::string ReadCatalogue() {
    // Binary mode keeps the bytes as stored, so the character test sees the real line ends. A file
    // that can't be opened yields an empty string, which that test refuses first.
    std::ifstream in(PALLIX_TAGLIST_FILE, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The reader takes the first element of the section's name and reads its children up to
// the exact end tag.
Section ReadSection(const std::string& file, const std::string& name) {
    Section section;
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    // The start tag must match exactly, with no attributes or blanks inside the brackets. If it or
    // the end tag is missing, the section comes back with found still false and no entries.
    const auto begin = file.find(open);
    if (begin == std::string::npos) return section;
    const auto end = file.find(close, begin);
    if (end == std::string::npos) return section;
    section.found = true;
    // The body lies strictly between the two tags. "<TAGLIST>" has 9 characters, so the text
    // starts at begin + 9 and is end - begin - 9 long.
    const std::string body = file.substr(begin + open.size(), end - begin - open.size());

    // Group 1 is the element's name and group 2 the whole run of its attributes. An element with a
    // separate end tag, single quotes or blanks around "=" doesn't match and so stays behind in
    // rest.
    static const std::regex element(
        R"re(<([A-Za-z][A-Za-z0-9_]*)((?:\s+[A-Za-z]+="[^"]*")*)\s*/>)re");
    // The pattern itself contains a parenthesis followed by a quote, which would end a raw string
    // without the "re" delimiter.
    static const std::regex attribute(R"re(([A-Za-z]+)="([^"]*)")re");
    // At most eight digits, so the number fits 32 bits and std::stoul can't overflow. The x must
    // be lower case.
    static const std::regex hexId("0x([0-9A-Fa-f]{1,8})");
    for (std::sregex_iterator it(body.begin(), body.end(), element), last; it != last; ++it) {
        Entry entry;
        entry.element = (*it)[1];
        // This has to be a named string that outlives the inner loop, since the regex iterator and
        // its matches point into it.
        const std::string attributes = (*it)[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != last;
             ++a) {
            // emplace leaves the first value in place and returns false for a name already
            // present.
            if (!entry.attributes.emplace((*a)[1], (*a)[2]).second)
                section.problems.push_back(entry.element + " repeats " + (*a)[1].str());
        }
        std::smatch id;
        // operator[] gives an empty text when there is no ID, and that fails the pattern below, so
        // a missing ID is reported like a malformed one. "0x1F" becomes 31. The text needs a name
        // of its own because std::smatch keeps iterators into it.
        const std::string idText = entry.attributes["ID"];
        if (std::regex_match(idText, id, hexId))
            entry.id = static_cast<std::uint32_t>(std::stoul(id[1], nullptr, 16));
        else
            section.problems.push_back("ID \"" + idText + "\" is not 0x and hex digits");
        section.entries.push_back(std::move(entry));
    }
    // Takes out the same matches the loop visited. In a well-formed section only the white space
    // between entries is left.
    section.rest = std::regex_replace(body, element, "");
    return section;
}

// Lengths each type decodes, as the catalogue's decoder takes them; 0 stands for any.
const std::map<std::string, std::set<std::uint32_t>>& TypeLengths() {
    // The keys are compared with the TYPE attribute character for character, blanks and
    // punctuation included. A type that isn't listed here is accepted at no length.
    static const std::map<std::string, std::set<std::uint32_t>> lengths = {
        {"N/A", {0}},
        {"Unsigned", {1, 2, 3, 4}},
        {"Signed", {1, 2, 3, 4}},
        {"Null Term String", {0}},
        {"ASCII", {0}},
        {"Boolean", {1}},
        {"IEEE Float", {4}},
        {"Tulka Time", {2, 4}},
        {"Seq. Command List", {0}},
        {"Tag List", {0}},
        {"Tag List + Length", {0}},
        {"Tag List + Data", {0}},
        {"Binary Stream", {0}},
        {"Tulka Ptr", {0}},
        {"2 IEEE Floats", {0}},
    };
    return lengths;
}

// The 0 in a set works as a wildcard, not as a length: "ASCII" takes 0 or 500, while "Unsigned"
// takes 3 but neither 0 nor 5, and "Tulka Time" takes 2 and 4 but not 3.
bool TypeAccepts(const std::string& type, std::uint32_t length) {
    const auto it = TypeLengths().find(type);
    if (it == TypeLengths().end()) return false;
    return it->second.count(0) != 0 || it->second.count(length) != 0;
}

// "1,2,4" accepts 2 and refuses 3. The fields must be decimal numbers, because std::stoul throws
// on anything else; EveryTagEntryIsComplete checks that form.
bool SizesAccept(const std::string& sizes, std::uint32_t length) {
    if (sizes == "Variable") return true;
    std::stringstream fields(sizes);
    for (std::string field; std::getline(fields, field, ',');)
        if (std::stoul(field) == length) return true;
    return false;
}

// The file is read and scanned once for the whole suite, and the tests share the result. They must
// not change it, or the outcome would depend on the order in which they run.
class TaglistFileTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        file_ = new std::string(ReadCatalogue());
        tags_ = new Section(ReadSection(*file_, "TAGLIST"));
        commands_ = new Section(ReadSection(*file_, "CMDLIST"));
    }
    static void TearDownTestSuite() {
        delete commands_;
        delete tags_;
        delete file_;
    }

    // Returns the first entry with the id, or null. The pointer goes into the shared section, so
    // it holds until the suite is torn down.
    static const Entry* FindTag(std::uint32_t id) {
        for (const Entry& entry : tags_->entries)
            if (entry.id == id) return &entry;
        return nullptr;
    }

    static std::string* file_;
    static Section* tags_;
    static Section* commands_;
};

std::string* TaglistFileTest::file_ = nullptr;
Section* TaglistFileTest::tags_ = nullptr;
Section* TaglistFileTest::commands_ = nullptr;

TEST_F(TaglistFileTest, HoldsOnlyWhatTheReaderUnderstands) {
    ASSERT_FALSE(file_->empty()) << PALLIX_TAGLIST_FILE;
    for (const char c : *file_) {
        // Where char is signed, a byte such as 0xE9 would be negative; as unsigned char it is 233
        // and falls outside the printable range as intended.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte < 0x7F))
            << "byte 0x" << std::hex << int(byte);
    }
    EXPECT_EQ(file_->find("<!"), std::string::npos) << "comment or declaration";
    EXPECT_EQ(file_->find("<?"), std::string::npos) << "processing instruction";
    EXPECT_EQ(file_->find('&'), std::string::npos) << "entity or character reference";
}

TEST_F(TaglistFileTest, HasBothSectionsMadeOnlyOfEntries) {
    ASSERT_TRUE(tags_->found);
    ASSERT_TRUE(commands_->found);
    for (const Section* section : {tags_, commands_}) {
        // The streamed message is evaluated only when the check fails, so front() isn't called on
        // an empty list.
        EXPECT_TRUE(section->problems.empty()) << section->problems.front();
        // Anything but blank space left over is an entry the scan could not read.
        EXPECT_EQ(section->rest.find_first_not_of(" \t\r\n"), std::string::npos) << section->rest;
        for (const Entry& entry : section->entries)
            EXPECT_GE(entry.element.size(), 2u) << "a one-letter child is dropped by the reader";
    }
    // Lower bounds rather than exact counts, so entries can be added freely. They also keep the
    // loops in the other tests from passing merely because there was nothing to loop over.
    EXPECT_GE(tags_->entries.size(), 40u);
    EXPECT_GE(commands_->entries.size(), 17u);
}

TEST_F(TaglistFileTest, EveryTagEntryIsComplete) {
    // Decimal numbers separated by single commas, without blanks or a trailing comma, or else the
    // one word "Variable".
    static const std::regex sizes("Variable|[0-9]+(,[0-9]+)*");
    static const std::regex name("[A-Za-z][A-Za-z0-9_]*");
    std::set<std::uint32_t> ids;
    std::set<std::string> names;
    for (const Entry& entry : tags_->entries) {
        const auto& a = entry.attributes;
        SCOPED_TRACE(a.count("ID") ? a.at("ID") : std::string("no ID"));
        // Five attributes in all, together with the five names checked next, rules out any extra
        // one. These are assertions because the at() calls further down would throw on a missing
        // name.
        ASSERT_EQ(a.size(), 5u);
        for (const char* key : {"ID", "TITLE", "NAME", "TYPE", "SIZES"})
            ASSERT_EQ(a.count(key), 1u) << key;
        EXPECT_TRUE(ids.insert(entry.id).second) << "ID listed twice";
        EXPECT_TRUE(std::regex_match(a.at("NAME"), name)) << a.at("NAME");
        EXPECT_TRUE(names.insert(a.at("NAME")).second) << a.at("NAME") << " named twice";
        EXPECT_FALSE(a.at("TITLE").empty());
        EXPECT_TRUE(TypeLengths().count(a.at("TYPE"))) << a.at("TYPE") << " never decodes";
        // Has to stop the test on failure, since the fields are passed to std::stoul below.
        ASSERT_TRUE(std::regex_match(a.at("SIZES"), sizes)) << a.at("SIZES");
        // Each listed size must be one the type decodes: "Boolean" with "1" passes, while "1,2"
        // fails at 2. "Variable" names no length, so there is nothing to compare.
        if (a.at("SIZES") != "Variable") {
            std::stringstream fields(a.at("SIZES"));
            for (std::string field; std::getline(fields, field, ',');)
                EXPECT_TRUE(TypeAccepts(a.at("TYPE"), std::stoul(field)))
                    << a.at("TYPE") << " refuses length " << field;
        }
    }
}

TEST_F(TaglistFileTest, EveryCommandEntryIsComplete) {
    // Separate from the ids of the tags, so a command and a tag may share a number. Unlike tags,
    // commands may carry further attributes.
    std::set<std::uint32_t> ids;
    for (const Entry& entry : commands_->entries) {
        const auto& a = entry.attributes;
        ASSERT_EQ(a.count("ID"), 1u);
        SCOPED_TRACE(a.at("ID"));
        ASSERT_EQ(a.count("TITLE"), 1u);
        EXPECT_FALSE(a.at("TITLE").empty());
        EXPECT_TRUE(ids.insert(entry.id).second) << "ID listed twice";
    }
}

// The tags the programs read or write, their types, and the lengths the loggers and the
// applets' headers give them, which must all decode.
TEST_F(TaglistFileTest, TheTagsReliedOnDecodeAtEveryLengthInUse) {
    struct Case {
        std::uint32_t id;
        const char* type;
        std::vector<std::uint32_t> lengths;
    };
    // Here a length of 0 is a real, empty value, unlike the 0 in TypeLengths. It passes only if
    // the type takes any length and SIZES is "Variable" or lists 0.
    const std::vector<Case> cases = {
        {0, "N/A", {0}},
        {1, "Unsigned", {1, 2, 3, 4}},
        {6, "Unsigned", {1, 2}},
        {10, "Unsigned", {1, 2, 3, 4}},
        {11, "Tulka Ptr", {3, 4}},
        {12, "Tulka Ptr", {3, 4}},
        {13, "Tulka Time", {4}},
        {14, "Tulka Time", {4}},
        {15, "Binary Stream", {4}},
        {16, "Tulka Time", {4}},
        {17, "Tulka Ptr", {3, 4}},
        {18, "Boolean", {1}},
        {19, "Unsigned", {2}},
        {20, "Null Term String", {0, 1, 41}},
        {21, "Unsigned", {2}},
        {22, "IEEE Float", {4}},
        {24, "Null Term String", {0, 64}},
        {27, "Binary Stream", {1}},
        {28, "Binary Stream", {4, 20, 300}},
        {29, "Tag List + Length", {0, 40}},
        {30, "Binary Stream", {67, 78}},
        {31, "Seq. Command List", {1, 20}},
        {32, "Unsigned", {1, 2}},
        {33, "Boolean", {1}},
        {34, "Binary Stream", {2}},
        {37, "2 IEEE Floats", {8}},
        {38, "Unsigned", {1, 2}},
        {39, "Tag List + Data", {0, 60}},
        {40, "Binary Stream", {1}},
        {50, "Null Term String", {8}},
        {51, "Null Term String", {20}},
        {52, "Null Term String", {1, 2001}},
        {53, "Boolean", {1}},
        {255, "N/A", {0}},
        {261, "Unsigned", {1}},
        {262, "Binary Stream", {0, 36}},
        {263, "Unsigned", {1}},
        {264, "Tulka Ptr", {3, 4}},
        {288, "Unsigned", {1}},
        {307, "Unsigned", {1}},
        {308, "Unsigned", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tag " + std::to_string(c.id));
        const Entry* entry = FindTag(c.id);
        ASSERT_NE(entry, nullptr);
        const std::string& type = entry->attributes.at("TYPE");
        EXPECT_EQ(type, c.type);
        // Both sides must agree: the type has to decode the length and SIZES has to admit it.
        for (const std::uint32_t length : c.lengths)
            EXPECT_TRUE(TypeAccepts(type, length) &&
                        SizesAccept(entry->attributes.at("SIZES"), length))
                << "length " << length;
    }
}

// The tags whose value text is formatted from their bytes must decode to raw bytes.
TEST_F(TaglistFileTest, TheSpeciallyShownTagsStayRawBytes) {
    // Looser than the table above, which pins one exact type for each of these ids; here either
    // raw type will do.
    for (const std::uint32_t id : {15u, 27u, 34u, 37u}) {
        const Entry* entry = FindTag(id);
        ASSERT_NE(entry, nullptr) << id;
        const std::string& type = entry->attributes.at("TYPE");
        EXPECT_TRUE(type == "Binary Stream" || type == "2 IEEE Floats") << id << ": " << type;
    }
}

TEST_F(TaglistFileTest, NamesTheCommandsOfThePacketLoggerAndTheApplets) {
    std::set<std::uint32_t> listed;
    for (const Entry& entry : commands_->entries) listed.insert(entry.id);
    // A command's id is the character code of its letter, so '@' is looked up as 0x40 and 'A' as
    // 0x41. Further commands in the file do no harm.
    for (const char letter : std::string("@ABCDEFGHIKLMOPQRTX"))
        EXPECT_TRUE(listed.count(static_cast<unsigned char>(letter))) << letter;
    int commandListTags = 0;
    // The comparison adds 1 for a match and 0 otherwise. One tag alone may have this type; the
    // table above expects it to be tag 31.
    for (const Entry& entry : tags_->entries)
        commandListTags += entry.attributes.at("TYPE") == "Seq. Command List";
    EXPECT_EQ(commandListTags, 1);
}

}  // namespace
}  // namespace pallix
