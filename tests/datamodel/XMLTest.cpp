/*
 * Checks the string class and the XML reader by feeding them small literal inputs and comparing
 * the outcome exactly. Parser tests send text through ParseText with the name of the section to
 * look for, then flatten the resulting tree with Shape, so that one string comparison covers
 * names, attribute order and child order. Attribute and child walks run on cursors held inside the
 * CXML object, so a step or a removal depends on where the previous call left off. A fixture with
 * a temporary directory repeats the reading through QFile, and further tests hold the limits on
 * depth, size and time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "datamodel/DynString.h"
#include "datamodel/QFile.h"
#include "datamodel/XML.h"
#include "tests/support/TempDir.h"

namespace pallix {
namespace {

// False means that the section was not found or that the input was over the size cap; damaged text
// inside a section that was found still gives true. The length is passed along, so a zero byte
// does not end the text.
bool ParseText(CXML& xml, std::string_view text, const char* section) {
    return xml.ParseBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), section);
}

// name[attributes in list order]{children in document order}
std::string Shape(CXML& xml) {
    // A self-closed element without attributes keeps the slash in its name and comes out as "AA/";
    // with attributes the slash is gone, as in "AB[ID=2]". Walking the attributes moves the
    // element's cursor, which is why the parameter is not const.
    std::string shape = xml.GetName().GetString();
    if (xml.GetParamCount() > 0) {
        shape += '[';
        for (CParam* p = xml.GetFirstParam(); p; p = xml.GetNextParam()) {
            if (shape.back() != '[') shape += ',';
            shape += std::string(p->name.GetString()) + '=' + p->value.GetString();
        }
        shape += ']';
    }
    if (xml.GetChildCount() > 0) {
        shape += '{';
        for (const auto& child : xml.GetChildren()) {
            if (shape.back() != '{') shape += ',';
            shape += Shape(*child);
        }
        shape += '}';
    }
    return shape;
}

// Counts the element itself, so one without children has depth 1.
int Depth(const CXML& xml) {
    int deepest = 0;
    for (const auto& child : xml.GetChildren()) deepest = std::max(deepest, Depth(*child));
    return deepest + 1;
}

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// An empty text has no fields at all, while ",," has three empty ones. An index below 0 or past
// the last field gives an empty string, not an error.
TEST(DynStringTest, FieldsSplitAtTheSeparator) {
    const struct {
        const char* text;
        int count;
        int index;
        const char* field;
    } cases[] = {
        {"4,8,16", 3, 1, "8"},          {"4,8,16", 3, 2, "16"}, {"4,8,16", 3, 3, ""},
        {"4,8,16", 3, -1, ""},          {"", 0, 0, ""},         {",,", 3, 1, ""},
        {"Variable", 1, 0, "Variable"},
    };
    for (const auto& c : cases) {
        const CDynString text(c.text);
        EXPECT_EQ(text.CountFields(','), c.count) << c.text;
        EXPECT_STREQ(text.GetField(c.index, ',').GetString(), c.field) << c.text << " " << c.index;
    }
}

TEST(DynStringTest, ToLongReadsAsAtolButSaturates) {
    // 29 zeros and "42" make 31 characters, the longest text here that is still converted. With
    // one more character the result is 0, not 420. The 19-digit limits below presume a 64-bit
    // long.
    const std::string thirtyOne = std::string(29, '0') + "42";
    const struct {
        std::string text;
        long value;
    } cases[] = {
        {thirtyOne, 42},
        {thirtyOne + "0", 0},  // 32 characters
        {std::string(31, '9'), LONG_MAX},
        {"-" + std::string(30, '9'), LONG_MIN},
        {"9223372036854775807", LONG_MAX},
        {"9223372036854775808", LONG_MAX},
        {"-9223372036854775808", LONG_MIN},
        {"-9223372036854775809", LONG_MIN},
        {" \t-42abc", -42},
        {"+7", 7},
        {"0x10", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CDynString(c.text.c_str()).ToLong(), c.value) << c.text;
}

TEST(DynStringTest, TrimsCountsOrWhiteSpace) {
    // A count of 0 means "strip white space"; a positive count removes that many characters. The
    // \x01 is not white space, so it stops the trim from the right and shows that control
    // characters in general are not stripped.
    CDynString text(" \t\r\n\v\fab c\x01 \n");
    EXPECT_TRUE(text.TrimRight(0));
    EXPECT_STREQ(text.GetString(), " \t\r\n\v\fab c\x01");
    EXPECT_TRUE(text.TrimLeft(0));
    EXPECT_STREQ(text.GetString(), "ab c\x01");
    // The text is 5 characters long here, so a count of 6 is refused and nothing is removed. A
    // count equal to the length is allowed, as the trim by 3 below shows.
    EXPECT_FALSE(text.TrimRight(6));
    EXPECT_FALSE(text.TrimLeft(-1));
    EXPECT_STREQ(text.GetString(), "ab c\x01");
    EXPECT_TRUE(text.TrimRight(1));
    EXPECT_TRUE(text.TrimLeft(1));
    EXPECT_STREQ(text.GetString(), "b c");
    EXPECT_TRUE(text.TrimRight(3));
    EXPECT_STREQ(text.GetString(), "");
    EXPECT_EQ(text.GetLength(), 0);

    CDynString padded("  x y  ");
    padded.Trim();
    EXPECT_STREQ(padded.GetString(), "x y");
}

TEST(DynStringTest, EqualityIsByteExactAndNeverForEmpty) {
    const CDynString abc("abc");
    EXPECT_TRUE(abc.Equals("abc"));
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(abc != "ABC");
    EXPECT_FALSE(abc.Equals("abcd"));
    EXPECT_FALSE(abc.Equals(nullptr));
    // Two empty strings do not compare equal, so emptiness has to be tested by length and not with
    // Equals or ==.
    EXPECT_FALSE(CDynString().Equals(""));
    EXPECT_FALSE(CDynString("") == CDynString(""));
    EXPECT_TRUE(abc == CDynString("abc"));
}

TEST(DynStringTest, SubstringsAreClippedToTheText) {
    const CDynString text("abcdef");
    EXPECT_STREQ(text.Mid(1, 100).GetString(), "bcdef");
    // The start is moved up to 0 but the count stays 3, giving "abc"; were the count shortened by
    // the 2 missing positions, only "a" would be left.
    EXPECT_STREQ(text.Mid(-2, 3).GetString(), "abc");
    EXPECT_STREQ(text.Mid(6, 1).GetString(), "");
    EXPECT_STREQ(text.Mid(2, 0).GetString(), "");
    EXPECT_STREQ(text.Left(3).GetString(), "abc");
    EXPECT_STREQ(text.Left(-1).GetString(), "");
    EXPECT_EQ(text.Find('d'), 3);
    EXPECT_EQ(text.Find('z'), -1);

    CDynString part;
    // The count is an upper bound: 10 stops at the end of "abc", and 0 empties the string.
    part.AssignN("abc", 10);
    EXPECT_STREQ(part.GetString(), "abc");
    part.AssignN("abc", 2);
    EXPECT_STREQ(part.GetString(), "ab");
    part.AssignN("abc", 0);
    EXPECT_EQ(part.GetLength(), 0);
    part.Assign(nullptr);
    EXPECT_STREQ(part.GetString(), "");
    part.Assign("xyz");
    part.SetAt(1, 'Y');
    // Index 3 is the length of "xyz", one past the last character, so the write is ignored just as
    // it is for -1. SetAt cannot lengthen the text.
    part.SetAt(3, '!');
    part.SetAt(-1, '!');
    EXPECT_STREQ(part.GetString(), "xYz");
}

TEST(DynStringTest, GrowsACharacterAtATime) {
    CDynString text;
    std::string expected;
    // Comparing against a std::string built in step shows that no character is lost or changed
    // whenever the buffer has to grow.
    for (int i = 0; i < 1000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        text.AppendChar(c);
        expected += c;
    }
    text.Append("!");
    EXPECT_EQ(text.GetString(), expected + "!");
    EXPECT_EQ(text.GetLength(), 1001);
}

TEST(XMLTest, AttributeValueHoldsEverythingBetweenItsQuotes) {
    CXML xml;
    ASSERT_TRUE(ParseText(
        xml, "<TAGLIST><TAG ID=\"0x15\" TITLE=\"a > b  c\" SIZES=\"1,2\"/></TAGLIST>", "TAGLIST"));
    // Attributes come out in reverse because one with a new name goes to the front of the list.
    // The '>' inside the quotes does not end the tag, and the double space is kept.
    EXPECT_EQ(Shape(xml), "TAGLIST{TAG[SIZES=1,2,TITLE=a > b  c,ID=0x15]}");
    EXPECT_STREQ(xml.GetChildren()[0]->GetParam("TITLE").GetString(), "a > b  c");
    EXPECT_STREQ(xml.GetChildren()[0]->GetParam("NAME").GetString(), "");
}

TEST(XMLTest, LineBreakBetweenAttributesJoinsThem) {
    CXML xml;
    ASSERT_TRUE(ParseText(
        xml, "<CMDLIST>\r\n<CMD ID=\"0x1\"\r\nTITLE=\"Start\"\r\n/>\r\n</CMDLIST>", "CMDLIST"));
    // The line breaks must not end up in an attribute's name; otherwise GetParam("TITLE") would
    // miss it.
    EXPECT_EQ(Shape(xml), "CMDLIST{CMD[TITLE=Start,ID=0x1]}");
}

// A one-character element is read with its content, and then dropped.
TEST(XMLTest, SingleCharacterChildIsReadButNotKept) {
    CXML xml;
    ASSERT_TRUE(ParseText(
        xml, "<TAGLIST><X ID=\"1\"/><Y><HIDDEN/></Y><AB ID=\"2\"/><CD/></TAGLIST>", "TAGLIST"));
    // HIDDEN must not turn up here: the content of Y is consumed along with Y instead of spilling
    // into TAGLIST.
    EXPECT_EQ(Shape(xml), "TAGLIST{AB[ID=2],CD/}");
}

TEST(XMLTest, TextBetweenBlocksIsGathered) {
    CXML xml;
    // The explicit length of 32 is needed because the literal contains a zero byte, where the
    // constructor without a length would stop.
    const std::string text("<A>\r\n\t  one\0<BB/>\n two\ttoo\r\n</A>", 32);
    ASSERT_TRUE(ParseText(xml, text, "A"));
    // Line breaks and tabs ahead of a piece of text are dropped, and so is the zero byte, but
    // spaces are kept. Once text has begun, a tab or line break stays, hence the "\t" and the
    // final "\r\n".
    EXPECT_STREQ(xml.GetText().GetString(), "  one two\ttoo\r\n");
}

TEST(XMLTest, SectionIsFoundBelowTheTop) {
    const std::string file =
        "leading text<ROOT><TAGLIST><T1 ID=\"1\"/></TAGLIST>between"
        "<CMDLISTS/><CMDLIST>\n  <C1 ID=\"2\" />\n  <C2>x</C2>\n</CMDLIST></ROOT>";
    CXML tags;
    ASSERT_TRUE(ParseText(tags, file, "TAGLIST"));
    EXPECT_EQ(Shape(tags), "TAGLIST{T1[ID=1]}");
    CXML commands;
    // CMDLISTS stands first in the file and must not be taken for CMDLIST: the whole name has to
    // match, not just its beginning.
    ASSERT_TRUE(ParseText(commands, file, "CMDLIST"));
    EXPECT_EQ(Shape(commands), "CMDLIST{C1[ID=2],C2}");
    // Two spaces of indentation before C1 and two before C2; the line breaks leave nothing.
    EXPECT_STREQ(commands.GetText().GetString(), "    ");
    EXPECT_STREQ(commands.GetChildren()[1]->GetText().GetString(), "x");
}

TEST(XMLTest, MissingSectionIsNotFound) {
    const struct {
        const char* what;
        std::string_view text;
    } cases[] = {
        {"empty", ""},
        {"other sections", "<TAGLIST></TAGLIST><CMDLISTX/>"},
        {"name only in text", "CMDLIST"},
        {"unfinished start", "<CMDLIST"},
    };
    for (const auto& c : cases) {
        CXML xml;
        EXPECT_FALSE(ParseText(xml, c.text, "CMDLIST")) << c.what;
        EXPECT_EQ(xml.GetChildCount(), 0) << c.what;
    }
}

TEST(XMLTest, IncompleteBlockWarnsAndIsReadAllTheSame) {
    CXML xml;
    ::testing::internal::CaptureStdout();
    const bool found = ParseText(xml, "<TAGLIST><AB ID=\"0x2\" TITLE=\"Cut", "TAGLIST");
    // The whole captured output is compared, so the warning has to be printed exactly once.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Warning Tag Block is Incomplete\n");
    ASSERT_TRUE(found);
    EXPECT_EQ(Shape(xml), "TAGLIST{AB[TITLE=Cut,ID=0x2]}");
    EXPECT_TRUE(xml.IsEndOfFile());
}

// A stray end tag opens an element of its own that reads to the end of the file.
TEST(XMLTest, StrayEndTagSwallowsTheRest) {
    CXML xml;
    ASSERT_TRUE(ParseText(xml, "<TAGLIST><AA/></BB><CC/></TAGLIST><DD/>", "TAGLIST"));
    // The end tag of TAGLIST does not match /BB, so it opens an element in its turn, and DD, which
    // stood after the section, ends up inside it.
    EXPECT_EQ(Shape(xml), "TAGLIST{AA/,/BB{CC/,/TAGLIST{DD/}}}");
}

TEST(XMLTest, AttributesWithoutQuotesEndTheList) {
    // A value is whatever the next pair of quotes holds. In the first case B therefore takes the
    // "3" meant for C, and C is lost. Where no quotes follow, or the name is empty, the list ends
    // with what has been read so far. Spaces around '=' do no harm, and none are needed between
    // attributes.
    const struct {
        const char* block;
        const char* shape;
    } cases[] = {
        {"<AB A=\"1\" B=2 C=\"3\"/>", "AB[B=3,A=1]"},
        {"<AB A=\"1\" B=2/>", "AB[A=1]"},
        {"<AB =\"1\" B=\"2\"/>", "AB"},
        {"<AB A=\"1\" junk/>", "AB[A=1]"},
        {"<AB A = \"1\"C=\"\"/>", "AB[C=,A=1]"},
    };
    for (const auto& c : cases) {
        CXML xml;
        ASSERT_TRUE(ParseText(xml, c.block, "AB")) << c.block;
        EXPECT_EQ(Shape(xml), c.shape) << c.block;
    }
}

TEST(XMLTest, AddParamInsertsBeforeTheFirstOfAnotherName) {
    CXML xml;
    // The digit is the order of adding. A new attribute goes behind the run of its own name at the
    // front of the list, or to the very front if the list starts with another name: a4 lands
    // before b3, and a5 then follows a4.
    const struct {
        const char* name;
        const char* order;
    } steps[] = {
        {"a", "a1"},          {"a", "a1,a2"},          {"b", "b3,a1,a2"},
        {"a", "a4,b3,a1,a2"}, {"a", "a4,a5,b3,a1,a2"}, {"c", "c6,a4,a5,b3,a1,a2"},
    };
    int value = 0;
    const auto order = [&xml] {
        std::string names;
        for (CParam* p = xml.GetFirstParam(); p; p = xml.GetNextParam())
            names +=
                std::string(names.empty() ? "" : ",") + p->name.GetString() + p->value.GetString();
        return names;
    };
    for (const auto& step : steps) {
        xml.AddParam(step.name, std::to_string(++value).c_str());
        EXPECT_EQ(order(), step.order) << "adding " << step.name << value;
    }
    // A lookup returns the first match in list order, so it finds a4 although a1 was added
    // earlier.
    EXPECT_STREQ(xml.GetParam("a").GetString(), "4");
    EXPECT_EQ(xml.GetParamCount(), 6);

    // Removing the first attribute changes where the next of its name goes.
    ASSERT_NE(xml.GetFirstParam(), nullptr);
    // The cursor stands on c6 from the GetFirstParam call just above; order() had left it past the
    // end. With c6 gone the list starts with a4 and a5, so the next "a" goes behind them.
    const auto removed = xml.RemoveCurrentParam();
    ASSERT_NE(removed, nullptr);
    EXPECT_STREQ(removed->value.GetString(), "6");
    EXPECT_STREQ(xml.GetLastParam()->value.GetString(), "2");
    xml.AddParam("a", "7");
    EXPECT_EQ(order(), "a4,a5,a7,b3,a1,a2");

    // The last one removed leaves the cursor on the new last.
    xml.GetLastParam();
    EXPECT_STREQ(xml.RemoveCurrentParam()->value.GetString(), "2");
    EXPECT_STREQ(xml.GetNextParam() ? "next" : "none", "none");
    EXPECT_STREQ(xml.GetLastParam()->value.GetString(), "1");
}

TEST(XMLTest, ChildCursorWalksAndRemoves) {
    CXML xml;
    ASSERT_TRUE(ParseText(xml, "<R><AA/><BB/><CC/></R>", "R"));
    std::string walked;
    for (CXML* child = xml.GetFirstChild(); child; child = xml.GetNextChild())
        walked += child->GetName().GetString();
    EXPECT_EQ(walked, "AA/BB/CC/");

    xml.GetFirstChild();
    xml.GetNextChild();
    // Removing a child moves the cursor to the one after it, or, when the last is removed, back to
    // the new last. That is why CC goes next and then AA, without any further positioning.
    EXPECT_STREQ(xml.RemoveCurrentChild()->GetName().GetString(), "BB/");
    EXPECT_STREQ(xml.RemoveCurrentChild()->GetName().GetString(), "CC/");
    EXPECT_STREQ(xml.RemoveCurrentChild()->GetName().GetString(), "AA/");
    EXPECT_EQ(xml.RemoveCurrentChild(), nullptr);
    EXPECT_EQ(xml.GetFirstChild(), nullptr);

    auto added = std::make_unique<CXML>();
    // The element takes ownership, and the returned pointer stays usable for as long as the child
    // remains in the list.
    CXML* child = xml.AddChild(std::move(added));
    EXPECT_EQ(xml.GetFirstChild(), child);
    xml.AddParam("A", "1");
    xml.Clear();
    EXPECT_EQ(xml.GetChildCount(), 0);
    EXPECT_EQ(xml.GetParamCount(), 0);
    EXPECT_EQ(xml.GetFirstParam(), nullptr);
}

// Elements nest kMaxDepth levels; an element with content at the last level ends the
// reading as the end of the file would.
TEST(XMLTest, NestingDeeperThanTheCapEndsTheReading) {
    // The section itself is level 1, so n nested elements reach depth n + 1. With kMaxDepth - 1 of
    // them the innermost sits on the last level, and its separate end tag already counts as
    // content, so reading stops and ZZ is not reached.
    const struct {
        int nested;  // levels below the section
        int depth;
        bool after;  // the element after the nest is read
    } cases[] = {
        {CXML::kMaxDepth - 2, CXML::kMaxDepth - 1, true},
        {CXML::kMaxDepth - 1, CXML::kMaxDepth, false},
        {CXML::kMaxDepth + 10, CXML::kMaxDepth, false},
    };
    for (const auto& c : cases) {
        const std::string text =
            "<R>" + Repeat("<AA>", c.nested) + Repeat("</AA>", c.nested) + "<ZZ/></R>";
        CXML xml;
        ASSERT_TRUE(ParseText(xml, text, "R")) << c.nested;
        EXPECT_EQ(Depth(xml), c.depth) << c.nested;
        EXPECT_EQ(xml.GetChildCount(), c.after ? 2 : 1) << c.nested;
    }
    // A 64 KiB nest that never closes.
    CXML xml;
    ASSERT_TRUE(ParseText(xml, Repeat("<AA>", 16384), "AA"));
    EXPECT_EQ(Depth(xml), CXML::kMaxDepth);
    EXPECT_TRUE(xml.IsEndOfFile());
}

class XMLFileTest : public ::testing::Test {
  protected:
    // The stream is a temporary and closes at the end of its statement, so the bytes are in the
    // file before the path is returned. Binary mode keeps line breaks from being expanded, which
    // would upset the exact sizes tested below. A second call replaces the first file.
    std::string Write(const std::string& bytes) {
        const std::string path = dir_.File("Taglist.xml");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    test::TempDir dir_;
};

TEST_F(XMLFileTest, ParseReadsTheOpenFile) {
    QFile file;
    ASSERT_EQ(file.Open(Write("<TAGLIST><TAG ID=\"0x1\"/></TAGLIST><CMDLIST/>").c_str(),
                        QFile::kModeRead),
              0);
    CXML xml;
    EXPECT_TRUE(xml.Parse(file, "TAGLIST"));
    file.Close();
    EXPECT_EQ(Shape(xml), "TAGLIST{TAG[ID=0x1]}");
}

// The largest file is read to its last byte; one byte more is refused unread.
TEST_F(XMLFileTest, FileBeyondTheSizeCapIsRefused) {
    const std::string section = "<CMDLIST><C1 ID=\"0x5\"/></CMDLIST>";
    for (const std::size_t extra : {0, 1}) {
        // Padding in front puts the section's last byte at the very end of the file, so it is
        // found only if the reading goes that far.
        const std::string text =
            std::string(CXML::kMaxInputSize + extra - section.size(), '\n') + section;
        QFile file;
        ASSERT_EQ(file.Open(Write(text).c_str(), QFile::kModeRead), 0);
        CXML xml;
        EXPECT_EQ(xml.Parse(file, "CMDLIST"), extra == 0) << extra;
        EXPECT_EQ(xml.GetChildCount(), extra == 0 ? 1 : 0) << extra;
        // The cap holds for bytes in memory as well as for files.
        EXPECT_EQ(ParseText(xml, text, "CMDLIST"), extra == 0) << extra;
    }
}

// Attributes all of one name each go after the others, which must not take a walk along
// the list each time.
TEST(XMLTest, ManyAttributesOfOneNameAreReadInTime) {
    const int count = 100000;
    std::string block = "<AB";
    // Distinct values show that equal names keep their document order, from "0" at the front to
    // "99999" at the end.
    for (int i = 0; i < count; ++i) block += " a=\"" + std::to_string(i) + '"';
    CXML xml;
    ASSERT_TRUE(ParseText(xml, block + "/>", "AB"));
    EXPECT_EQ(xml.GetParamCount(), count);
    EXPECT_STREQ(xml.GetFirstParam()->value.GetString(), "0");
    EXPECT_STREQ(xml.GetLastParam()->value.GetString(), "99999");
}

}  // namespace
}  // namespace pallix
