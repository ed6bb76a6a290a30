// The clip download in this process on a throw-away installation: records
// pasted from the clipboard into another database back whole, a single
// pasted record shown at once, a clip file's records stamped with their
// history event, damaged and foreign files, and a merge whose temporary
// database cannot be made.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "contact/automation/service.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/logic/clipfmt.h"
#include "contact/records/logic/mergepurgedef.h"
#include "contact/records/records.h"
#include "contact/records/tests/clipstream.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using namespace cardfixture;
using cliptest::Card;

// Runs ClipDownload inside the test process and checks the card's database, the message boxes and
// the frame. A test calls Start, opens a card with OpenAt, and then puts a stream or text on the
// clipboard or writes a clip file, before it starts the download directly, by menu command, by
// macro function or by execute string. Added then separates the new records from those of the
// fixture, and g_shown holds the boxes that came up. The two cards here give the expected totals
// of two records and three contacts.
std::vector<Card> Cards() {
    Card a;
    a.company = "Quay Traders";
    a.contacts = {"Ida Quay", "Jon Reef"};
    a.keywords = {"PORT"};
    a.notes = {{0, "ship on monday"}, {5, std::string(300, 'q')}};
    a.history = {"met at the fair"};
    Card b;
    b.company = "Reef Supplies";
    b.contacts = {"Kay Reef"};
    return {a, b};
}

// The source is closed before its scratch folder goes out of scope, and the bytes returned do not
// depend on it any more.
std::vector<uint8_t> StreamOf(const std::vector<Card>& cards) {
    cardtest::ScratchFolder dir;
    HDB src = CREATE_DB(dir.file("SRC").c_str(), "", "Source", nullptr, 2, 0);
    for (const Card& c : cards) cliptest::AddCard(src, c);
    std::vector<uint8_t> s = cliptest::StreamOf(src);
    CLOSE_DB(src);
    return s;
}

