// The note tools over a card in this process: the clipboard's two forms
// and pasting them, a text file written and read, replace all through the
// replace dialog, the sort from the menu, and the word count.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "contact/automation/service.h"
#include "contact/card/cardmacros.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/notes/logic/notetools.h"
#include "contact/notes/notes.h"
#include "contact/notes/notetoolstate.h"
#include "contact/notes/tests/notefixture.h"
#include "common/printing.h"
#include "platform/cvndlg.h"

namespace contact {
namespace {

using cardfixture::CardsFixture;

// Drives the note commands through macro numbers and menu messages on a live card, then reads the
// results back from the note buffer, the clipboard, files or an enhanced metafile. Message boxes
// go to a script that presses OK and keeps their text in g_shown, so a test can check the last box
// without waiting for a user. A test first calls Pad, which opens a numbered notepad and keeps in
// opening_ the offset where its own text begins; Whole then reads from there. The metafile reader
// at the end follows font selection to tell bold text from normal.
std::vector<std::string> g_shown;
// Beeps are answered but not kept, so g_shown.back() is the last box with a message. A box without
// text is kept as an empty string.
int CALLBACK Answer(const CvnMsgShown* shown, void*) {
    if (shown->kind != CVNMSG_BEEP) g_shown.push_back(shown->text ? shown->text : "");
    return IDOK;
}

using notetest::Stamp;

class NoteToolsTest : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        // g_shown is global and would otherwise carry boxes over from the test before.
        g_shown.clear();
        Start();
        card_ = OpenAt(base_, 0, 0);
        ASSERT_NE(nullptr, card_);
        // The script is set before the notepad opens, so a box shown while it opens is answered
        // too.
        CvnMsgSetScript(Answer, nullptr);
        ASSERT_TRUE(NoteOpenNotepad(frame_, card_));
    }
    // Looked up on each call, so it follows the notepad that Pad opened last.
    HWND Note() { return NoteActiveNoteWindow(NoteFrameOfCard(card_)); }
    notes::NoteBuffer& Buffer() { return *NoteWindowBuffer(Note()); }
    MacroAnswer Call(uint16_t number, std::vector<MacroValue> args) {
        MacroCall c;
        c.frame = frame_;
        c.card = card_;
        // Workers count their arguments from 1, so a filler takes index 0 and the caller's first
        // value lands at index 1.
        c.args.push_back(MacroValue{true});
        for (MacroValue& v : args) c.args.push_back(v);
        return FindCardMacroFunction(number)->worker(c);
    }
    static MacroValue Num(int32_t n) { return MacroValue{true, n}; }
    static MacroValue Str(const std::string& s) {
        MacroValue v{true};
        v.text = s;
        return v;
    }
    // A failed ASSERT leaves just this helper; the calling test goes on.
    void Text(const std::string& s) { ASSERT_EQ(0, Call(1153, {Str(s)}).code); }
    void NewLine() { ASSERT_EQ(0, Call(1154, {}).code); }
    // A notepad of its own for each part, its text after the opening stamp.
    void Pad(int n) {
        ASSERT_EQ(0, Call(1152, {Num(n)}).code);
        notes::NoteBufferGotoEnd(Buffer());
        // Taken at the end of the new notepad, before a test adds text, so the opening stamp lies
        // below this offset.
        opening_ = Buffer().caret_offset;
        // These flags decide what a stamp shows as text: the user and the name, as in "(ANNA) -
        // Acme Ltd ", with no date.
        Buffer().flags = notes::kPadShowUser | notes::kPadShowName;
    }
    std::string Whole() { return WholeFrom(opening_); }
    // Steps through the notepad from its start and then puts the caret back, so reading does not
    // disturb a test that checks the caret. from is an offset in the notepad's text and must not
    // lie past its end, or substr throws.
    std::string WholeFrom(int32_t from) {
        notes::NoteBuffer& b = Buffer();
        const int32_t kept = b.caret_offset;
        notes::NoteBufferGotoStart(b);
        std::string out;
        while (!notes::NoteBufferAtTextEnd(b)) {
            // One step forward passes a whole stamp, so its 40 bytes are copied together; other
            // text goes byte by byte.
            int n = notes::NoteBufferIsStampAt(b, b.caret) ? 40 : 1;
            out.append(reinterpret_cast<const char*>(b.text.data()) + b.caret, n);
            notes::NoteBufferStepForward(b);
        }
        notes::NoteBufferSeek(b, kept);
        return out.substr(static_cast<size_t>(from));
    }
    std::string File(const std::string& name) { return inst_.sharedDir() + "\\" + name; }
    HWND card_ = nullptr;
    int32_t opening_ = 0;
};

