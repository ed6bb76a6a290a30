// The dialog file: files made by hand, byte for byte, loaded and drawn
// against the same dialogs built in memory; its messages, its use counts
// and the damage it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dbconvert/tui/boxes.h"
#include "dbconvert/tui/dialog.h"
#include "dbconvert/tui/dlgfile.h"
#include "dbconvert/tui/tui.h"
#include "tui_fixture.h"

using namespace tui;

namespace {

// Little-endian bytes as the file holds them.
class Bytes {
public:
    // The low byte goes first. Each writer returns the object itself, so a record can be written
    // as one chain in field order.
    Bytes& u16(uint16_t v) {
        b_.push_back(static_cast<uint8_t>(v));
        b_.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    // A text in the file ends at its NUL and has no length before it.
    Bytes& text(const std::string& s) {
        b_.insert(b_.end(), s.begin(), s.end());
        b_.push_back(0);
        return *this;
    }
    // Names in the file have a set width. A shorter one is padded with NULs, and a longer one
    // would be cut without a NUL at its end.
    Bytes& fixed(const std::string& s, size_t width) {
        std::string t = s;
        t.resize(width, '\0');
        b_.insert(b_.end(), t.begin(), t.end());
        return *this;
    }
    Bytes& add(const Bytes& o) {
        b_.insert(b_.end(), o.b_.begin(), o.b_.end());
        return *this;
    }
    size_t size() const { return b_.size(); }
    const std::vector<uint8_t>& data() const { return b_; }
    // Lets a test change single bytes after a block is finished, which is how most of the damaged
    // files are made.
    std::vector<uint8_t>& data() { return b_; }

private:
    std::vector<uint8_t> b_;
};

// The 26-byte dialog record.
Bytes DialogRecord(int row, int col, int height, int width, uint32_t colours, int box, int count, int focus) {
    Bytes b;
    // The colours stand at offset 12 (4 + 2 + 2 + 2 + 2) and the element count at 18. The damage
    // test reaches into the record by such offsets, so the field order matters.
    b.u32(0).i16(row).i16(col).u16(height).u16(width).u32(colours).u16(box).u16(count).u16(focus).u32(0);
    return b;
}

// A 24-byte element record; data is 0 or 1 (something follows).
Bytes ElementRecord(int row, int col, int hotKey, int exitCode, int kind, bool data, int up = -1, int down = -1,
                    int left = -1, int right = -1) {
    Bytes b;
    // The kind stands at offset 10. The value for "data follows" has a low half of 0, so a loader
    // has to look at all 32 bits to see that it is set.
    b.i16(row).i16(col).u16(1).u16(hotKey).i16(exitCode).u16(kind).u32(data ? 0x12340000 : 0);
    b.i16(up).i16(down).i16(left).i16(right);
    return b;
}

// A dialog block: name, size of the rest, names, then body (record,
// elements and data).
Bytes DialogBlock(const std::string& name, const std::vector<std::pair<std::string, int>>& names, const Bytes& body) {
    Bytes rest;
    // Each name takes 34 bytes, 32 for the text and 2 for the index of the element it stands for.
    for (const auto& [n, index] : names) rest.fixed(n, 32).u16(static_cast<uint16_t>(index));
    rest.add(body);
    Bytes b;
    // The block's own header is 32 + 2 + 2 + 2 = 38 bytes. The size in it counts what comes after
    // those: the names, the record, the elements and their data.
    b.fixed(name, 32).u16(static_cast<uint16_t>(rest.size())).u16(0).u16(static_cast<uint16_t>(names.size()));
    return b.add(rest);
}

// One directory entry and its bytes. The block may hold several dialog blocks one after the other,
// and dialogs has to say how many.
struct ModuleBytes {
    std::string name;
    int dialogs;
    Bytes block;
};

// A header of 20 bytes (14 + 2 + 2 + 2), then 19 bytes of directory for each module, then the
// module blocks in the same order.
Bytes DialogFile(const std::vector<ModuleBytes>& modules, uint16_t version = 0x0100) {
    Bytes f;
    f.fixed("Z6DLG Vers 1.0", 14);
    f.data().push_back(0x1A);
    f.data().push_back(0x00);
    f.u16(version).u16(static_cast<uint16_t>(modules.size()));
    // Offsets count from the end of the directory, so the first module is at 0 and each later one
    // starts where the one before it ends.
    uint32_t offset = 0;
    for (const ModuleBytes& m : modules) {
        f.fixed(m.name, 9).u32(offset).u32(static_cast<uint32_t>(m.block.size())).u16(static_cast<uint16_t>(m.dialogs));
        offset += static_cast<uint32_t>(m.block.size());
    }
    for (const ModuleBytes& m : modules) f.add(m.block);
    return f;
}

// The element kinds in one dialog, as records of the file and as the same
// records in memory.
enum : int { kNestedAt = 9 };

// All nineteen element records come first and their data after them. Nothing in the data says
// which element it belongs to, so its order and sizes have to follow the records exactly. Built
// holds the same values, and a change in one needs the same change in the other.
Bytes EveryKindBody() {
    Bytes b = DialogRecord(1, 2, 20, 70, 0, 1, 19, 2);
    b.add(ElementRecord(0, 1, 'N', 0, KindHotText, true));
    b.add(ElementRecord(1, 1, 0, 0, KindCharBlock, true));
    b.add(ElementRecord(3, 1, 'G', 4, KindButton, true));
    b.add(ElementRecord(0, 20, 'C', 0, KindCheckBox, true));
    b.add(ElementRecord(1, 20, 0, 0, KindRadioGroup, true));
    b.add(ElementRecord(0, 45, 0, 0, KindScrollBar, true));
    b.add(ElementRecord(4, 20, 'E', 0, KindEdit, true));
    b.add(ElementRecord(6, 1, 0, 0, KindLine, true));
    b.add(ElementRecord(7, 1, 0, 0, KindFrame, true));
    b.add(ElementRecord(7, 10, 0, 0, KindSubDialog, true));
    b.add(ElementRecord(11, 1, 0, 0, KindListBox, true));
    b.add(ElementRecord(11, 17, 0, 0, KindList, true));
    b.add(ElementRecord(16, 1, 'O', -1, KindDefaultButton, true));
    b.add(ElementRecord(11, 31, 0, 0, KindFetchListBox, true));
    b.add(ElementRecord(16, 12, 'I', 5, KindHotItem, true));
    b.add(ElementRecord(16, 22, 0, 0, KindUser, true));
    b.add(ElementRecord(4, 47, 0, 0, KindTextEditor, true));
    b.add(ElementRecord(19, 30, 0, 0, KindText, true));
    b.add(ElementRecord(11, 45, 0, 0, KindMarkList, true));
    // Their data, in element order.
    b.text("_Name:");
    // 2 rows of 3 columns need 2 * 3 = 6 characters, which is the length of "abcdef".
    b.u16(2).u16(3).u32(1).text("abcdef");
    b.text("_Go");
    b.u16(1).u32(1).text("_Check");
    // Both option records come before either label. The u32 values only say that something
    // follows; the options and labels are then read from the bytes behind them.
    b.u16(2).u16(1).u32(1).u16(0).u16('X').u32(1).u16(1).u16('Y').u32(1).text("_X-ray").text("_Yankee");
    b.u16(1).u16(4).u16(2);
    // The zeros in the u32 places are pointers the owner has to fill in, such as the text being
    // edited.
    b.u16(kEditText).u16(10).u16(0).u16(1000).u16(1).u32(0).u32(0).u16(0).u16(0).u16(0);
    b.u16(0).u16(20).u16(2);
    b.u16(3).u16(5).u16(1);
    // The nested dialog: its record, two elements and their texts.
    b.add(DialogRecord(9, 14, 2, 16, 1, 2, 2, 1));
    b.add(ElementRecord(0, 0, 0, 0, KindText, true)).add(ElementRecord(0, 8, 'S', 6, KindButton, true));
    b.text("inner").text("_Sub");
    b.u16(3).u16(12).u16(0).u16(1).u16(0).u16(2).u16(0).u32(0);
    b.u16(2).u16(10).u16(0).u16(0).u16(0).u32(0).u32(0).u32(0);
    b.text("_Ok");
    b.u16(2).u16(10).u16(1).u16(0).u16(0).u16(3).u16(1).u32(0);
    b.text("_Item");
    // The last value, 7, is the one handed to the draw callback, which shows it as the digit 7.
    b.u16(1).u16(4).u32(0).u32(0).u32(7);
    b.u16(3).u16(12).u16(0).u16(64).u32(0).u32(0).u32(0).u16(0).u16(0).u16(1).u16(0).u16(0).u16(0).u32(0).u32(0)
        .u16(0).u16(0);
    b.text("plain_text");
    b.u16(2).u16(10).u16(0).u16(1).u16(0).u32(0).u32(0).u32(0).u32(0);
    return b;
}

// What the owner of either dialog fills in: values, items and callbacks.
struct Owner {
    char edit[11] = "hello";
    const char* items[2] = {"first", "second"};
    char editorText[64] = "two\nlines";
    // snprintf is bounded by the size of the buffer the list lends, whatever the index.
    static void Fetch(void*, int index, char* out) { std::snprintf(out, kFetchBufferSize, "row %d", index); }
    static void Line(void*, Tui& t, const TuiDialog& d, int row, int col, int line, int width, uint16_t attr) {
        char text[32];
        // The number is padded to the full width, so the line's attribute covers every cell of its
        // row.
        std::snprintf(text, sizeof text, "%-*d", width, line);
        // Row and column count from the inside of the dialog, hence the dialog's position and 1
        // for its frame.
        ScrPutText(t.screen, d.col + 1 + col, d.row + 1 + row, text, attr);
    }
    // The callback has to be there, but no test in this group moves through the lists.
    static void Move(void*, uint16_t*) {}
    static void User(Tui& t, int col, int row, bool, bool, intptr_t value) {
        ScrPutChar(t.screen, col + 1, row + 1, static_cast<uint8_t>('0' + value), 0x4E);
    }