class ClipDownloadWin : public CardsFixture {
protected:
    // The clipboard block is a head with the single flag and the count, then the items, then an
    // end item. The count is taken from the caller and not worked out from the stream, so the two
    // must be kept in step. Registering a format name that exists returns the same number, so the
    // download finds this block by name.
    void PutRecords(const std::vector<uint8_t>& stream, bool single, uint32_t count) {
        std::vector<uint8_t> block(clip::RecordsHead::kSize);
        codec::put<clip::RecordsHead::Single>(block.data(), single ? 1 : 0);
        codec::put<clip::RecordsHead::Count>(block.data(), count);
        block.insert(block.end(), stream.begin(), stream.end());
        block.push_back(clip::kItemEnd);
        Put(RegisterClipboardFormatA("CVNRECORDS"), block);
    }
    void Put(UINT format, const std::vector<uint8_t>& bytes) {
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(OpenClipboard(frame_));
        // Emptying makes frame_ the owner of the clipboard and removes the other formats, so a
        // test that puts "CSV" does not find CVNRECORDS of an earlier one.
        EmptyClipboard();
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        // Once this call succeeds the system owns the memory, so it is not freed here. The
        // clipboard needs a movable block, and it must be unlocked by now.
        SetClipboardData(format, h);
        CloseClipboard();
    }
    // The count goes into the header independently of the stream, which lets a case write 0 in
    // front of real items. No end item is added, unlike in PutRecords. The same name overwrites
    // the earlier file, so tests with several files pass their own names.
    std::string WriteClipFile(const std::string& description, uint32_t count, const std::vector<uint8_t>& stream,
                              const std::string& name = "SPRING") {
        std::vector<uint8_t> bytes(clip::ClipFileHeader::kSize);
        clip::ClipHeaderWrite(bytes.data(), description, count);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        const std::string path = Data() + "\\" + name + ".CLP";
        // The stream object is a temporary and closes the file at the end of this statement, so
        // the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // The records of the card's database beyond the four of the fixture.
    std::vector<uint32_t> Added(HWND card) {
        std::vector<uint32_t> all = cliptest::Records(CardGetDatabase(card)), out;
        for (uint32_t a : all)
            if (std::find(w_.records.begin(), w_.records.end(), a) == w_.records.end()) out.push_back(a);
        return out;
    }
    // Counts boxes, not occurrences: a box with the text in it twice still adds one.
    int Count(const std::string& text) {
        int n = 0;
        for (const Shown& s : g_shown) n += s.text.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(ClipDownloadWin, PastedSelectionArrivesWholeInAnotherDatabase) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    const std::vector<Card> cards = Cards();
    PutRecords(StreamOf(cards), false, 2);
    char keyword[17] = "", definition[81] = "";
    EXPECT_TRUE(ClipDownload(frame_, card, nullptr, keyword, definition, false, false));
    testsupport::PumpMessages();
    EXPECT_EQ(Count("Downloaded 2 records and 3 contacts."), 1);
    const std::vector<uint32_t> added = Added(card);
    ASSERT_EQ(added.size(), 2u);
    for (size_t i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(cards[i].company);
        const cliptest::ReadBack got = cliptest::Read(CardGetDatabase(card), added[i]);
        EXPECT_EQ(got.company, cards[i].company);
        EXPECT_EQ(got.contacts, cards[i].contacts);
        EXPECT_EQ(got.keywords, cards[i].keywords);
        EXPECT_EQ(got.notes, cards[i].notes);
        EXPECT_TRUE(got.chainsSound);
        std::vector<std::string> history = cards[i].history;
        // The paste adds one event of its own to each record. Both lists are sorted before the
        // comparison because the test is about which events there are, not about their order.
        history.push_back("Downloaded from Windows clipboard");
        std::sort(history.begin(), history.end());
        std::vector<std::string> gotHistory = got.history;
        std::sort(gotHistory.begin(), gotHistory.end());
        EXPECT_EQ(gotHistory, history);
        EXPECT_EQ(got.created.day, cards[i].created.day);
    }
    const FrameState* f = GetFrameState(frame_);
    // The frame's group holds what was just pasted, so its counts are those of the closing box and
    // leave out the records of the fixture.
    EXPECT_EQ(f->groupRecords, 2);
    EXPECT_EQ(f->groupContacts, 3);
}

TEST_F(ClipDownloadWin, SinglePastedRecordIsShownAtOnce) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    std::vector<Card> one = {Cards()[0]};
    PutRecords(StreamOf(one), true, 1);
    // SendMessage returns after the frame has handled the command, so the card can be checked
    // right away. The single flag in the head is what makes the pasted record appear.
    SendMessageA(frame_, WM_COMMAND, CMD_PASTE, 0);  // Edit > Paste
    EXPECT_TRUE(g_shown.empty());  // nothing asked, no closing box
    EXPECT_EQ(Field(card, 0), "Quay Traders");
    EXPECT_EQ(Field(card, kContactNameField), "Ida Quay");
    ASSERT_EQ(Added(card).size(), 1u);
}

TEST_F(ClipDownloadWin, ClipFileRecordsAreStampedWithTheirEvent) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    const std::string path = WriteClipFile("Spring list", 2, StreamOf(Cards()));
    char keyword[17] = "FAIR", definition[81] = "";
    EXPECT_TRUE(ClipDownload(frame_, card, path.c_str(), keyword, definition, true, false));
    testsupport::PumpMessages();
    EXPECT_TRUE(g_shown.empty());
    const std::vector<uint32_t> added = Added(card);
    ASSERT_EQ(added.size(), 2u);
    const cliptest::ReadBack got = cliptest::Read(CardGetDatabase(card), added[0]);
    EXPECT_EQ(got.created.day, CardStampNow().day);
    EXPECT_EQ(got.modified.day, 0);
    // The keyword passed in joins the card's own PORT, and the two read back in alphabetical
    // order.
    EXPECT_EQ(got.keywords, (std::vector<std::string>{"FAIR", "PORT"}));
    // The event names the description from the file header, "Spring list", and not the file name
    // SPRING. It is added once, beside the history the record brought along.
    EXPECT_EQ(std::count(got.history.begin(), got.history.end(), "Downloaded from clipfile 'Spring list'"), 1);
    EXPECT_EQ(std::count(got.history.begin(), got.history.end(), "met at the fair"), 1);
}