TEST_F(NoteToolsTest, CopyGivesBothFormsAndOnlyOurOwnCarriesStamps) {
    Pad(2);
    ASSERT_EQ(0, Call(1155, {Num(726500), Num(600), Str("ANNA"), Str("Acme Ltd")}).code);
    Text("Visit done");
    NewLine();
    Text("next");
    notes::NoteBuffer& b = Buffer();
    // The selection runs from the anchor to the caret, which Text left at the end, so the opening
    // stamp stays out of the copy.
    b.anchor = opening_;
    b.marked = true;
    SendMessageA(frame_, WM_COMMAND, CMD_NOTE_COPY, 0);
    const std::string stamp = Stamp(726500, 600, "ANNA", "Acme Ltd");
    ASSERT_TRUE(OpenClipboard(frame_));
    auto data = [](UINT format) {
        HGLOBAL h = GetClipboardData(format);
        const char* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
        std::string s = p ? std::string(p, GlobalSize(h)) : "<none>";
        if (p) GlobalUnlock(h);
        // GlobalSize may be larger than the size asked for, so trailing zeros are cut: "next"
        // followed by three zeros gives "next". A block of zeros gives an empty string, since npos
        // + 1 is 0.
        return s.substr(0, s.find_last_not_of('\0') + 1);
    };
    const std::string own = data(RegisterClipboardFormatA("CVNNOTES")), plain = data(CF_TEXT);
    CloseClipboard();
    // The own format keeps the 40 stamp bytes and the bare line feed; CF_TEXT has the stamp's
    // shown text and a carriage return before the line feed.
    EXPECT_EQ(stamp + "Visit done\nnext", own);
    EXPECT_EQ("(ANNA) - Acme Ltd Visit done\r\nnext", plain);

    // Pasted into another notepad: a real stamp with the same values.
    Pad(3);
    SendMessageA(frame_, WM_COMMAND, CMD_NOTE_PASTE, 0);
    EXPECT_EQ(stamp + "Visit done\nnext", Whole());
    // The stamp test takes an index into the loaded text, so the offset is lowered by
    // window_start.
    EXPECT_TRUE(notes::NoteBufferIsStampAt(Buffer(), static_cast<uint32_t>(opening_ - Buffer().window_start)));

    // Plain text with a 12, 38 bytes and a 13 is text, never a stamp.
    ASSERT_TRUE(OpenClipboard(frame_));
    // Drops the CVNNOTES data of the earlier copy, so the paste below finds nothing but the plain
    // text.
    EmptyClipboard();
    // 1 + 38 + 1 bytes make 40, the length of a real stamp, so length and end bytes alone would
    // match.
    const std::string forged = "\x0c" + std::string(38, 'y') + "\x0d";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, forged.size() + 1);
    std::memcpy(GlobalLock(h), forged.c_str(), forged.size() + 1);
    GlobalUnlock(h);
    // The clipboard owns the block from here on, so it is not freed.
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    Pad(4);
    ASSERT_EQ(0, Call(1162, {}).code);
    // The 12 has become a space and the 13 a line feed.
    EXPECT_EQ(" " + std::string(38, 'y') + "\n", Whole());
}