    void Fill(TuiEditField& f, TuiListBox& box, TuiList& list, TuiListBox& fetch, TuiUserElement& user,
              TuiTextEditor& editor, TuiList& marks) {
        f.value = edit;
        box.items = items;
        list.up = list.down = Move;
        list.drawLine = Line;
        fetch.fetch = Fetch;
        user.draw = User;
        editor.text = editorText;
        marks.up = marks.down = marks.mark = Move;
        marks.drawLine = Line;
    }
};

// The same dialog built in memory.
struct Built {
    // Repeats by hand what EveryKindBody writes as bytes. The elements keep pointers to other
    // members of the same object, so a copy of a Built would still point into the original.
    Built() {
        DlgInitElement(nestedElements[0], 0, 0, 1, 0, 0, KindText, inner, -1, -1, -1, -1);
        DlgInitElement(nestedElements[1], 0, 8, 1, 'S', 6, KindButton, sub, -1, -1, -1, -1);
        DlgInitDialog(nested, 9, 14, 2, 16, kDialogColours2, 2, 2, 1, nestedElements);
        edit.width = 10;
        edit.cursor = 1000;
        box = {3, 12, 0, 1, 0, 2, 0};
        list.rows = 2;
        list.width = 10;
        fetch = {2, 10, 1, 0, 0, 3, 1};
        user.rows = 1;
        user.columns = 4;
        user.userValue = 7;
        editor.rows = 3;
        editor.columns = 12;
        editor.capacity = 64;
        marks.rows = 2;
        marks.width = 10;
        marks.cursor = 1;
        // Comes after the plain values and sets only pointers. The owner is declared last but is
        // fully constructed by the time this body runs.
        owner.Fill(edit, box, list, fetch, user, editor, marks);
        TuiElement* e = elements;
        DlgInitElement(e[0], 0, 1, 1, 'N', 0, KindHotText, name, -1, -1, -1, -1);
        DlgInitElement(e[1], 1, 1, 1, 0, 0, KindCharBlock, &block, -1, -1, -1, -1);
        DlgInitElement(e[2], 3, 1, 1, 'G', 4, KindButton, go, -1, -1, -1, -1);
        DlgInitElement(e[3], 0, 20, 1, 'C', 0, KindCheckBox, &check, -1, -1, -1, -1);
        DlgInitElement(e[4], 1, 20, 1, 0, 0, KindRadioGroup, &radio, -1, -1, -1, -1);
        DlgInitElement(e[5], 0, 45, 1, 0, 0, KindScrollBar, &scroll, -1, -1, -1, -1);
        DlgInitElement(e[6], 4, 20, 1, 'E', 0, KindEdit, &edit, -1, -1, -1, -1);
        DlgInitElement(e[7], 6, 1, 1, 0, 0, KindLine, &line, -1, -1, -1, -1);
        DlgInitElement(e[8], 7, 1, 1, 0, 0, KindFrame, &frame, -1, -1, -1, -1);
        DlgInitElement(e[9], 7, 10, 1, 0, 0, KindSubDialog, &nested, -1, -1, -1, -1);
        DlgInitElement(e[10], 11, 1, 1, 0, 0, KindListBox, &box, -1, -1, -1, -1);
        DlgInitElement(e[11], 11, 17, 1, 0, 0, KindList, &list, -1, -1, -1, -1);
        DlgInitElement(e[12], 16, 1, 1, 'O', -1, KindDefaultButton, ok, -1, -1, -1, -1);
        DlgInitElement(e[13], 11, 31, 1, 0, 0, KindFetchListBox, &fetch, -1, -1, -1, -1);
        DlgInitElement(e[14], 16, 12, 1, 'I', 5, KindHotItem, item, -1, -1, -1, -1);
        DlgInitElement(e[15], 16, 22, 1, 0, 0, KindUser, &user, -1, -1, -1, -1);
        DlgInitElement(e[16], 4, 47, 1, 0, 0, KindTextEditor, &editor, -1, -1, -1, -1);
        DlgInitElement(e[17], 19, 30, 1, 0, 0, KindText, plain, -1, -1, -1, -1);
        DlgInitElement(e[18], 11, 45, 1, 0, 0, KindMarkList, &marks, -1, -1, -1, -1);
        // 19 elements with the focus on number 2, the Go button, as in the file's record.
        DlgInitDialog(dialog, 1, 2, 20, 70, kDialogColours1, 1, 19, 2, elements);
    }
    char name[7] = "_Name:", go[4] = "_Go", ok[4] = "_Ok", item[6] = "_Item", plain[11] = "plain_text";
    char inner[6] = "inner", sub[5] = "_Sub";
    TuiCharBlock block{2, 3, "abcdef"};
    TuiCheckBox check{1, "_Check"};
    TuiRadioOption options[2] = {{0, 'X', "_X-ray"}, {1, 'Y', "_Yankee"}};
    TuiRadioGroup radio{2, 1, options};
    TuiScrollBar scroll{1, 4, 2};
    TuiEditField edit;
    TuiLine line{0, 20, 2};
    TuiFrame frame{3, 5, 1};
    TuiElement nestedElements[2];
    TuiDialog nested;
    TuiListBox box, fetch;
    TuiList list, marks;
    TuiUserElement user;
    TuiTextEditor editor;
    TuiElement elements[19];
    TuiDialog dialog;
    Owner owner;
};

// Answers each box with Enter and keeps the screen it stood on.
class BoxWatcher final : public TuiBackend {
public:
    // Keeps a copy of the latest screen, which WaitInput turns into text once a box stands
    // waiting.
    void Present(const TuiScreen& s) override { shown = s; }
    bool WaitInput(uint32_t ms) override {
        // A short wait is let time out. Only a wait of a second or more is taken as a box standing
        // for its answer.
        if (ms < 1000) return false;
        std::string all;
        // Each row ends in a newline, so a text that Showed looks for cannot match across two
        // rows.
        for (int r = 0; r < kScreenRows; ++r) all += tuitest::Text(shown, 0, r, kScreenColumns) + "\n";
        boxes.push_back(all);
        // The same record is queued twice, the second time with keyDown false, so Enter is pressed
        // and let go.
        TuiInputRecord r;
        r.virtualKey = vk::kReturn;
        r.character = 13;
        pending.push_back(r);
        r.keyDown = false;
        pending.push_back(r);
        return true;
    }
    bool ReadInput(TuiInputRecord& r) override {
        if (pending.empty()) return false;
        r = pending.front();
        pending.erase(pending.begin());
        return true;
    }
    bool HasMouse() const override { return false; }

