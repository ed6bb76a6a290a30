// The code store of a macro document: insert, delete, reset, copy, limits.
#include <gtest/gtest.h>

#include "macro/engine/reftables.h"
#include "macro/engine/tests/test_util.h"

using namespace mtest;

namespace {

// The body of a comment line, with the closing NUL that the line check requires. Even an empty
// text gives one byte.
Bytes comment(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

}  // namespace

TEST(Document, NewInsertAndDeleteKeepTheIndex) {
    World w;
    MacroDocument doc(w.env);
    EXPECT_EQ(0u, doc.line_count());
    // The offset of line n, one past the last, is valid and gives the end of the code, which is 0
    // while empty. There is no line there, so asking for its code fails.
    EXPECT_EQ(0, MacDocLineOffset(doc, 0));
    EXPECT_EQ(-1, MacDocLineCode(doc, 0));
    EXPECT_EQ(-1, MacDocLineOffset(doc, 1));
    EXPECT_EQ(-1, MacDocLineOffset(doc, -1));

    Bytes a = comment("first");   // 6 bytes of body
    EXPECT_EQ(0, MacDocInsertLine(doc, 0, mcode::kComment, a.size(), a.data()));
    EXPECT_EQ(1, MacDocInsertLine(doc, 1, mcode::kStop, 0, nullptr));          // at n: appends
    EXPECT_EQ(0, MacDocInsertLine(doc, 0, mcode::kBlank, 0, nullptr));         // at 0: shifts
    // With three lines the valid positions are 0 to 3, and 3 would append.
    EXPECT_EQ(-1, MacDocInsertLine(doc, 4, mcode::kBlank, 0, nullptr));
    ASSERT_EQ(3u, doc.line_count());
    // A line takes 4 header bytes plus its body: the blank covers 0 to 3, the comment 4 to 13 (4 +
    // 6) and the stop 14 to 17, which makes 18 bytes in all.
    EXPECT_EQ((std::vector<uint32_t>{0, 4, 14}), doc.index);
    EXPECT_EQ(18u, MacDocGetCounts(doc).code_bytes);
    EXPECT_EQ(mcode::kComment, MacDocLineCode(doc, 1));
    EXPECT_EQ(6, MacDocLineLength(doc, 1));
    EXPECT_EQ(18, MacDocLineOffset(doc, 3));
    uint8_t buf[kMacLineBuffer];
    // The copy includes the 4 header bytes, so the text begins at buf + 4.
    ASSERT_EQ(1, MacDocCopyLine(doc, 1, buf));
    EXPECT_EQ(0, std::memcmp(buf + 4, a.data(), a.size()));

    // Position n is accepted when inserting but names no line to delete.
    EXPECT_EQ(0, MacDocDeleteLine(doc, 3));
    EXPECT_EQ(1, MacDocDeleteLine(doc, 1));
    // Removing the 10-byte comment moves the stop from offset 14 to 4; the index has to follow the
    // code or later lookups would land inside a line.
    EXPECT_EQ((std::vector<uint32_t>{0, 4}), doc.index);
    EXPECT_EQ(1, MacDocDeleteLine(doc, 0));
    EXPECT_EQ(1, MacDocDeleteLine(doc, 0));
    EXPECT_EQ(0u, doc.line_count());
    EXPECT_EQ(0u, doc.code.size());
    EXPECT_TRUE(MacDocCheckStore(doc.index, doc.code));
}

TEST(Document, InsertionsPastTheLimitsFailAndChangeNothing) {
    World w;
    MacroDocument doc(w.env);
    // One byte more than a body may have, so even an empty document refuses it. The same buffer
    // serves the shorter bodies below, which pass a smaller length.
    Bytes big(kMacMaxBody + 1, 0);
    EXPECT_EQ(-1, MacDocInsertLine(doc, 0, mcode::kComment, big.size(), big.data()));
    // Code bytes stay below 64 KB: fifteen lines of 4,100 bytes, then one
    // that would reach 65,536.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(i, MacDocInsertLine(doc, i, mcode::kComment, kMacMaxBody, big.data()));
    EXPECT_EQ(61500u, doc.code.size());
    // 61,500 + 4 + 4,032 = 65,536 is refused; one byte less fills the store to 65,535, its highest
    // size.
    EXPECT_EQ(-1, MacDocInsertLine(doc, 0, mcode::kComment, 4032, big.data()));
    EXPECT_EQ(15, MacDocInsertLine(doc, 15, mcode::kComment, 4031, big.data()));
    EXPECT_EQ(65535u, doc.code.size());
    EXPECT_EQ(-1, MacDocInsertLine(doc, 0, mcode::kBlank, 0, nullptr));

    // A second document of blank lines, 4 bytes apiece, reaches the line limit before the byte
    // limit, so the two are tested apart.
    MacroDocument lines(w.env);
    for (size_t i = 0; i < kMacMaxLines; ++i) ASSERT_GE(MacDocInsertLine(lines, static_cast<int>(i), mcode::kBlank, 0, nullptr), 0);
    EXPECT_EQ(-1, MacDocInsertLine(lines, 0, mcode::kBlank, 0, nullptr));
    EXPECT_EQ(kMacMaxLines, lines.line_count());
    // A record whose stated length runs past the bytes given is refused.
    Bytes rec = line(mcode::kComment, comment("abc"));
    EXPECT_EQ(-1, MacDocInsertLineRecord(doc, 0, rec.data(), rec.size() - 1));
}

TEST(Document, ResetEmptiesAndCopySharesNothing) {
    World w;
    MacroDocument doc(w.env);
    doc.file_name = "C:\\MACROS\\A.MAC";
    doc.description = "desc";
    doc.help_line = "help";
    doc.password = "secret";
    // These fields get values that differ from those of an empty document, so the reset at the end
    // has something to undo.
    doc.current_line = 1;
    doc.modified = true;
    doc.labels_sort = 0;
    int16_t v = MacVarAdd(doc, {mtype::kNumber, "Total"});
    MacLabelAdd(doc, {0, "Start"});
    add_line(doc, line(mcode::kExpression, expr(v, {number(':', 1)})));

    MacroDocument copy(w.env);
    copy.file_name = "other";
    copy.current_line = 5;
    ASSERT_EQ(1, MacDocCopy(copy, doc));
    EXPECT_EQ("", copy.file_name);
    EXPECT_EQ(0, copy.current_line);
    EXPECT_EQ("secret", copy.password);
    EXPECT_EQ(doc.code, copy.code);
    EXPECT_EQ(1u, copy.variables.size());
    // Editing one leaves the other unchanged.
    MacDocDeleteLine(copy, 0);
    // Changes both the type and the name in the copy; a table shared between the two documents
    // would show the new name in the source.
    MacVarAmend(copy, v, {mtype::kString, "Renamed"});
    EXPECT_EQ(1u, doc.line_count());
    EXPECT_EQ("Total", doc.variables[0].name);

    MacDocReset(doc);
    EXPECT_EQ(0u, doc.line_count());
    EXPECT_TRUE(doc.variables.empty() && doc.labels.empty() && doc.modules.empty());
    EXPECT_EQ("", doc.password);
    EXPECT_EQ("", doc.description);
    EXPECT_EQ("", doc.file_name);
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(1, doc.labels_sort);
    // The reset clears the contents but keeps the environment pointer, so the document can be
    // filled again.
    EXPECT_EQ(&w.env, doc.env);
}