TEST_F(NoteToolsTest, TextFileIsWrittenByTheTableAndReadAsLines) {
    Pad(2);
    ASSERT_EQ(0, Call(1155, {Num(726500), Num(600), Str("ANNA"), Str("Acme Ltd")}).code);
    Text("Visit");
    NewLine();
    std::string words;
    // Ten words of 6 bytes and thirty of 7, blanks included, make 270 bytes, too long for one
    // screen line.
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    Text(words + "end");  // wraps with soft breaks on the screen
    ASSERT_EQ(0, Call(1155, {Num(726501), Num(0), Str("BEN"), Str("")}).code);
    Text("x");
    notes::NoteBuffer& b = Buffer();
    // Makes sure soft breaks are really there; otherwise the file check below could not show that
    // they are left out.
    ASSERT_NE(std::string::npos, Whole().find('\x0e'));
    // All notes with stamps: the opening stamp's text first, then ours.
    const std::string name = File("notes.txt");
    ASSERT_EQ(0, Call(1164, {Str(name), Num(0), Num(2), Num(1)}).code);
    std::ifstream in(name, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    // The opening stamp is not set by the test, so its text is asked from the buffer.
    const std::string opening = notes::NoteStampText(b, 0);
    // BEN's stamp follows "end" on the same line because no NewLine came between them.
    EXPECT_EQ(opening + "\r\n" + "(ANNA) - Acme Ltd Visit\r\n" + words + "end(BEN) x", written);
    // Without stamps, the current note only.
    ASSERT_EQ(0, Call(1164, {Str(name), Num(0), Num(1), Num(0)}).code);
    std::ifstream again(name, std::ios::binary);
    EXPECT_EQ("x", std::string((std::istreambuf_iterator<char>(again)), {}));
    // A name over 80 characters is refused, not cut.
    EXPECT_EQ(2, Call(1164, {Str(File(std::string(81, 'n'))), Num(0), Num(2), Num(1)}).code);

    Pad(3);
    const std::string read = File("read.txt");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. Binary mode keeps the mixed line ends as given.
    std::ofstream(read, std::ios::binary) << "a\r\nb\nc";
    const int32_t lines = Buffer().line_count;
    ASSERT_EQ(0, Call(1163, {Str(read)}).code);
    EXPECT_EQ("a\nb\nc", Whole());
    // Two line ends, one "\r\n" and one "\n", add two lines.
    EXPECT_EQ(lines + 2, Buffer().line_count);
    EXPECT_EQ(2, Call(1163, {Str(File("missing.txt"))}).code);
    ASSERT_FALSE(g_shown.empty());
    EXPECT_NE(std::string::npos, g_shown.back().find("Can't open file"));
}

TEST_F(NoteToolsTest, ReplaceAllThroughTheDialogEndsTheRunAndEnablesTheFrame) {
    Pad(2);
    Text("ABC Abc aBc");
    notes::NoteBufferSeek(Buffer(), opening_);
    MacroAnswer a = Call(1169, {Str("abc"), Str("xyz")});
    EXPECT_TRUE(a.later);
    NoteToolsShared& s = NoteShared();
    ASSERT_NE(nullptr, s.findWindow);
    EXPECT_FALSE(IsWindowEnabled(frame_));
    // SendMessage returns after the command has been handled, so the checks can follow at once.
    SendMessageA(frame_, WM_COMMAND, CVNFIND_REPLACEALL, reinterpret_cast<LPARAM>(s.findWindow));
    // The replacement takes over the case of what it replaces: capitals throughout, or a first
    // capital. "aBc" fits neither and gets "xyz" as typed.
    EXPECT_EQ("XYZ Xyz xyz", Whole());
    EXPECT_EQ(nullptr, s.findWindow);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    // Find with no match ends its run at once; a closed notepad ends one.
    EXPECT_TRUE(Call(1168, {Str("nothing")}).later);
    SendMessageA(frame_, WM_COMMAND, CVNFIND_NEXT, 0);
    EXPECT_EQ(nullptr, s.findWindow);
    EXPECT_TRUE(Call(1168, {}).later);
    // The run must be open here, or the null check after closing the notepad would prove nothing.
    ASSERT_NE(nullptr, s.findWindow);
    ASSERT_EQ(0, Call(1151, {}).code);  // CloseNotepad
    EXPECT_EQ(nullptr, s.findWindow);
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

TEST_F(NoteToolsTest, SortFromTheMenuAndTheWordCount) {
    Pad(2);
    for (int day : {3, 1, 2}) {
        ASSERT_EQ(0, Call(1155, {Num(day), Num(0), Str("ANNA"), Str("")}).code);
        Text("day" + std::to_string(day));
    }
    // The caret in "day1" stays in its entry.
    notes::NoteBufferSeek(Buffer(), opening_ + 44 + 42);
    SendMessageA(frame_, WM_COMMAND, CMD_NOTE_SORT, 0);
    // The opening stamp (today) sorts last, after days 1, 2 and 3.
    const std::string whole = WholeFrom(0);
    EXPECT_EQ(0u, whole.find(Stamp(1, 0, "ANNA", "") + "day1" + Stamp(2, 0, "ANNA", "") + "day2" +
                             Stamp(3, 0, "ANNA", "") + "day3"));
    ASSERT_FALSE(g_shown.empty());
    EXPECT_EQ("Notepad sort completed.", g_shown.back());
    // "day1" now starts the notepad, so the caret's 42 bytes into the entry are its whole offset.
    EXPECT_EQ(42, Buffer().caret_offset);
    EXPECT_EQ(0, Call(1158, {}).code);

    Pad(3);
    Text("one, two  three 42");
    const int32_t caret = Buffer().caret_offset;
    MacroAnswer n = Call(1171, {});
    EXPECT_EQ(0, n.code);
    EXPECT_EQ(MacroValueType::kNumber, n.type);
    // The double blank adds no word and "42" is not counted.
    EXPECT_EQ(3, n.number);
    EXPECT_EQ(caret, Buffer().caret_offset);
    SendMessageA(frame_, WM_COMMAND, CMD_NOTE_WORDS, 0);
    EXPECT_EQ("3 words in notepad", g_shown.back());
}

}  // namespace
}  // namespace contact