    // Looks through every box since the list was last cleared, so a test that checks several
    // messages has to clear boxes between them.
    bool Showed(const std::string& text) const {
        for (const std::string& b : boxes)
            if (b.find(text) != std::string::npos) return true;
        return false;
    }

    TuiScreen shown;
    std::vector<std::string> boxes;
    std::vector<TuiInputRecord> pending;
};

class DialogFileTest : public ::testing::Test {
protected:
    DialogFileTest() {
        std::random_device rd;
        // A random name keeps test runs that overlap in time from sharing a directory.
        dir_ = std::filesystem::temp_directory_path() / ("dlgfile-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        // The file name is appended to this directly, so it has to end in a separator.
        tui.programDir = dir_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
        tui.TuiColours = tuitest::TestColours();
        tui.DlgColours1 = tui.TuiColours.dialog1;
        tui.DlgColours2 = tui.TuiColours.dialog2;
        ScrClear(tui.screen, ' ', 0x07);
    }
    ~DialogFileTest() override {
        // Lets go of the dialog file first, because Windows does not delete a file that is still
        // open.
        tui.dialogFile.reset();
        std::error_code ec;
        // The error_code form does not throw when something cannot be removed, which matters in a
        // destructor.
        std::filesystem::remove_all(dir_, ec);
    }

    void Write(const Bytes& file) {
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before a test loads them. An earlier file is replaced.
        std::ofstream(tui.programDir + kDialogFileName, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(file.data().data()), static_cast<std::streamsize>(file.size()));
    }

    // Two modules: MAIN with a dialog of every kind and a small one, OTHER
    // with a dialog whose radio group has no options of its own and whose
    // second element has no data.
    Bytes Standard() {
        // MAIN comes before OTHER because modules are found by name only when the directory is in
        // byte order.
        ModuleBytes main{"MAIN", 2, {}};
        // The names are not in element order: each carries its own index, and "callbacks", for
        // example, stands for element 11, the plain list.
        main.block.add(DialogBlock("EVERY", {{"name", 0}, {"field", 6}, {"list", 10}, {"fetch", 13}, {"callbacks", 11},
                                             {"user", 15}, {"editor", 16}, {"marks", 18}, {"nested", kNestedAt}},
                                   EveryKindBody()));
        Bytes small = DialogRecord(2, 2, 3, 20, 1, 2, 1, 0);
        small.add(ElementRecord(0, 0, 0, 0, KindText, true)).text("small");
        main.block.add(DialogBlock("SMALL", {{"text", 0}}, small));
        ModuleBytes other{"OTHER", 1, {}};
        Bytes radios = DialogRecord(3, 3, 4, 20, 0, 1, 2, 0);
        radios.add(ElementRecord(0, 1, 0, 0, KindRadioGroup, true)).add(ElementRecord(3, 1, 0, 0, KindText, false));
        radios.u16(2).u16(0).u32(0);  // options: the owner's
        other.block.add(DialogBlock("RADIOS", {{"group", 0}, {"empty", 1}}, radios));
        return DialogFile({main, other});
    }

    std::filesystem::path dir_;
    store::StorePool pool;
    store::StoreLang lang{pool};
    BoxWatcher boxes;
    // Declared after pool, lang and boxes, which it is built from, so it is also destroyed before
    // them.
    Tui tui{pool, lang, boxes};
};

}  // namespace

TEST_F(DialogFileTest, ALoadedDialogDrawsTheCellsOfTheSameDialogBuiltInMemory) {
    Write(Standard());
    Built built;
    ASSERT_TRUE(DlgOpen(tui, built.dialog, true, true));
    // A copy, taken before DlgClose puts the cells beneath the dialog back.
    const TuiScreen expected = tui.screen;
    DlgClose(tui, built.dialog);

    TuiDialog* loaded = nullptr;
    // The extension is dropped, so "MAIN.DLG" finds the module MAIN.
    ASSERT_EQ(1, DlgGetDialog(tui, "MAIN.DLG", &loaded, "EVERY"));
    ASSERT_NE(nullptr, loaded);
    void* field = nullptr;
    void *list = nullptr, *fetch = nullptr, *callbacks = nullptr, *user = nullptr, *editor = nullptr, *marks = nullptr;
    // An element is found by its name and only after DlgGetDialog has loaded the module. What
    // comes back is the loaded record itself, so setting its pointers changes the dialog that is
    // opened below.
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &field, "field"));
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &list, "list"));
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &fetch, "fetch"));
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &callbacks, "callbacks"));
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &user, "user"));
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &editor, "editor"));
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &marks, "marks"));
    Owner owner;
    // The parameters follow the element order, so the plain list, named "callbacks", comes before
    // "fetch".
    owner.Fill(*static_cast<TuiEditField*>(field), *static_cast<TuiListBox*>(list), *static_cast<TuiList*>(callbacks),
               *static_cast<TuiListBox*>(fetch), *static_cast<TuiUserElement*>(user),
               *static_cast<TuiTextEditor*>(editor), *static_cast<TuiList*>(marks));
    // Texts and records the file holds are in place already.
    void* name = nullptr;
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &name, "name"));
    EXPECT_STREQ("_Name:", static_cast<const char*>(name));
    void* nested = nullptr;
    ASSERT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "EVERY", &nested, "nested"));
    EXPECT_EQ(2, static_cast<TuiDialog*>(nested)->elementCount);
    EXPECT_STREQ("_Sub", static_cast<const char*>(static_cast<TuiDialog*>(nested)->elements[1].data));

    // The loaded dialog has to start on the same blank screen as the built one, or the cells
    // around it would differ.
    ScrClear(tui.screen, ' ', 0x07);
    ASSERT_TRUE(DlgOpen(tui, *loaded, true, true));
    // Compared row by row so that a failure names the row and shows its text.
    for (int row = 0; row < kScreenRows; ++row) {
        EXPECT_EQ(tuitest::Text(expected, 0, row, kScreenColumns), tuitest::Text(tui.screen, 0, row, kScreenColumns))
            << "row " << row;
        EXPECT_EQ(tuitest::Attrs(expected, 0, row, kScreenColumns), tuitest::Attrs(tui.screen, 0, row, kScreenColumns))
            << "row " << row;
    }
    DlgClose(tui, *loaded);
    // A message box would mean that the loader had complained somewhere on the way.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DialogFileTest, RadioGroupsWithAndWithoutOptionsAndElementsWithoutData) {
    Write(Standard());
    TuiDialog* d = nullptr;
    ASSERT_EQ(1, DlgGetDialog(tui, "OTHER", &d, "RADIOS"));
    const auto* group = static_cast<TuiRadioGroup*>(d->elements[0].data);
    EXPECT_EQ(2, group->count);
    EXPECT_EQ(nullptr, group->options);  // the owner's to give
    EXPECT_EQ(nullptr, d->elements[1].data);
    // Starts as something other than null, so the null checked below has to come from the call.
    void* empty = reinterpret_cast<void*>(1);
    ASSERT_EQ(1, DlgGetElementData(tui, "OTHER", nullptr, "RADIOS", &empty, "empty"));
    EXPECT_EQ(nullptr, empty);
    TuiDialog* every = nullptr;
    ASSERT_EQ(1, DlgGetDialog(tui, "MAIN", &every, "EVERY"));
    // Element 4 is the radio group. Its options were in the file, so the loader has made the array
    // and the labels itself.
    const auto* radio = static_cast<TuiRadioGroup*>(every->elements[4].data);
    ASSERT_NE(nullptr, radio->options);
    EXPECT_STREQ("_X-ray", radio->options[0].label);
    EXPECT_STREQ("_Yankee", radio->options[1].label);
    EXPECT_EQ('Y', radio->options[1].hotKey);
    EXPECT_EQ(1, radio->options[1].selected);
    // The module's second dialog starts where the first one's data ends.
    TuiDialog* small = nullptr;
    ASSERT_EQ(1, DlgGetDialog(tui, "MAIN", &small, "SMALL"));
    EXPECT_STREQ("small", static_cast<const char*>(small->elements[0].data));
    // The 1 in the file's record has become the placeholder for the second colour set; DlgOpen
    // turns that into the set's address.
    EXPECT_EQ(kDialogColours2, small->colours);
}

