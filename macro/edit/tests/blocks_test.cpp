// Blocks between macro windows: a block copied with the keys in one window
// and pasted into another, checked by bytes, with its text listing on the
// clipboard; Write block and Read block; a paste into a full macro.
#include "macro/edit/tests/editor_fixture.h"

#include "macro/engine/macfile.h"
#include "macro/engine/reftables.h"

namespace zmacro::edittest {
namespace {

using namespace mtest;
using testsupport::DialogControl;
using testsupport::kCtrl;
using testsupport::kShift;

std::string ClipboardText(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) text = p;
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

// Window A: variables A 1 and B 2, the CVNMACRO module reference 1, the
// system variable [Today] -1, labels Start 1 (line 0) and Loop 2 (line 2).
class Blocks : public Editor {
protected:
    void SetUp() override {
        Editor::SetUp();
        first = Active();
        MacroDocument& doc = Doc();
        MacVarAdd(doc, {mtype::kNumber, "A"});
        MacVarAdd(doc, {mtype::kNumber, "B"});
        MacRefAddModule(doc, Own(), 0);
        MacRefAddSysVar(doc, Program().catalogue.variable_by_number(Own(), 900), 0);
        MacLabelAdd(doc, {0, "Start"});
        MacLabelAdd(doc, {2, "Loop"});
        for (const Bytes& l : Lines()) Add(l);
        doc.modified = false;
    }
    static std::vector<Bytes> Lines() {
        return {
            line('!', {'F', 'i', 'r', 's', 't', 0}),
            line('@', expr(1, {var(':', 2), number('/', 2)})),
            line('@', expr(0, {call(':', 9000, 1, {expr(0, {var(':', 1)}), expr(0, {text(':', "x")})})})),
            line('>', branch('>', '!', 2)),
            line('>', branch('<', '?', 1, condition(0, '>', expr(0, {var(':', -1)}), expr(0, {var(':', 1)})))),
        };
    }
    // Selects lines 1 .. 4 of window A with Shift+Down.
    void SelectBlock() {
        SendMessageA(GetFrameState(frame_)->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
        MacViewSetCurrent(first, 1);
        for (int i = 0; i < 4; ++i) Key(VK_DOWN, kShift);
        ASSERT_TRUE(Doc().block_selected);
    }
    HWND OpenWindow() {
        Command(CMD_WINDOW_OPEN);
        EXPECT_NE(Active(), first);
        return Active();
    }
    HWND first = nullptr;
};

TEST_F(Blocks, ABlockCopiedInOneWindowPastesIntoAnotherWithMergedTablesAndTranslatedIds) {
    // Nothing to copy on the place after the last line.
    MacViewSetCurrent(first, 5);
    Key('C', kCtrl);
    Key(VK_DELETE);
    EXPECT_EQ(Program().blockStore->line_count(), 0u);
    EXPECT_EQ(Doc().line_count(), 5u);

    SelectBlock();
    Key('C', kCtrl);
    EXPECT_EQ(ClipboardText(frame_),
              "0002:\t\tA := B / 2\r\n"
              "0003:\t{Loop}\tMessageBox(A, \"x\")\r\n"
              "0004:\t\tGoto {Loop}\r\n"
              "0005:\t\tIf ([Today] > A) Gosub {Start}\r\n");
    EXPECT_EQ(Program().blockStore->line_count(), 4u);

    // Window B: variables B 1 and X 2, label Loop 1 at line 0, two lines.
    OpenWindow();
    MacroDocument& b = Doc();
    MacVarAdd(b, {mtype::kNumber, "B"});
    MacVarAdd(b, {mtype::kString, "X"});
    MacLabelAdd(b, {0, "Loop"});
    Add(line('!', {'O', 0}));
    Add(line('@', expr(1, {var(':', 2)})));
    MacViewSetCurrent(Active(), 1);
    Key('V', kCtrl);
    const std::string n = "\n", own = std::to_string(Own());
    const std::string today = std::to_string(Program().catalogue.variable_by_number(Own(), 900));
    EXPECT_EQ(mtest::View(b),
              "module 1 x2 #" + own + n +                                    // the call and [Today]
              "sysvar -1 x1 #" + today + n +
              "var 1 x2 B:-2" + n + "var 2 x1 X:-1" + n + "var 3 x3 A:-2" + n +
              "label 1 x1 Loop@0" + n + "label 2 x1 Start@1" + n +   // Start came with the block
              "line " + hex(line('!', {'O', 0})) + n +
              "line " + hex(line('@', expr(3, {var(':', 1), number('/', 2)}))) + n +
              "line " + hex(line('@', expr(0, {call(':', 9000, 1, {expr(0, {var(':', 3)}), expr(0, {text(':', "x")})})}))) + n +
              "line " + hex(line('>', branch('>', '!', 1))) + n +
              "line " + hex(line('>', branch('<', '?', 2, condition(0, '>', expr(0, {var(':', -1)}), expr(0, {var(':', 3)}))))) + n +
              "line " + hex(line('@', expr(1, {var(':', 2)}))) + n);
    EXPECT_EQ(b.current_line, 1);
    EXPECT_TRUE(b.modified);

    // Cut (Shift+Delete) in A takes the block out with its references.
    SelectBlock();
    Key(VK_DELETE, kShift);
    EXPECT_EQ(Doc().line_count(), 1u);
    EXPECT_EQ(mtest::View(Doc()), "var 1 x0 A:-2\nvar 2 x0 B:-2\nlabel 1 x0 Start@0\nlabel 2 x0 Loop@1\nline " +
                               hex(Lines()[0]) + "\n");
}

TEST_F(Blocks, WriteBlockAndReadBlockGiveBackTheSameLines) {
    SelectBlock();
    Expect("Write block to macro file", [this](DialogControl& d) {
        d.SetText(kFileName, Path("BLOCK"));
        d.Click(IDOK);
    });
    std::string description = "?";
    Expect("Macro information", [&](DialogControl& d) {
        description = d.Text(IDC_INFO_DESCRIPTION);   // a block starts without texts
        d.SetText(IDC_INFO_DESCRIPTION, "Four lines");
        d.Click(IDOK);
    });
    Command(CMD_FILE_WRITEBLOCK);
    EXPECT_EQ(description, "");
    MacroDocument written(Program().env);
    ASSERT_TRUE(MacDocReadFile(written, Path("BLOCK.MAC")));
    EXPECT_EQ(written.line_count(), 4u);
    EXPECT_EQ(written.description, "Four lines");

    OpenWindow();
    Expect("Read block from macro file", [this](DialogControl& d) {
        d.SetText(kFileName, Path("BLOCK.MAC"));
        d.Click(IDOK);
    });
    Command(CMD_FILE_READBLOCK);
    EXPECT_EQ(driver_.PendingScripts(), 0u);
    ASSERT_EQ(Doc().line_count(), 4u);
    const std::vector<Bytes> lines = Lines();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LineHex(i), hex(lines[static_cast<size_t>(i) + 1])) << i;
    EXPECT_EQ(Program().blockStore->line_count(), 0u);   // Read block leaves the block store alone
}

TEST_F(Blocks, APasteIntoAFullMacroChangesNothing) {
    SelectBlock();
    Key('C', kCtrl);
    OpenWindow();
    MacroDocument& full = Doc();
    while (full.line_count() < kMacMaxLines - 1)
        MacDocInsertLine(full, static_cast<int>(full.line_count()), ' ', 0, nullptr);
    MacLabelAdd(full, {3, "Kept"});
    // A selected line would go first; the paste then finds no room.
    full.current_line = 2;
    full.anchor_line = 3;
    full.block_selected = true;
    const std::string before = Snapshot();
    g_boxes.clear();
    Key('V', kCtrl);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "Couldn't insert code");
}

}  // namespace
}  // namespace zmacro::edittest