namespace contact {
namespace {

// The texts an enhanced metafile draws, with the weight of the font they
// were drawn in and where.
struct Drawn {
    std::string text;
    // Stays 0 until a font created in the metafile has been selected.
    int weight;
    int x, y;
};

// Reads the records without playing them. Text records do not name their font, so the callback
// remembers the weight of the font selected last and gives it to the texts that follow.
std::vector<Drawn> TextsOf(HENHMETAFILE emf) {
    struct State {
        // Keyed by the metafile's own object number; a number used again for a new font takes the
        // new weight.
        std::map<DWORD, int> weights;
        int weight = 0;
        std::vector<Drawn> drawn;
    } st;
    EnumEnhMetaFile(
        nullptr, emf,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) -> int {
            State& s = *reinterpret_cast<State*>(p);
            if (r->iType == EMR_EXTCREATEFONTINDIRECTW) {
                auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(r);
                s.weights[f->ihFont] = f->elfw.elfLogFont.lfWeight;
            } else if (r->iType == EMR_SELECTOBJECT) {
                auto it = s.weights.find(reinterpret_cast<const EMRSELECTOBJECT*>(r)->ihObject);
                // Pens, brushes and stock objects are selected by the same record; they are not in
                // the map and leave the weight as it is.
                if (it != s.weights.end()) s.weight = it->second;
            } else if (r->iType == EMR_EXTTEXTOUTW) {
                auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(r);
                // offString counts bytes from the start of the record, hence the step through
                // BYTE. The text has no closing zero, so nChars sets its length.
                const auto* w = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(r) + t->emrtext.offString);
                std::string text;
                for (DWORD i = 0; i < t->emrtext.nChars; ++i) text += static_cast<char>(w[i]);
                s.drawn.push_back({text, s.weight, t->emrtext.ptlReference.x, t->emrtext.ptlReference.y});
            } else if (r->iType == EMR_EXTTEXTOUTA) {
                auto* t = reinterpret_cast<const EMREXTTEXTOUTA*>(r);
                const char* a = reinterpret_cast<const char*>(r) + t->emrtext.offString;
                s.drawn.push_back({std::string(a, t->emrtext.nChars), s.weight, t->emrtext.ptlReference.x,
                                   t->emrtext.ptlReference.y});
            }
            // A return of 0 would end the enumeration early.
            return 1;
        },
        &st, nullptr);
    return st.drawn;
}

TEST_F(NoteToolsTest, PrintingDrawsEachStampBoldAtTheStartOfItsLine) {
    Pad(2);
    ASSERT_EQ(0, Call(1155, {Num(726500), Num(600), Str("ANNA"), Str("Acme Ltd")}).code);
    Text("Visit");
    NewLine();
    ASSERT_EQ(0, Call(1155, {Num(726501), Num(0), Str("BEN"), Str("")}).code);
    Text("Call back");
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, dc);
    RECT area = {};
    PrintPageArea(dc, &area);
    ASSERT_EQ(1, NotePrintPages(Note(), dc, true, 1, false));
    // The metafile can be read only once its device context is closed. The texts are copied out,
    // so it can be deleted right after.
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    std::vector<Drawn> d = TextsOf(emf);
    DeleteEnhMetaFile(emf);
    // The opening stamp's line, then each of ours: the stamp bold at the
    // left edge, its text after it on the same line in the normal weight.
    ASSERT_GE(d.size(), 4u);
    const size_t n = d.size();
    const Drawn& s1 = d[n - 4];
    const Drawn& t1 = d[n - 3];
    const Drawn& s2 = d[n - 2];
    const Drawn& t2 = d[n - 1];
    EXPECT_EQ("(ANNA) - Acme Ltd ", s1.text);
    EXPECT_EQ(FW_BOLD, s1.weight);
    EXPECT_EQ(area.left, s1.x);
    EXPECT_EQ("Visit", t1.text);
    EXPECT_EQ(FW_NORMAL, t1.weight);
    EXPECT_EQ(s1.y, t1.y);
    EXPECT_GT(t1.x, s1.x);
    EXPECT_EQ("(BEN) ", s2.text);
    EXPECT_EQ(FW_BOLD, s2.weight);
    EXPECT_EQ(area.left, s2.x);
    EXPECT_GT(s2.y, s1.y);
    EXPECT_EQ("Call back", t2.text);
    EXPECT_EQ(s2.y, t2.y);
    // The caret is back and the text unchanged.
    EXPECT_EQ(Stamp(726500, 600, "ANNA", "Acme Ltd") + "Visit\n" + Stamp(726501, 0, "BEN", "") + "Call back", Whole());
}

}  // namespace
}  // namespace contact