// The cut file loses the last three bytes, yet both records are added; the result is FALSE because
// of the damage. A header count of 0 is believed over the items behind it: nothing is added, and
// that is a success without a box. A missing file gets the same message as a foreign one.
TEST_F(ClipDownloadWin, DamagedEmptyAndForeignFiles) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    std::vector<uint8_t> cut = StreamOf(Cards());
    cut.resize(cut.size() - 3);  // the last item cut short
    struct Case {
        const char* name;
        std::string path;
        BOOL result;
        size_t added;
        const char* box;  // a part of the box's text, or null for none
    };
    const std::string foreign = Data() + "\\FOREIGN.CLP";
    std::ofstream(foreign, std::ios::binary) << std::string(200, 'x');
    const Case cases[] = {
        {"cut item", WriteClipFile("Cut", 2, cut, "CUT"), FALSE, 2, "are damaged"},
        {"count 0 with items after the header", WriteClipFile("None", 0, StreamOf(Cards()), "NONE"), TRUE, 0, nullptr},
        {"not a clip file", foreign, FALSE, 0, "not a clip file"},
        {"missing file", Data() + "\\ABSENT.CLP", FALSE, 0, "not a clip file"},
    };
    // The cases share one database, so records pile up and each case is judged by the increase
    // since the one before.
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_shown.clear();
        char keyword[17] = "", definition[81] = "";
        EXPECT_EQ(ClipDownload(frame_, card, c.path.c_str(), keyword, definition, true, false), c.result);
        EXPECT_EQ(Added(card).size() - before, c.added);
        before = Added(card).size();
        // Where a text is given, exactly one box must contain it; where it is null, no box at all
        // may have come up.
        EXPECT_EQ(c.box ? Count(c.box) : static_cast<int>(g_shown.size()), c.box ? 1 : 0);
    }
}

// The same call runs twice on the same file. Without a usable temporary folder it must fail with
// one box and leave the database untouched, rather than add the records unmerged. With the folder
// back, both records arrive.
TEST_F(ClipDownloadWin, MergeThroughATemporaryDatabaseAndNothingWithoutOne) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    MergePurgeDefinition d;
    MergePurgeDefaultDefinition(&d);
    const std::string def = Data() + "\\BYCO.MPD";
    ASSERT_TRUE(MergePurgeSaveDefinition(d, def, "By company", nullptr));
    const std::string path = WriteClipFile("Spring list", 2, StreamOf(Cards()));

    char temp[MAX_PATH] = "";
    GetEnvironmentVariableA("TMP", temp, sizeof temp);
    // Windows looks at TMP first and at TEMP next when asked for the temporary folder, so both
    // have to point to a folder that does not exist.
    SetEnvironmentVariableA("TMP", "Z:\\no\\such\\folder");
    SetEnvironmentVariableA("TEMP", "Z:\\no\\such\\folder");
    char keyword[17] = "", definition[81] = "";
    // A path in the definition buffer is what turns the download into a merge. The buffer holds 81
    // bytes, so the path may have at most 80 characters.
    lstrcpyA(definition, def.c_str());
    EXPECT_FALSE(ClipDownload(frame_, card, path.c_str(), keyword, definition, true, false));
    EXPECT_EQ(Count("no temporary database"), 1);
    EXPECT_TRUE(Added(card).empty());
    // The environment belongs to the whole process, so it is put back before the second run, and
    // later tests depend on that too.
    SetEnvironmentVariableA("TMP", temp);
    SetEnvironmentVariableA("TEMP", temp);

    g_shown.clear();
    EXPECT_TRUE(ClipDownload(frame_, card, path.c_str(), keyword, definition, true, false));
    const std::vector<uint32_t> added = Added(card);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(cliptest::Read(CardGetDatabase(card), added[0]).company, "Quay Traders");
}