TEST_F(DialogFileTest, UsesKeepAModuleUntilTheLastReleaseAndShowDialogNameCountsNone) {
    Write(Standard());
    TuiDialog *a = nullptr, *b = nullptr;
    ASSERT_EQ(1, DlgGetDialog(tui, "MAIN", &a, "SMALL"));
    // Another extension names the same module: it is not loaded again, and the second caller gets
    // the same dialog while the uses go up to 2.
    ASSERT_EQ(1, DlgGetDialog(tui, "MAIN.XYZ", &b, "SMALL"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(1, DlgReleaseModule(tui, "MAIN"));
    void* data = nullptr;
    // One of the two uses is left after the first release, so the module still answers.
    EXPECT_EQ(1, DlgGetElementData(tui, "MAIN", nullptr, "SMALL", &data, "text"));
    EXPECT_EQ(1, DlgReleaseModule(tui, "MAIN"));
    // Slots follow the directory, so MAIN is slot 0 and OTHER slot 1. The last release has emptied
    // it, which makes pointers such as a and b stale.
    EXPECT_FALSE(tui.dialogFile->slots[0].module);
    EXPECT_EQ(0, DlgGetElementData(tui, "MAIN", nullptr, "SMALL", &data, "text"));
    EXPECT_TRUE(boxes.Showed("Dialog MAIN SMALL not loaded before element text"));

    // Loaded for its name only: not in use.
    TuiDialog* shown = DlgShowDialogName(tui, 1, 0);
    ASSERT_NE(nullptr, shown);
    // The module name takes 9 columns and the dialog name 20, which makes 29.
    EXPECT_EQ("OTHER    RADIOS              ", tuitest::Text(tui.screen, 0, 0, 29));
    EXPECT_EQ("0F*29", tuitest::Attrs(tui.screen, 0, 0, 29));
    // A position past the last dialog or the last module gives null.
    EXPECT_EQ(nullptr, DlgShowDialogName(tui, 1, 1));
    EXPECT_EQ(nullptr, DlgShowDialogName(tui, 2, 0));
    // The call above loaded OTHER without counting a use, so element data is still refused.
    EXPECT_EQ(0, DlgGetElementData(tui, "OTHER", nullptr, "RADIOS", &data, "group"));

    ASSERT_EQ(1, DlgGetDialog(tui, "MAIN", &a, "SMALL"));
    ASSERT_EQ(1, DlgGetDialog(tui, "OTHER", &b, "RADIOS"));
    // Empties each slot whatever its count, without waiting for the releases.
    DlgFreeModules(tui);
    EXPECT_FALSE(tui.dialogFile->slots[0].module);
    EXPECT_FALSE(tui.dialogFile->slots[1].module);
    EXPECT_EQ(0, tui.dialogFile->slots[0].uses);
    // A closed file opens again for a module that is not loaded.
    DlgFileClose(tui);
    EXPECT_EQ(1, DlgGetDialog(tui, "MAIN", &a, "SMALL"));
}

TEST_F(DialogFileTest, EachMessage) {
    struct Case {
        const char* what;
        const char* module;
        const char* dialog;
        const char* element;  // null: DlgGetDialog
        const char* message;
    } cases[] = {
        {"no such module", "NONE", "SMALL", nullptr, "Dialog module NONE not found."},
        {"no such dialog", "MAIN", "LARGE", nullptr, "Dialog MAIN LARGE not found."},
        {"names are exact", "MAIN", "small", nullptr, "Dialog MAIN small not found."},
        {"no such element", "MAIN", "SMALL", "nothing", "Dialog element MAIN SMALL nothing not found."},
        {"not in use", "OTHER", "RADIOS", "group", "Dialog OTHER RADIOS not loaded before element group"},
    };
    Write(Standard());
    TuiDialog* d = nullptr;
    // The missing element can be reported only for a module that is in use. OTHER is left unloaded
    // on purpose for the last case.
    ASSERT_EQ(1, DlgGetDialog(tui, "MAIN", &d, "SMALL"));
    for (const Case& k : cases) {
        // Showed would otherwise find the message of an earlier case.
        boxes.boxes.clear();
        void* data = nullptr;
        const int answer = k.element ? DlgGetElementData(tui, k.module, nullptr, k.dialog, &data, k.element)
                                     : DlgGetDialog(tui, k.module, &d, k.dialog);
        EXPECT_EQ(0, answer) << k.what;
        EXPECT_TRUE(boxes.Showed(k.message)) << k.what;
    }

    // The open file is let go before it is removed; the next DlgFileOpen then has to look for it
    // on disk.
    tui.dialogFile.reset();
    std::filesystem::remove(tui.programDir + kDialogFileName);
    boxes.boxes.clear();
    EXPECT_EQ(0, DlgFileOpen(tui));
    EXPECT_TRUE(boxes.Showed("Can't open dialog file"));

    // One above the version 0x0100 that DialogFile writes by default.
    Bytes wrongVersion = DialogFile({}, 0x0101);
    Bytes wrongSignature = DialogFile({});
    // Offset 14 is the 0x1A right after the fourteen characters of the signature.
    wrongSignature.data()[14] = 0x1B;
    Bytes shortHeader = DialogFile({});
    // One byte less than the full header of 20.
    shortHeader.data().resize(19);
    for (const Bytes* file : {&wrongVersion, &wrongSignature, &shortHeader}) {
        Write(*file);
        boxes.boxes.clear();
        EXPECT_EQ(0, DlgFileOpen(tui));
        EXPECT_TRUE(boxes.Showed("Invalid dialog file"));
        // A refused file must not stay open behind the message.
        EXPECT_FALSE(tui.dialogFile->file.is_open());
    }
}

TEST_F(DialogFileTest, ModulesFoundOnlyInByteOrder) {
    Bytes small = DialogRecord(2, 2, 3, 20, 0, 1, 1, 0);
    small.add(ElementRecord(0, 0, 0, 0, KindText, true)).text("x");
    // One block serves all the modules; only their names in the directory differ.
    const Bytes block = DialogBlock("ONE", {}, small);
    // "B" < "a" in byte order: this directory is sorted, the other is not.
    Write(DialogFile({{"B", 1, block}, {"a", 1, block}}));
    TuiDialog* d = nullptr;
    EXPECT_EQ(1, DlgGetDialog(tui, "a", &d, "ONE"));
    EXPECT_EQ(1, DlgGetDialog(tui, "B", &d, "ONE"));
    tui.dialogFile.reset();
    Write(DialogFile({{"Z", 1, block}, {"M", 1, block}, {"A", 1, block}}));
    EXPECT_EQ(1, DlgGetDialog(tui, "M", &d, "ONE"));
    // M stands in the middle and is found, although the directory is out of order. A sorts before
    // M, so the search goes on in the lower half, where only Z is, and gives up.
    EXPECT_EQ(0, DlgGetDialog(tui, "A", &d, "ONE"));
}

// Damage of every size, count and offset the loader checks: the module
// stays unloaded and nothing is read past what the file holds.
TEST_F(DialogFileTest, DamagedModulesAreInvalidAndStayUnloaded) {
    // The count goes into the record as given while just one element is written, so it can claim
    // more than there is. The tail follows raw, with no NUL added.
    auto small = [](uint16_t elementCount, const std::string& tail) {
        Bytes b = DialogRecord(2, 2, 3, 20, 0, 1, elementCount, 0);
        b.add(ElementRecord(0, 0, 0, 0, KindText, true));
        b.data().insert(b.data().end(), tail.begin(), tail.end());
        return b;
    };
    // The length 3 keeps the NUL inside the string. The rest of this block is 34 + 26 + 24 + 3 =
    // 87 bytes.
    const Bytes good = DialogBlock("ONE", {{"t", 0}}, small(1, std::string("ok\0", 3)));
    struct Case {
        const char* what;
        Bytes block;
        int dialogs;
        uint32_t sizeDelta;  // added to the directory's size
    };
    Bytes wrongSize = good;
    // Offset 32 is the low byte of the size, behind the name, so 87 becomes 88.
    wrongSize.data()[32] += 1;  // the rest's size one more than it holds
    Bytes unterminated = DialogBlock("ONE", {}, small(1, "no nul"));
    // Forty elements would take 40 * 24 = 960 bytes, and only 27 follow the dialog record.
    Bytes tooManyElements = DialogBlock("ONE", {}, small(40, std::string("ok\0", 3)));
    // With a single element, 0 is the only valid index.
    Bytes badIndex = DialogBlock("ONE", {{"t", 1}}, small(1, std::string("ok\0", 3)));
    Bytes badKind = good;
    // 38 bytes of block header, 34 for the one name and 26 of dialog record lead to the element,
    // whose kind is at offset 10.
    badKind.data()[38 + 34 + 26 + 10] = 19;
    Bytes badColours = good;
    // Past the header and the name, the colours are at offset 12 of the dialog record.
    badColours.data()[38 + 34 + 12] = 2;
    Bytes shortCharBlock;
    {
        Bytes b = DialogRecord(2, 2, 3, 20, 0, 1, 1, 0);
        // 2 * 3 asks for six characters, and the text ends after three.
        b.add(ElementRecord(0, 0, 0, 0, KindCharBlock, true)).u16(2).u16(3).u32(1).text("abc");
        shortCharBlock = DialogBlock("ONE", {}, b);
    }
    Bytes radioPastEnd;
    {
        Bytes b = DialogRecord(2, 2, 3, 20, 0, 1, 1, 0);
        // 500 options of 8 bytes each would need 4000 bytes, and none follow.
        b.add(ElementRecord(0, 0, 0, 0, KindRadioGroup, true)).u16(500).u16(0).u32(1);
        radioPastEnd = DialogBlock("ONE", {}, b);
    }
    Bytes wideList;
    {
        Bytes b = DialogRecord(2, 2, 3, 20, 0, 1, 1, 0);
        b.add(ElementRecord(0, 0, 0, 0, KindFetchListBox, true)).u16(2).u16(81).u16(0).u16(0).u16(0).u16(0).u16(0).u32(0);
        wideList = DialogBlock("ONE", {}, b);
    }
    Bytes deepNesting;
    {
        Bytes inner = DialogRecord(0, 0, 1, 1, 0, 1, 1, 0);
        inner.add(ElementRecord(0, 0, 0, 0, KindText, true)).text("x");
        // Each turn wraps the dialog so far as the data of a new one's only element, so ten turns
        // end eleven dialogs deep.
        for (int i = 0; i < 10; ++i) {
            Bytes outer = DialogRecord(0, 0, 1, 1, 0, 1, 1, 0);
            outer.add(ElementRecord(0, 0, 0, 0, KindSubDialog, true)).add(inner);
            inner = outer;
        }
        deepNesting = DialogBlock("ONE", {}, inner);
    }
    const Case cases[] = {
        {"the module read short", good, 1, 5},
        {"a second dialog past the module", good, 2, 0},
        {"a size that does not cover the dialog", wrongSize, 1, 0},
        {"a text without its NUL", unterminated, 1, 0},
        {"more elements than bytes", tooManyElements, 1, 0},
        {"an element name of no element", badIndex, 1, 0},
        {"a kind past 18", badKind, 1, 0},
        {"colours other than 0 and 1", badColours, 1, 0},
        {"characters fewer than the block", shortCharBlock, 1, 0},
        {"radio options past the module", radioPastEnd, 1, 0},
        {"a list wider than its fetch buffer", wideList, 1, 0},
        {"dialogs nested too deep", deepNesting, 1, 0},
    };
    for (const Case& k : cases) {
        Bytes file = DialogFile({{"M", k.dialogs, k.block}});
        // The 20-byte header, then the first entry's name (9) and offset (4), lead to its size.
        const size_t sizeAt = 20 + 13;
        const uint32_t size = static_cast<uint32_t>(k.block.size()) + k.sizeDelta;
        // Writes the size again, low byte first. With a delta of 5 the directory promises five
        // bytes more than the file has; with 0 it is unchanged.
        for (int i = 0; i < 4; ++i) file.data()[sizeAt + i] = static_cast<uint8_t>(size >> (8 * i));
        Write(file);
        // Drops the file state of the case before, so the next DlgGetDialog opens and reads the
        // new bytes.
        tui.dialogFile.reset();
        boxes.boxes.clear();
        TuiDialog* d = nullptr;
        EXPECT_EQ(0, DlgGetDialog(tui, "M", &d, "ONE")) << k.what;
        EXPECT_TRUE(boxes.Showed("Invalid dialog file")) << k.what;
        // A module that fails partway must not be left in its slot, where a later call would take
        // it as loaded.
        EXPECT_FALSE(tui.dialogFile->slots[0].module) << k.what;
    }
    // The undamaged block loads by the same route, so the refusals above come from the damage and
    // not from the way these files are built.
    Write(DialogFile({{"M", 1, good}}));
    tui.dialogFile.reset();
    TuiDialog* d = nullptr;
    EXPECT_EQ(1, DlgGetDialog(tui, "M", &d, "ONE"));
}
