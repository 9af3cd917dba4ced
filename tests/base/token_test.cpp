// The token reader and the token tests on the byte strings of the level-set format.
#include "base/token.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Reads every token of the bytes with the given flags, as the parser would.
struct Reader {
    explicit Reader(const std::string& bytes)
    {
        // The stream reads straight from this copy, so the bytes must live as long as the file.
        // parse_line is a global and starts again at 1 for each reader.
        data = bytes;
        file = fmemopen(const_cast<char*>(data.data()), data.size(), "rb");
        parse_line = 1;
    }
    ~Reader() { fclose(file); }
    std::string next(int flags, size_t size = 512)
    {
        // The parser is told only size bytes; the 8 extra ones hold 'Z', so a write just past the
        // end shows up without damaging memory.
        std::vector<char> buf(size + 8, 'Z');
        parser_read(file, buf.data(), size, flags);
        EXPECT_EQ(buf[size], 'Z') << "wrote past the buffer";
        // Turning the buffer into a string reads up to the first zero byte, so the parser must
        // have terminated the token.
        return buf.data();
    }
    std::string data;
    FILE* file;
};

TEST(Token, ReadsKeysAndTagsAndCountsLines)
{
    Reader r("<info>\nlevels=5;\nchapters=2;\n");
    EXPECT_EQ(r.next(PARSE_TAG | PARSE_KEY), "<info>");
    // The line feed after the tag has not been read yet, so the count is still 1.
    EXPECT_EQ(parse_line, 1);
    EXPECT_EQ(r.next(PARSE_KEY), "levels=5;");
    EXPECT_EQ(parse_line, 2);  // the line feed before it
    EXPECT_EQ(r.next(PARSE_KEY), "chapters=2;");
    EXPECT_EQ(parse_line, 3);
    EXPECT_EQ(r.next(PARSE_KEY), "");  // the last line feed, then end of file
    EXPECT_EQ(parse_line, 4);
    EXPECT_EQ(r.next(PARSE_KEY), "");
}

TEST(Token, EdgeCases)
{
    // In the first row ')' is no key terminator, so the text up to it is dropped and the ';' left
    // alone gives an empty token. In the second, '>' drops "x=<y>" and leaves "z;".
    struct Case {
        const char* what;
        const char* input;
        int flags;
        const char* token;
    } cases[] = {
        {"foreign ')' restarts; lone ';' is empty", "name=A (B);", PARSE_KEY, ""},
        {"foreign '>' restarts", "x=<y>z;", PARSE_KEY, "z;"},
        {"lone ';'", ";", PARSE_KEY, ""},
        {"tag with key flag", "<map>", PARSE_TAG | PARSE_KEY, "<map>"},
        {"stray tag before a key is skipped", "<junk>\nname=A;", PARSE_KEY, "name=A;"},
        {"end after a restart keeps the earlier text", "abc>", PARSE_KEY, "abc>"},
        {"CR stays in the token", "\r\nopen=1;", PARSE_KEY, "\ropen=1;"},
        {"tab and spaces stay", " \ta b;", PARSE_KEY, " \ta b;"},
        {"paren flag", "(x)", PARSE_PAREN, "(x)"},
        {"one-byte token at end of file", "x", PARSE_KEY, ""},
        {"empty file", "", PARSE_KEY, ""},
    };
    for (const Case& c : cases) {
        Reader r(c.input);
        EXPECT_EQ(r.next(c.flags), c.token) << c.what;
    }
}

TEST(Token, CrLfFileGivesCrAtTokenStart)
{
    Reader r("levels=1;\r\nchapters=1;\r\n");
    EXPECT_EQ(r.next(PARSE_KEY), "levels=1;");
    // The line feed is dropped but the CR before it opens the next token; parser_check skips it as
    // a blank, so such files still match.
    EXPECT_EQ(r.next(PARSE_KEY), "\rchapters=1;");
    char value[64];
    EXPECT_EQ(parser_check("\rchapters=1;", PARSE_KEY, "chapters", value, sizeof(value)), 1);
    EXPECT_STREQ(value, "1");
}