// Macro function 1201 upper-cases its keyword and answers the records
// added; 1130 pastes; ClipfileDownload runs from an execute string.
TEST_F(ClipDownloadWin, MacroFunctionsAndCommand) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    const std::string path = WriteClipFile("Spring list", 2, StreamOf(Cards()));
    // Marks the argument as present even when its text is empty, in contrast to a bare MacroValue.
    auto text = [](const std::string& t) {
        MacroValue v;
        v.present = true;
        v.text = t;
        return v;
    };
    MacroValue cardArg;
    cardArg.present = true;
    cardArg.card = card;
    const CardMacroFunction* download = FindCardMacroFunction(1201);
    ASSERT_NE(download, nullptr);
    // The arguments are the card, the path, the keyword and the merge definition; the empty last
    // one means no merge.
    MacroCall call{frame_, card, {cardArg, text(path), text("fair"), text("")}};
    MacroAnswer a = download->worker(call);
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.number, 2);
    std::vector<uint32_t> added = Added(card);
    ASSERT_EQ(added.size(), 2u);
    // The second card has no keywords of its own, so its list shows the upper-cased keyword alone.
    EXPECT_EQ(cliptest::Read(CardGetDatabase(card), added[1]).keywords, (std::vector<std::string>{"FAIR"}));
    // Not a card: the number 0.
    MacroCall none{frame_, nullptr, {MacroValue{}, text(path), text(""), text("")}};
    EXPECT_EQ(download->worker(none).number, 0);

    // From here on the database already holds the two records of the first call, and this paste
    // adds a third.
    PutRecords(StreamOf({Cards()[1]}), true, 1);
    const CardMacroFunction* paste = FindCardMacroFunction(1130);
    ASSERT_NE(paste, nullptr);
    MacroCall pasteCall{frame_, card, {cardArg, text(""), text("")}};
    a = paste->worker(pasteCall);
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(Field(card, 0), "Reef Supplies");

    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "ClipfileDownload(" + path + ",,)"));
    // Two records from function 1201, one from the paste and two from this command make five. The
    // two empty arguments after the path leave the keyword and the definition blank.
    EXPECT_EQ(Added(card).size(), 5u);
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "ClipfileDownload(" + Data() + "\\ABSENT.CLP,,)"));
}

// Without CVNRECORDS the "CSV" text is taken: a quote inside a value comes
// through whole, and the closing box counts what was added.
TEST_F(ClipDownloadWin, CsvTextWhenNoRecordsAreOnTheClipboard) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    std::string line = "\"O\"\"Brien Bakers\",,\"Pat O\"\"Brien\"";
    // The text so far has two commas and thus three values. The loop adds 72 more commas, which
    // makes 75 values, a full line.
    for (int i = 3; i < 75; ++i) line += ",";
    line += "\r\n";
    // The end pointer goes one past the text, so the closing NUL is part of the clipboard data.
    Put(RegisterClipboardFormatA("CSV"), std::vector<uint8_t>(line.c_str(), line.c_str() + line.size() + 1));
    char keyword[17] = "", definition[81] = "";
    EXPECT_TRUE(ClipDownload(frame_, card, nullptr, keyword, definition, false, false));
    EXPECT_EQ(Count("Downloaded 1 records and 1 contacts."), 1);
    const std::vector<uint32_t> added = Added(card);
    ASSERT_EQ(added.size(), 1u);
    const cliptest::ReadBack got = cliptest::Read(CardGetDatabase(card), added[0]);
    EXPECT_EQ(got.company, "O\"Brien Bakers");
    EXPECT_EQ(got.contacts, (std::vector<std::string>{"Pat O\"Brien"}));
    EXPECT_TRUE(got.history.empty());  // no download event for a text paste
}

}  // namespace
}  // namespace contact