TEST(Token, LongTokenIsCutButConsumed)
{
    std::string row(600, 'a');
    Reader r("k=" + row + ";next=1;");
    std::string first = r.next(PARSE_KEY, 16);
    // 16 bytes hold 15 characters and the zero: "k=" with twelve a's, then the ';'. The rest of
    // the row is read and thrown away, so the next token starts cleanly.
    EXPECT_EQ(first.size(), 15u);
    EXPECT_EQ(first, "k=aaaaaaaaaaaa;");  // first bytes, terminator last
    EXPECT_EQ(r.next(PARSE_KEY, 16), "next=1;");
}

TEST(Token, LongTokenDoesNotOverflowTinyBuffers)
{
    // A size of 1 has room for the terminating zero alone, so the token must come back empty.
    for (size_t size : {1u, 2u, 3u}) {
        Reader r("abcdef;g;");
        std::string t = r.next(PARSE_KEY, size);
        EXPECT_LT(t.size(), size) << size;
    }
}

TEST(Token, SkipBlanks)
{
    const char* out = nullptr;
    // The literal is split because "\x85ab" would be read as one long hex escape.
    const char text[] = " \t\x85" "ab";  // 0x85 counts as blank
    EXPECT_EQ(parser_skip_blanks(text, &out), 'a');
    EXPECT_EQ(out, text + 3);
    const char* keep = text;
    // A known pointer is put in first, to show that an all-blank text does not touch it.
    out = keep;
    EXPECT_EQ(parser_skip_blanks("  \r\n", &out), 0);
    EXPECT_EQ(out, keep);  // unchanged
}

TEST(Token, GetValue)
{
    // Blanks after the '=' are skipped, those before the ';' are kept, and the ';' itself is
    // dropped. An empty value still counts as found; a text without '=' does not.
    struct Case {
        const char* text;
        int result;
        const char* value;
    } cases[] = {
        {"author=  Ann;", 1, "Ann"},
        {"open=;", 1, ""},
        {"name = Two words ;", 1, "Two words "},
        {"x=   ", 1, ""},
        {"x=", 1, ""},
        {"novalue;", 0, ""},
    };
    for (const Case& c : cases) {
        char value[64] = "";
        EXPECT_EQ(parser_get_value(c.text, value, sizeof(value)), c.result) << c.text;
        EXPECT_STREQ(value, c.value) << c.text;
    }
}

TEST(Token, GetValueCutsToTheField)
{
    // The array is larger than the size passed, 4: three characters and the zero fit, and index 4
    // must keep its 'Z'.
    char value[6];
    memset(value, 'Z', sizeof(value));
    EXPECT_EQ(parser_get_value("name=abcdefghij;", value, 4), 1);
    EXPECT_STREQ(value, "abc");
    EXPECT_EQ(value[4], 'Z');
}

TEST(Token, CheckByPrefix)
{
    char value[64];
    // Only as many characters as the key has are compared: "levelsX" passes for "levels", while
    // "<levelfoo>" fails for "<level>" because 'f' meets '>'.
    struct Case {
        const char* text;
        int flags;
        const char* key;
        int result;
    } cases[] = {
        {"levelsX=5;", PARSE_KEY, "levels", 1},
        {"  levels=5;", PARSE_KEY, "levels", 1},
        {"level=5;", PARSE_KEY, "levels", 0},
        {"levels;", PARSE_KEY, "levels", 0},  // no '='
        {"<levelfoo>", PARSE_TAG, "<level>", 0},
        {"<level>", PARSE_TAG, "<level>", 1},
        {"<levelfoo>", PARSE_TAG, "<level", 1},
        {"\r<info>", PARSE_TAG, "<info>", 1},
        {"", PARSE_TAG, "", 0},
        {"   ", PARSE_TAG, "", 0},
        {"</info>", PARSE_TAG | PARSE_KEY, "</info>", 0},  // with the key flag it is a key test
    };
    for (const Case& c : cases)
        EXPECT_EQ(parser_check(c.text, c.flags, c.key, value, sizeof(value)), c.result)
            << c.text << " / " << c.key;
    // The key matches, but with no room for the value the check reports 0.
    EXPECT_EQ(parser_check("levels=5;", PARSE_KEY, "levels", nullptr, 0), 0);
}

}  // namespace
