// The mail program's documents in this process, on a throw-away
// installation as user A: message files and included text, the view
// filter dialog, spelling.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/cvnctl.h"
#include "controls/cvnctl_date.h"
#include "controls/cvnctl_editbox.h"
#include "controls/cvnctl_table.h"
#include "mail/frame.h"
#include "mail/logic/formlayout.h"
#include "mail/logic/filterdlg.h"
#include "mail/logic/folders.h"
#include "mail/logic/msgfile.h"
#include "mail/mailtable.h"
#include "mail/mailwindow.h"
#include "mail/msgfile.h"
#include "mail/picture.h"
#include "mail/print.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "mail/spell.h"
#include "platform/cvnmsg.h"
#include "platform/cvnspell.h"
#include "platform/cvntools.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace zmail {
namespace {

// The texts of the message boxes shown since the last clear, in order, for tests that check which
// box came or that none did.
std::vector<std::string> g_boxes;
// Answers OK at once, so a message box cannot hold up a test run. A box without text is kept as an
// empty string.
int CALLBACK AnswerBoxes(const CvnMsgShown* shown, void*) {
    g_boxes.push_back(shown->text ? shown->text : "");
    return IDOK;
}

// The buffer has one byte more than the text for the terminator. Returning t.c_str() builds the
// result up to that terminator, so the spare byte does not end up in it.
std::string TextOf(HWND w) {
    int n = GetWindowTextLengthA(w);
    std::string t(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(w, t.data(), n + 1);
    return t.c_str();
}

// Binary mode keeps line ends and odd bytes exactly as given, and trunc lets a test reuse a name
// without remains of a longer file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test an installation of its own, with A signed in and the frame window running. Item
// windows made through NewItem are remembered so that TearDown can close them without questions.
class Documents : public ::testing::Test {
protected:
    // The order matters: the message box script comes first so that a box during the start is
    // answered, and the users must exist before A signs in and the program starts.
    void SetUp() override {
        CvnMsgSetScript(AnswerBoxes, nullptr);
        g_boxes.clear();
        inst_.AddUser("A", "Anna", testsupport::AllRights());
        inst_.AddUser("B", "Bert", testsupport::AllRights());
        inst_.SignInAs("A");
        frame_ = MailStartInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
        ASSERT_NE(frame_, nullptr);
        // Lets messages posted during the start be handled before the test sends its first
        // command.
        testsupport::PumpMessages();
    }
    // Takes things down in reverse: the windows, then the instance, then the waiting messages,
    // which would otherwise reach the next test. The script stays until the end because closing
    // may still show a box.
    void TearDown() override {
        for (HWND w : windows_)
            if (IsWindow(w)) {
                // Clearing the mark keeps a changed item from asking to be sent or saved when the
                // frame is destroyed. Windows that a test has already closed are skipped by the
                // IsWindow test above.
                if (MailWindowState* s = MailWndState(w)) s->modified = false;
            }
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        MailEndInstance(GetModuleHandleA(nullptr));
        MSG m;
        // Removes a quit message without acting on it, so that it cannot end a later test's
        // message loop.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_QUIT) DispatchMessageA(&m);
        CvnMsgSetScript(nullptr, nullptr);
    }
    HWND Active() { return MailActiveChild(frame_); }
    HWND Control(HWND w, int id) { return GetDlgItem(w, id); }
    // Sent, not posted, so the command has run on return; pumping then handles what it posted.
    void Command(int id) {
        SendMessageA(frame_, WM_COMMAND, static_cast<WPARAM>(id), 0);
        testsupport::PumpMessages();
    }
    // Takes the child that is active after the command as the new window, so the command must open
    // and activate one.
    HWND NewItem(int command) {
        Command(command);
        HWND w = Active();
        windows_.push_back(w);
        return w;
    }
    // Fills a new note through its controls, as typing would, and leaves it open and unsent.
    HWND Note(const char* to, const char* subject, const char* text) {
        HWND w = NewItem(CMD_NEW_NOTE);
        SetWindowTextA(Control(w, kCtlTo), to);
        SetWindowTextA(Control(w, kCtlSubject), subject);
        SetWindowTextA(Control(w, kCtlText), text);
        return w;
    }
    // Gives a reference into the window's own state, so the window must still exist while it is
    // used.
    MailWindowState& S(HWND w) { return *MailWndState(w); }
    std::string Path(const std::string& name) { return inst_.root() + "\\" + name; }

    testsupport::Installation inst_;
    HWND frame_ = nullptr;
    std::vector<HWND> windows_;
};

// ---------------------------------------------------------------- message files

TEST_F(Documents, ANoteHiGivesItsHeaderBytesAndReadsBackIntoANewNote) {
    HWND w = Note("B", "Hi", "first line\nsecond line");
    const std::string file = Path("hi.msg");
    // Set by hand so that the write has something to clear.
    S(w).modified = true;
    // The last argument is the permission to overwrite; false is enough here because the file does
    // not exist yet.
    ASSERT_EQ(ItemWriteMessageFile(S(w), file.c_str(), false), static_cast<UINT>(IDS_DONE));
    EXPECT_FALSE(S(w).modified) << "a saved item counts as unchanged";
    std::vector<uint8_t> bytes = testsupport::Installation::ReadFileBytes(file);
    ASSERT_GT(bytes.size(), 108u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), "Corvane Mail Message");
    for (int i = 20; i < 32; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 35), std::string("Hi\0", 3));
    const std::vector<uint8_t> words = {0xA5, 0x5A, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 96, bytes.begin() + 104), words);
    // The length stored in the header counts the item alone, without the 108 header bytes.
    EXPECT_EQ(MessageItemLength(bytes.data()), bytes.size() - 108);

    EXPECT_TRUE(FILEREADVALID(file.c_str()));
    char description[64] = "untouched";
    EXPECT_TRUE(FILEREADDESCRIPTION(file.c_str(), description));
    EXPECT_STREQ(description, "Hi");
    // A message file is not a text to include, so this function refuses it although the
    // description could be read.
    EXPECT_FALSE(INCLUDEDESCRIPTION(file.c_str(), description));

    EXPECT_EQ(ItemWriteMessageFile(S(w), file.c_str(), false), static_cast<UINT>(IDS_NO_FILE))
        << "an existing file is kept without overwrite";

    // Reads into a second, empty note, so what is compared afterwards must have come from the
    // file.
    HWND reader = NewItem(CMD_NEW_NOTE);
    ASSERT_EQ(ItemReadMessageFile(S(reader), file.c_str()), static_cast<UINT>(IDS_DONE));
    EXPECT_EQ(TextOf(Control(reader, kCtlSubject)), "Hi");
    EXPECT_EQ(TextOf(Control(reader, kCtlTo)), "B");
    EXPECT_EQ(TextOf(Control(reader, kCtlText)), TextOf(Control(w, kCtlText)));
}

// Separates three refusals: a header that is wrong or incomplete, a length that does not fit the
// file or the limit, and an item that does not unpack. Each has its own result, which the user
// sees as a different text.
TEST_F(Documents, NotMessageFilesAndDamagedLengthsAreRefusedWithTheirTexts) {
    HWND w = Note("B", "Hi", "some text to pack");
    const std::string good = Path("good.msg");
    ASSERT_EQ(ItemWriteMessageFile(S(w), good.c_str(), true), static_cast<UINT>(IDS_DONE));
    const std::vector<uint8_t> bytes = testsupport::Installation::ReadFileBytes(good);
    const uint32_t length = static_cast<uint32_t>(bytes.size() - 108);
    // Changes the length field alone, so the header remains valid and the refusal must come from
    // the length.
    auto withLength = [&](uint32_t n) {
        std::vector<uint8_t> b = bytes;
        codec::put<MessageFileLayout::Length>(b.data(), n);
        return b;
    };
    std::vector<uint8_t> space31 = bytes;
    // The last of the zeros behind the signature; a blank there already makes it no message file.
    space31[31] = 0x20;
    std::vector<uint8_t> corrupt = bytes;
    // Inverts one byte in the middle of the packed item, where neither the header nor the length
    // can reveal it.
    corrupt[108 + length / 2] ^= 0xFF;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        UINT result;
    } cases[] = {
        {"107 bytes", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 107), IDS_NOT_MESSAGE_FILE},
        {"byte 31 blank", space31, IDS_NOT_MESSAGE_FILE},
        {"one byte longer than the file", withLength(length + 1), IDS_NOT_WRITTEN},
        {"4 GB announced", withLength(0xFFFFFFFFu), IDS_NOT_WRITTEN},
        {"65,428 announced", withLength(65428), IDS_NOT_WRITTEN},
        {"shorter than its item", withLength(length - 1), IDS_CORRUPTED},
        {"a changed byte in the item", corrupt, IDS_CORRUPTED},
    };
    // One window takes the whole series, so its empty subject at the end shows that no refused
    // file left anything behind.
    HWND reader = NewItem(CMD_NEW_NOTE);
    for (const Case& c : cases) {
        const std::string file = Path("damaged.msg");
        WriteBytes(file, c.bytes);
        EXPECT_EQ(ItemReadMessageFile(S(reader), file.c_str()), c.result) << c.name;
        // FILEREADVALID judges the header and not the item, so it is true for the wrong lengths
        // and the damaged item as well.
        EXPECT_EQ(FILEREADVALID(file.c_str()) != FALSE, c.result != IDS_NOT_MESSAGE_FILE) << c.name;
    }
    EXPECT_EQ(ItemReadMessageFile(S(reader), Path("none.msg").c_str()), static_cast<UINT>(IDS_NO_FILE));
    EXPECT_EQ(TextOf(Control(reader, kCtlSubject)), "") << "nothing was shown";
}

// A phone message has its description made from the caller, since it is shown without a subject.
// Reading one into a note changes that window's form, and the fields of the phone form are then
// filled.
TEST_F(Documents, APhoneMessageDescribesItsCallerAndSwitchesANoteWindowToThePhoneForm) {
    HWND phone = NewItem(CMD_NEW_PHONE);
    SetWindowTextA(Control(phone, kCtlTo), "B");
    SetWindowTextA(Control(phone, kCtlCaller), "Ann");
    SetWindowTextA(Control(phone, kCtlText), "call back");
    SendMessageA(Control(phone, kCtlUrgent), BM_SETCHECK, BST_CHECKED, 0);
    const std::string file = Path("phone.msg");
    ASSERT_EQ(ItemWriteMessageFile(S(phone), file.c_str(), false), static_cast<UINT>(IDS_DONE));
    char description[64] = "";
    ASSERT_TRUE(FILEREADDESCRIPTION(file.c_str(), description));
    EXPECT_STREQ(description, "Phone Message: from Ann\n");

    HWND note = NewItem(CMD_NEW_NOTE);
    // The window starts as a plain note; without this check the later 1 would not prove a switch.
    ASSERT_EQ(SendMessageA(note, kChildShowsPhone, 0, 0), 0);
    ASSERT_EQ(ItemReadMessageFile(S(note), file.c_str()), static_cast<UINT>(IDS_DONE));
    EXPECT_EQ(SendMessageA(note, kChildShowsPhone, 0, 0), 1);
    EXPECT_EQ(TextOf(Control(note, kCtlCaller)), "Ann");
    EXPECT_EQ(SendMessageA(Control(note, kCtlUrgent), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(TextOf(Control(note, kCtlText)), "call back");
}

// Stays under the 64 KB limit but goes well beyond short notes, in the text and in the recipients,
// so that no buffer on the way there and back cuts either.
TEST_F(Documents, ALargeItemRoundTripsThroughAMessageFile) {
    std::string text;
    // Numbered lines make a lost or repeated stretch visible in the comparison.
    for (int line = 0; text.size() < 32300; ++line) text += "line " + std::to_string(line) + " of a long note\n";
    std::string to;
    // The separator goes before each name but the first, which gives "B; B; B" without one at the
    // end.
    for (int i = 0; i < 190; ++i) to += (i ? "; " : "") + std::string("B");
    HWND w = Note(to.c_str(), "large", text.c_str());
    const std::string file = Path("large.msg");
    ASSERT_EQ(ItemWriteMessageFile(S(w), file.c_str(), false), static_cast<UINT>(IDS_DONE));
    const auto first = testsupport::Installation::ReadFileBytes(file);
    EXPECT_GE(first.size(), 40000u + 108) << "an item of 40,000 bytes and more";
    HWND reader = NewItem(CMD_NEW_NOTE);
    ASSERT_EQ(ItemReadMessageFile(S(reader), file.c_str()), static_cast<UINT>(IDS_DONE));
    EXPECT_EQ(TextOf(Control(reader, kCtlText)), TextOf(Control(w, kCtlText)));
    EXPECT_EQ(TextOf(Control(reader, kCtlSubject)), "large");
    EXPECT_EQ(TextOf(Control(reader, kCtlTo)), TextOf(Control(w, kCtlTo)));
    const std::string again = Path("again.msg");
    ASSERT_EQ(ItemWriteMessageFile(S(reader), again.c_str(), false), static_cast<UINT>(IDS_DONE));
    // Writing the copy again gives a file of the same size, so reading has neither dropped nor
    // added anything that counts in the packed item.
    EXPECT_EQ(testsupport::Installation::ReadFileBytes(again).size(), first.size());
}

// Both cases drop the carriage return; the character set is changed only when the file is said to
// be DOS text, so 0x84 becomes 0xE4 or stays.
TEST_F(Documents, IncludedTextGoesInAtTheCaretInTheWindowsCharacterSetWhenItIsDosText) {
    const std::string file = Path("dos.txt");
    WriteBytes(file, {'a', 0x84, '\r', '\n', 'b'});  // 0x84: a-umlaut in code page 437
    struct Case {
        bool dos;
        std::string shown;
    } cases[] = {{true, "a\xE4\nb"}, {false, "a\x84\nb"}};
    for (const Case& c : cases) {
        HWND w = Note("B", "text", "");
        ASSERT_EQ(ItemIncludeTextFile(S(w), file.c_str(), c.dos), static_cast<UINT>(IDS_DONE));
        EXPECT_EQ(TextOf(Control(w, kCtlText)), c.shown) << c.dos;
    }
    const std::string big = Path("big.txt");
    // More than the text control takes. The refusal must come before anything is inserted, so the
    // old text stays whole.
    WriteBytes(big, std::vector<uint8_t>(40000, 'x'));
    HWND w = Note("B", "text", "kept");
    EXPECT_EQ(ItemIncludeTextFile(S(w), big.c_str(), false), static_cast<UINT>(IDS_TEXT_REFUSED));
    EXPECT_EQ(TextOf(Control(w, kCtlText)), "kept");
    // A file that cannot be read gives a different result from one that is too long.
    EXPECT_EQ(ItemIncludeTextFile(S(w), Path("missing.txt").c_str(), false), static_cast<UINT>(IDS_NOT_WRITTEN));
}

// A bitmap file of width x height at 24 bits, its pixels black.
static std::vector<uint8_t> BitmapFile24(uint32_t width, uint32_t height) {
    // Rows are padded to four bytes: two pixels are 6 bytes and take 8.
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(14 + 40 + stride * height, 0);
    // Stores the low byte first into a buffer that already has its full size.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()));
    // The pixels follow the 14-byte and 40-byte headers directly, as 24 bits need no colour table.
    put(10, 54);
    put(14, 40);
    put(18, width);
    put(22, height);
    b[26] = 1;
    b[28] = 24;
    return b;
}

// A 2 x 2 24-bit bitmap file: the top row blue, the bottom row red.
static std::vector<uint8_t> TwoByTwoBitmap() {
    std::vector<uint8_t> b = BitmapFile24(2, 2);
    const uint8_t rows[2][3] = {{0, 0, 255}, {255, 0, 0}};  // bottom row first, BGR
    // Two pixels take 6 bytes padded to 8, so row r starts at 54 + r * 8.
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 2; ++x) std::memcpy(&b[54 + r * 8 + x * 3], rows[r], 3);
    return b;
}

// Copies each node while its item is locked, because the pointer is not valid after the unlock.
// The data handles in the copies still belong to the list, so a caller may lock them but must not
// free them.
static std::vector<MailAttachNode> NodesOf(HMEMLIST list) {
    std::vector<MailAttachNode> out;
    for (HMEMITEM i = NEXTMEMLISTITEM(list, nullptr, MEMLIST_NEXT); i; i = NEXTMEMLISTITEM(list, i, MEMLIST_NEXT))
        if (auto* p = static_cast<const MailAttachNode*>(LOCKMEMLISTITEM(i))) {
            out.push_back(*p);
            UNLOCKMEMLISTITEM(i);
        }
    return out;
}

// Follows a picture from the file through the attachment list to the drawing message. The
// attachment holds the file without its first 14 bytes, which a DIB in memory does not have.
TEST_F(Documents, ABitmapFileBecomesAPictureAttachmentThatTheWindowDraws) {
    const std::string file = Path("two.bmp");
    const std::vector<uint8_t> bmp = TwoByTwoBitmap();
    WriteBytes(file, bmp);
    HWND w = Note("B", "picture", "");
    ASSERT_EQ(ItemInsertGraphicFile(S(w), file.c_str()), static_cast<UINT>(IDS_DONE));
    std::vector<MailAttachNode> nodes = NodesOf(S(w).attachList);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].kind, 12);
    ASSERT_EQ(nodes[0].dataSize, bmp.size() - 14);
    const auto* held = static_cast<const uint8_t*>(GlobalLock(nodes[0].data));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(std::equal(bmp.begin() + 14, bmp.end(), held));
    GlobalUnlock(nodes[0].data);
    // Inserting counts as a change, so closing the window will ask about it.
    EXPECT_TRUE(S(w).modified);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen and not with dc, whose initial bitmap is monochrome; a
    // bitmap made from dc would lose the colours checked below.
    HBITMAP target = CreateCompatibleBitmap(screen, 2, 2);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    DRAWITEMSTRUCT d = {};
    d.CtlID = kCtlText;
    // The item number in the drawing message is the attachment's id, which is how the window finds
    // the picture.
    d.itemID = nodes[0].id;
    d.hDC = dc;
    // The same 2 x 2 as the picture, so each pixel lands on one pixel and can be compared exactly.
    d.rcItem = {0, 0, 2, 2};
    EXPECT_TRUE(SendMessageA(w, WM_DRAWITEM, kCtlText, reinterpret_cast<LPARAM>(&d)));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    // An id that is not in the list must be answered with false instead of another picture.
    d.itemID = nodes[0].id + 1;
    EXPECT_FALSE(SendMessageA(w, WM_DRAWITEM, kCtlText, reinterpret_cast<LPARAM>(&d)));
    // The bitmap has to leave the context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

// A bitmap file of width x height at 24 bits, every pixel `colour`.
static std::vector<uint8_t> FilledBitmap(uint32_t width, uint32_t height, COLORREF colour) {
    std::vector<uint8_t> b = BitmapFile24(width, height);
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &b[54 + y * stride + x * 3];
            // Pixels are stored blue, green, red.
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    return b;
}

// An inserted picture is drawn in the message text, at the caret also when
// that is the text's end; pictures are taken up to what the item's body
// holds, a larger one is refused.
TEST_F(Documents, AnInsertedPictureIsDrawnInTheMessageTextAndTakenUpToTheItemsRoom) {
    const COLORREF red = RGB(255, 0, 0);
    const std::string file = Path("red.bmp");
    WriteBytes(file, FilledBitmap(16, 16, red));
    HWND w = Note("B", "picture", "");
    ASSERT_EQ(ItemInsertGraphicFile(S(w), file.c_str()), static_cast<UINT>(IDS_DONE));
    HWND text = Control(w, kCtlText);
    RECT client;
    GetClientRect(text, &client);
    // Drawn into a canvas of the control's client size, so the result does not depend on what
    // covers the window on the screen.
    testsupport::Canvas canvas(client.right, client.bottom);
    canvas.PrintClient(text);
    // At least the 256 pixels of the picture; the count may be higher but not lower, or a part was
    // not drawn.
    EXPECT_GE(canvas.Count(red), 16 * 16) << "the picture in the text";

    struct Case {
        uint32_t width, height;
        UINT result;
    };
    // 24-bit rows of 3 x width bytes: 72 KB is more than a body holds, 40 KB fits.
    const Case cases[] = {{128, 107, IDS_DONE}, {128, 192, IDS_NO_PICTURE}};
    for (const Case& c : cases) {
        const std::string big = Path("big" + std::to_string(c.height) + ".bmp");
        WriteBytes(big, FilledBitmap(c.width, c.height, red));
        // Each size gets a new note, so an earlier picture takes no room from the next one.
        HWND n = Note("B", "big", "");
        EXPECT_EQ(ItemInsertGraphicFile(S(n), big.c_str()), c.result) << c.height;
    }
}

// A message file stays below 64 KB: an item whose packed size plus 108 is
// 65,532 bytes (the largest a packed item of 8-byte records gives below the
// limit) is written; 8 bytes more are refused with 524 and leave no file.
TEST_F(Documents, AMessageFileIsWrittenUpTo64KBAndRefusedWith524AtIt) {
    // A picture 2 pixels wide: each row adds 8 bytes to the item.
    auto noteWithRows = [&](uint32_t rows) {
        const std::string picture = Path("rows" + std::to_string(rows) + ".bmp");
        WriteBytes(picture, FilledBitmap(2, rows, RGB(0, 0, 255)));
        HWND w = Note("B", "limit", "");
        EXPECT_EQ(ItemInsertGraphicFile(S(w), picture.c_str()), static_cast<UINT>(IDS_DONE)) << rows;
        return w;
    };
    // What an item needs besides its picture is measured with a probe file rather than assumed.
    const uint32_t probeRows = 4000;
    const std::string probe = Path("probe.msg");
    ASSERT_EQ(ItemWriteMessageFile(S(noteWithRows(probeRows)), probe.c_str(), false), static_cast<UINT>(IDS_DONE));
    const size_t probeSize = testsupport::Installation::ReadFileBytes(probe).size();
    const size_t largest = 65532;
    ASSERT_LT(probeSize, largest);
    // The remainder must divide evenly, or no number of rows would meet the limit exactly and the
    // next line would round.
    ASSERT_EQ((largest - probeSize) % 8, 0u) << probeSize;
    // If the probe file had 32,532 bytes, for instance, 33,000 would be left, which is 4125 more
    // rows, 8125 in all.
    const uint32_t fitting = probeRows + static_cast<uint32_t>((largest - probeSize) / 8);
    struct Case {
        uint32_t rows;
        UINT result;
        size_t size;  // of the file, 0 none
    };
    // One row more would make 65,540 bytes, beyond the 65,536 that the file must stay below.
    const Case cases[] = {{fitting, IDS_DONE, largest}, {fitting + 1, IDS_NOT_WRITTEN, 0}};
    for (const Case& c : cases) {
        const std::string file = Path("at" + std::to_string(c.rows) + ".msg");
        EXPECT_EQ(ItemWriteMessageFile(S(noteWithRows(c.rows)), file.c_str(), false), c.result) << c.rows;
        EXPECT_EQ(testsupport::Installation::ReadFileBytes(file).size(), c.size) << c.rows;
        // Checked apart from the size, because an empty file left behind would also read as 0
        // bytes.
        EXPECT_EQ(GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES, c.size != 0) << c.rows;
    }
}

// Insert Graphic's picture dialog describes the selected file and draws
// it, fitted and centred, in its preview.
TEST_F(Documents, InsertGraphicDescribesAndPreviewsTheSelectedPicture) {
    const std::string folder = Path("pictures");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "\\two.bmp";
    WriteBytes(file, TwoByTwoBitmap());
    // Points the setting for the picture folder at the test's own folder, where the dialog is to
    // list the file.
    FrameSetMailPrefText(frame_, 44, folder.c_str());
    HWND w = Note("B", "graphic", "");
    // The command is sent to the frame and meant for the active window, so the note has to be the
    // active one.
    SendMessageA(GetParent(w), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
    testsupport::DialogDriver driver;
    std::string description;
    // Registered before the command, since the dialog runs while the command is being handled.
    driver.Expect("Include Graphic in Message Body", [&](testsupport::DialogControl& d) {
        EXPECT_TRUE(d.SelectString(1101, "two.bmp"));
        // Read before OK, as the dialog's controls are gone afterwards.
        description = d.Text(1106);
        d.Click(IDOK);
    });
    Command(CMD_INSERT_GRAPHIC);
    EXPECT_EQ(description, "Bitmap 2 x 2, 24-bit colour");
    EXPECT_EQ(GET_ATTACHMENTTYPE(S(w).attachList, 0), 12);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 20, 10);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    // Twice as wide as high: the square picture grows to 10 x 10 and is centred, so it covers x
    // from 5 to 14 and leaves white at both sides.
    const RECT all = {0, 0, 20, 10};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(ItemPreviewPicture(file.c_str(), dc, &all));
    EXPECT_EQ(GetPixel(dc, 6, 1), RGB(0, 0, 255)) << "the top row, in the centred 10 x 10";
    EXPECT_EQ(GetPixel(dc, 13, 8), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 5), RGB(255, 255, 255)) << "beside the picture";
    // A file that cannot be read gives false.
    EXPECT_FALSE(ItemPreviewPicture(Path("missing.bmp").c_str(), dc, &all));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

// Metafiles come in as kind 14 and bitmaps as kind 12, whichever reader took the file. When no
// reader takes it the note gets no attachment.
TEST_F(Documents, MetafilesAreReadAndFilesNoReaderTakesGiveNoPicture) {
    const std::string emf = Path("box.emf");
    HDC m = CreateEnhMetaFileA(nullptr, emf.c_str(), nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    Rectangle(m, 0, 0, 20, 20);
    // Closing finishes the file; deleting the handle afterwards frees it in memory and leaves the
    // file on the disk.
    DeleteEnhMetaFile(CloseEnhMetaFile(m));
    // A 1 x 1 PCX picture: the WPG and TIF libraries refuse it and the PCX
    // library reads it.
    const std::string pcx = Path("one.pcx");
    std::vector<uint8_t> pcxFile(128, 0);
    pcxFile[0] = 0x0A;
    pcxFile[1] = 5;
    pcxFile[2] = 1;
    pcxFile[3] = 8;
    pcxFile[65] = 3;
    pcxFile[66] = 1;
    pcxFile.insert(pcxFile.end(), {0xC1, 200, 100, 50});
    WriteBytes(pcx, pcxFile);
    // A 1 x 1 grey TIFF picture, which the TIF library reads.
    const std::string tif = Path("one.tif");
    std::vector<uint8_t> tifFile = {'I', 'I', 42, 0, 10, 0, 0, 0, 128, 0, 8, 0};
    const uint16_t entries[8][3] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8}, {259, 3, 1},
                                    {262, 3, 1}, {273, 4, 8}, {278, 3, 1}, {279, 4, 1}};
    // Turns each row into a 12-byte directory entry: two bytes of tag, two of type, a count of 1
    // and four of value, low byte first. Only one byte of type and value is written, so both must
    // stay below 256.
    for (const auto& e : entries)
        tifFile.insert(tifFile.end(), {uint8_t(e[0]), uint8_t(e[0] >> 8), uint8_t(e[1]), 0, 1, 0, 0, 0,
                                       uint8_t(e[2]), 0, 0, 0});
    // A zero offset ends the directory, as there is no second one.
    tifFile.insert(tifFile.end(), 4, 0);
    WriteBytes(tif, tifFile);
    // A 1 x 1 WPG bitmap, which the WPG library reads into a metafile.
    const std::string wpg = Path("one.wpg");
    WriteBytes(wpg, {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0, 0x0B, 12, 1, 0,
                     1,    0,   8,   0,   75, 0, 75, 0, 0x81, 42, 0x10, 0});
    std::vector<uint8_t> shortBmp = TwoByTwoBitmap();
    // One pixel byte short, which the bitmap reader must notice rather than read past the end.
    shortBmp.pop_back();
    const std::string damaged = Path("short.bmp");
    WriteBytes(damaged, shortBmp);
    struct Case {
        std::string path;
        UINT result;
        int kind;
    } cases[] = {{emf, IDS_DONE, 14}, {pcx, IDS_DONE, 12}, {tif, IDS_DONE, 12}, {wpg, IDS_DONE, 14}, {damaged, IDS_NO_PICTURE, -1},
                 {Path("missing.bmp"), IDS_NO_PICTURE, -1}};
    for (const Case& c : cases) {
        HWND w = Note("B", "picture", "kept");
        EXPECT_EQ(ItemInsertGraphicFile(S(w), c.path.c_str()), c.result) << c.path;
        // -1 stands for no attachment at that index.
        EXPECT_EQ(GET_ATTACHMENTTYPE(S(w).attachList, 0), c.kind) << c.path;
    }
    HWND w = Note("B", "picture", "");
    ASSERT_EQ(ItemInsertGraphicFile(S(w), pcx.c_str()), static_cast<UINT>(IDS_DONE));
    std::vector<MailAttachNode> nodes = NodesOf(S(w).attachList);
    ASSERT_EQ(nodes.size(), 1u);
    // A 40-byte header and a single 3-byte pixel, padded to 4.
    ASSERT_EQ(nodes[0].dataSize, 44u);
    const auto* dib = static_cast<const uint8_t*>(GlobalLock(nodes[0].data));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib[14], 24);
    // The file gives 200, 100, 50 in the order red, green, blue; the DIB keeps blue first.
    EXPECT_EQ(std::vector<uint8_t>(dib + 40, dib + 43), (std::vector<uint8_t>{50, 100, 200}));
    GlobalUnlock(nodes[0].data);

    // Without the PCX library beside the program the picture is not read.
    char self[MAX_PATH];
    // The library is looked for in the folder of the running program, which here is the test
    // itself.
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string lib = std::filesystem::path(self).parent_path().string() + "\\ZWPG_PCX.DLL";
    ASSERT_TRUE(MoveFileA(lib.c_str(), (lib + ".off").c_str()));
    UINT missing = ItemInsertGraphicFile(S(w), pcx.c_str());
    // Put back before the result is judged, so the tests that follow find the library again.
    MoveFileA((lib + ".off").c_str(), lib.c_str());
    EXPECT_EQ(missing, static_cast<UINT>(IDS_NO_PICTURE));
}

// Two dialogs come one after the other: the question on closing, and the file dialog it opens. The
// window may close only because the file was written.
TEST_F(Documents, SaveAsFileInTheClosePromptWritesTheFileAndLetsTheWindowClose) {
    testsupport::DialogDriver driver;
    HWND w = Note("B", "kept in a file", "text");
    // Without the mark the window would close without asking.
    S(w).modified = true;
    const std::string file = Path("closing.msg");
    driver.Expect("Send or Save Mail Item", [](testsupport::DialogControl& d) {
        EXPECT_TRUE(IsWindowEnabled(d.Item(IDC_SAVEITEM_FILE)));
        d.Click(IDC_SAVEITEM_FILE);
    });
    driver.Expect("Save message to file", [&](testsupport::DialogControl& d) {
        // Finds the name field by its window class among the dialog's children.
        HWND name = FindWindowExA(d.hwnd(), nullptr, "Edit", nullptr);
        ASSERT_NE(name, nullptr);
        SetWindowTextA(name, file.c_str());
        d.Click(IDOK);
    });
    SendMessageA(w, WM_CLOSE, 0, 0);
    testsupport::PumpMessages();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(FILEREADVALID(file.c_str()));
    char description[64] = "";
    ASSERT_TRUE(FILEREADDESCRIPTION(file.c_str(), description));
    EXPECT_STREQ(description, "kept in a file");
}


// ---------------------------------------------------------------- view filter

TEST_F(Documents, TheFilterDialogOpensAnUnknownKindAsDisabledAndStoresWhatItShows) {
    // The inbox is asked for and then activated, because the filter command applies to the active
    // window.
    HWND inbox = reinterpret_cast<HWND>(SendMessageA(frame_, kFrameGetInbox, 0, 0));
    ASSERT_NE(inbox, nullptr);
    SendMessageA(GetParent(inbox), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(inbox), 0);
    BoxWindow* box = BoxStateOf<BoxWindow>(inbox);
    // A kind that no radio button stands for, put in directly since the dialog cannot produce it.
    box->filter.kind = 7;
    box->filter.text = "Ann";
    testsupport::DialogDriver driver;
    // Read before the dialog opens; both expected opening days are worked out from it.
    const int32_t today = TODAY();
    driver.Expect("View Filter", [&](testsupport::DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(kFilterDisabled));
        EXPECT_FALSE(IsWindowEnabled(d.Item(kFilterText)));
        EXPECT_FALSE(IsWindowEnabled(d.Item(kFilterStart)));
        EXPECT_EQ(d.Text(kFilterText), "Ann");
        EXPECT_EQ(SendMessageA(d.Item(kFilterStart), DATE_GETDATE, 0, 0), today - 7);
        EXPECT_EQ(SendMessageA(d.Item(kFilterEnd), DATE_GETDATE, 0, 0), today);
        d.Click(IDOK);
    });
    Command(CMD_FILTER);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(box->filter.kind, 0);
    EXPECT_EQ(box->filter.text, "Ann") << "the text is kept for every kind";

    // Subject text, then dates given in the wrong order.
    driver.Expect("View Filter", [&](testsupport::DialogControl& d) {
        // The test moves the check mark itself and then clicks the new button, so that the dialog
        // enables the fields for that choice.
        d.SetCheck(kFilterDisabled, false);
        d.SetCheck(kFilterSubject, true);
        d.Click(kFilterSubject);
        EXPECT_TRUE(IsWindowEnabled(d.Item(kFilterText)));
        EXPECT_EQ(d.Text(kFilterTextLabel), "Sub&Ject:");
        d.SetCheck(kFilterSubject, false);
        d.SetCheck(kFilterDate, true);
        d.Click(kFilterDate);
        EXPECT_EQ(d.Text(kFilterTextLabel), "&Name:");
        EXPECT_FALSE(IsWindowEnabled(d.Item(kFilterText)));
        EXPECT_TRUE(IsWindowEnabled(d.Item(kFilterEnd)));
        // The start lies three days after the end; the dialog accepts this and the stored filter
        // has the days in order.
        SendMessageA(d.Item(kFilterStart), DATE_SETDATE, 0, today);
        SendMessageA(d.Item(kFilterEnd), DATE_SETDATE, 0, today - 3);
        d.Click(IDOK);
    });
    Command(CMD_FILTER);
    EXPECT_EQ(box->filter.kind, 3);
    EXPECT_EQ(box->filter.from, today - 3);
    EXPECT_EQ(box->filter.to, today);
    EXPECT_EQ(box->filter.text, "Ann");
    // The window's title shows the range, so it must have been renamed after the filter was
    // stored.
    EXPECT_NE(TextOf(inbox).find(" to "), std::string::npos) << TextOf(inbox);

    // Cancel leaves the window's filter as it was.
    driver.Expect("View Filter", [](testsupport::DialogControl& d) {
        d.SetCheck(kFilterDate, false);
        d.SetCheck(kFilterDisabled, true);
        // Changes made before Cancel must not reach the window, so the kind is still 3.
        d.Click(IDCANCEL);
    });
    Command(CMD_FILTER);
    EXPECT_EQ(box->filter.kind, 3);
}

// ---------------------------------------------------------------- spelling

class Spelling : public Documents {
protected:
    void Check() {
        SendMessageA(frame_, WM_COMMAND, CMD_SPELL, 0);
        testsupport::PumpMessages();
    }
    // The speller dialog's word and the replacement typed into it.
    std::string ShownWord(HWND w) {
        // Needs a running check, as the session gives the speller's window.
        return TextOf(GetDlgItem(SPELLWINDOW(S(w).spellSession), CVNSPELL_WORD));
    }
    void Answer(HWND w, int command, const char* replacement = nullptr) {
        // The replacement is put in before the command, which takes it from the field. The command
        // itself goes to the item window, not to the speller.
        if (replacement) SetDlgItemTextA(SPELLWINDOW(S(w).spellSession), CVNSPELL_REPLACEMENT, replacement);
        SendMessageA(w, WM_COMMAND, static_cast<WPARAM>(command), 0);
        testsupport::PumpMessages();
    }
};

// The check runs without a modal loop: the command returns with the speller open, and the answers
// continue it. Meanwhile the frame is disabled and the speller is noted as the program's modeless
// window; both must be undone at the end.
TEST_F(Spelling, TheFirstAndLastWordsAreCheckedSingleLettersPassAndTheFrameWaitsMeanwhile) {
    HWND w = Note("B", "spelling", "Teh x quick wrod");
    Check();
    ASSERT_NE(S(w).spellSession, nullptr);
    EXPECT_FALSE(IsWindowEnabled(frame_)) << "nothing else while the check runs";
    EXPECT_EQ(Program().modeless, SPELLWINDOW(S(w).spellSession));
    EXPECT_EQ(ShownWord(w), "Teh");
    Answer(w, 2202);  // Ignore: the single letter passes, the last word stops
    ASSERT_NE(S(w).spellSession, nullptr);
    EXPECT_EQ(ShownWord(w), "wrod");
    // Replaces the word and goes on; as nothing follows, this also ends the check.
    Answer(w, 2200, "word");
    EXPECT_EQ(S(w).spellSession, nullptr) << "the end of the text ends the check";
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(Program().modeless, nullptr);
    EXPECT_EQ(TextOf(Control(w, kCtlText)), "Teh x quick word");
    EXPECT_TRUE(S(w).modified);
    // The message about a text without errors appears only when the check never stopped.
    EXPECT_TRUE(g_boxes.empty());
}

// One answer deals with both places, so the session is over without a second stop. The second note
// has no unknown word: no speller stays open, and a message box reports it.
TEST_F(Spelling, ChangeAllReplacesLaterOccurrencesAndACleanTextAnswersAtOnce) {
    HWND w = Note("B", "spelling", "teh cat and teh dog");
    Check();
    ASSERT_EQ(ShownWord(w), "teh");
    Answer(w, 2201, "the");
    EXPECT_EQ(S(w).spellSession, nullptr);
    EXPECT_EQ(TextOf(Control(w, kCtlText)), "the cat and the dog");

    HWND clean = Note("B", "spelling", "the quick brown fox");
    Check();
    EXPECT_EQ(S(clean).spellSession, nullptr);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"No spelling errors detected"}));
}

// The check can end early in two ways, and both must enable the frame again, or the program could
// not be used any more.
TEST_F(Spelling, ClosingTheSpellerOrTheWindowEndsTheCheck) {
    HWND w = Note("B", "spelling", "wrod one");
    Check();
    ASSERT_NE(S(w).spellSession, nullptr);
    Answer(w, 2206);
    EXPECT_EQ(S(w).spellSession, nullptr);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    Check();
    ASSERT_NE(S(w).spellSession, nullptr);
    // The note counts as unchanged, so no question about saving can come between.
    S(w).modified = false;
    // Destroys the window while its check still runs, without answering the speller.
    SendMessageA(GetParent(w), WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(Program().modeless, nullptr);
}

// ---------------------------------------------------------------- printing

class Printing : public Documents {
protected:
    void SetUp() override {
        Documents::SetUp();
        folder_ = Path("printed");
        std::filesystem::create_directories(folder_);
        // Replaces the printer by metafiles in the folder, at 300 units per inch. The page is
        // given in 1/1440 inch: 12240 x 15840 is 8.5 x 11 inches, or 2550 x 3300 units. It comes
        // after the base SetUp, which creates the frame.
        MailFramePrint(frame_).target = [this](PrinterBlock*) {
            return MailMetafileTarget(folder_, 300, 12240, 15840);
        };
    }
    // Reads the log of the print calls, one line each. A missing log gives an empty list, which is
    // how a test sees that nothing was printed.
    std::vector<std::string> Job() {
        std::ifstream in(folder_ + "\\JOB.TXT");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    // The item of window w printed without the dialog.
    UINT PrintNote(HWND w) {
        // The callback is asked for item 0, 1 and so on, fills the two buffers and ends the
        // printing with false.
        return MailPrintRecords(frame_, false, [&](int n, MailItemHeader* h, MailItemBody* b) {
            if (n > 0) return false;
            MailFormRecord form = ItemMakeForm(S(w));
            return BUILD_ITEMBODY(&form, b, MAIL_BODY_BUFFER, MAIL_BUILD_SAVE) &&
                   BUILD_ITEMHEADER(&form, h, MAIL_HEADER_BUFFER, MAIL_BUILD_SAVE);
        });
    }
    static std::vector<std::string> OnePageJob() { return {"StartDoc Mail Manager Print", "StartPage", "EndPage", "EndDoc"}; }
    std::string folder_;
};

// Each item is a job of its own and counts its pages from 1. The first two are short and the third
// breaks pages.
TEST_F(Printing, ThreeItemsGiveThreeJobsEachFromPageOneAndALongTextBreaksPages) {
    HWND w = Note("B", "printed", "short");
    std::string longText;
    for (int i = 0; i < 150; ++i) longText += "line " + std::to_string(i) + "\n";
    HWND tall = Note("B", "tall", longText.c_str());
    std::vector<int> firstPages;
    UINT r = MailPrintRecords(frame_, false, [&](int n, MailItemHeader* h, MailItemBody* b) {
        if (n >= 3) return false;
        // When item n is asked for, the page number is still that of item n - 1, so this collects
        // the last page of the first two items.
        if (n > 0) firstPages.push_back(MailFramePrint(frame_).settings.pageNo);
        MailFormRecord form = ItemMakeForm(S(n == 2 ? tall : w));
        return BUILD_ITEMBODY(&form, b, MAIL_BODY_BUFFER, MAIL_BUILD_SAVE) &&
               BUILD_ITEMHEADER(&form, h, MAIL_HEADER_BUFFER, MAIL_BUILD_SAVE);
    });
    EXPECT_EQ(r, static_cast<UINT>(IDS_DONE));
    std::vector<std::string> expected = OnePageJob();
    for (const std::string& l : OnePageJob()) expected.push_back(l);
    expected.push_back("StartDoc Mail Manager Print");
    const std::vector<std::string> job = Job();
    ASSERT_GT(job.size(), 10u);
    // Two one-page jobs of four lines and the start of the third make nine lines.
    EXPECT_EQ(std::vector<std::string>(job.begin(), job.begin() + 9), expected);
    const long pages = std::count(job.begin() + 8, job.end(), std::string("StartPage"));
    EXPECT_GE(pages, 3) << "150 lines at 12 points do not fit one letter page";
    EXPECT_EQ(job.back(), "EndDoc");
    // Equal to the third job's pages alone; a number carried on from the earlier jobs would be
    // higher by two.
    EXPECT_EQ(MailFramePrint(frame_).settings.pageNo, pages);
    EXPECT_EQ(firstPages, (std::vector<int>{1, 1}));
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

// Goes through begin, item and end by hand instead of MailPrintRecords, so that the cancel can be
// sent between the begin and the item.
TEST_F(Printing, AbortEndsTheJobAndTheAbortDialogHoldsTheFrameMeanwhile) {
    HWND w = Note("B", "aborted", "text");
    ASSERT_EQ(MailPrintBegin(frame_, false), 1);
    EXPECT_FALSE(IsWindowEnabled(frame_)) << "the abort dialog disables the frame";
    HWND abort = FindWindowA(nullptr, "Printing Mail");
    ASSERT_NE(abort, nullptr);
    // Pressing Cancel only notes the wish; the item printed next finds it and answers 0.
    SendMessageA(abort, WM_COMMAND, IDCANCEL, 0);
    // The empty parentheses zero the buffers. They are allocated as bytes and must be cast back
    // before they are deleted.
    MailItemHeader* h = reinterpret_cast<MailItemHeader*>(new uint8_t[MAIL_HEADER_BUFFER]());
    MailItemBody* b = reinterpret_cast<MailItemBody*>(new uint8_t[MAIL_BODY_BUFFER]());
    MailFormRecord form = ItemMakeForm(S(w));
    ASSERT_TRUE(BUILD_ITEMBODY(&form, b, MAIL_BODY_BUFFER, MAIL_BUILD_SAVE));
    ASSERT_TRUE(BUILD_ITEMHEADER(&form, h, MAIL_HEADER_BUFFER, MAIL_BUILD_SAVE));
    EXPECT_EQ(MailPrintItem(frame_, h, b, 1), 0);
    MailPrintEnd(frame_);
    delete[] reinterpret_cast<uint8_t*>(h);
    delete[] reinterpret_cast<uint8_t*>(b);
    // The page that was begun is never ended, and the job closes with AbortDoc instead of EndDoc.
    EXPECT_EQ(Job(), (std::vector<std::string>{"StartDoc Mail Manager Print", "StartPage", "AbortDoc"}));
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

// The StretchDIBits records of a printed page.
static std::vector<EMRSTRETCHDIBITS> StretchedOn(const std::string& page) {
    std::vector<EMRSTRETCHDIBITS> out;
    HENHMETAFILE m = GetEnhMetaFileA(page.c_str());
    if (!m) return out;
    // The first call without a buffer gives the size. After the second the bytes are a copy, so
    // the metafile can be released before they are read.
    std::vector<uint8_t> bits(GetEnhMetaFileBits(m, 0, nullptr));
    GetEnhMetaFileBits(m, static_cast<UINT>(bits.size()), bits.data());
    DeleteEnhMetaFile(m);
    for (size_t at = 0; at + 8 <= bits.size();) {
        EMR r;
        // Copied out instead of read through a pointer, so the position in the byte buffer need
        // not suit the record's type.
        std::memcpy(&r, &bits[at], sizeof r);
        // A record shorter than its own 8-byte head could keep the loop in place, and one that
        // passes the end would be read beyond the buffer; either ends the search.
        if (r.nSize < 8 || at + r.nSize > bits.size()) break;
        if (r.iType == EMR_STRETCHDIBITS && r.nSize >= sizeof(EMRSTRETCHDIBITS)) {
            EMRSTRETCHDIBITS d;
            std::memcpy(&d, &bits[at], sizeof d);
            out.push_back(d);
        }
        at += r.nSize;
    }
    return out;
}

// A picture is stored where the text holds it, and FIND_TEXTATTACHMENT
// answers what lies at a text position, only from within the body.
TEST_F(Printing, PicturesAreStoredAtTheirPlaceInTheTextAndFoundThere) {
    HWND w = Note("B", "placed", "ab cd");
    const std::vector<uint8_t> bmp = TwoByTwoBitmap();
    // The 14 bytes of the file header are skipped, as the attachment takes a DIB. The id returned
    // ties the item placed in the text to this attachment.
    const UINT id = MAKE_PICTUREATTACH(S(w).attachList, 12, bmp.data() + 14, static_cast<UINT>(bmp.size() - 14), 0);
    ASSERT_NE(id, 0u);
    EditBoxItem item = {2, 2, EB_ITEM_DIB, static_cast<WORD>(id), 0};
    // Placed at 3, between the blank and "cd", which is where the body must give it back.
    SendMessageA(Control(w, kCtlText), EB_INSERTITEM, 3, reinterpret_cast<LPARAM>(&item));
    const std::string attached = Path("placed.txt");
    WriteBytes(attached, std::vector<uint8_t>(4, 'a'));
    ASSERT_EQ(ADD_ATTACHMENT(S(w).attachList, 0, attached.c_str(), "", 0, Control(w, kCtlText)), 499);
    std::vector<uint8_t> block(MAIL_BODY_BUFFER + 8);
    auto* b = reinterpret_cast<MailItemBody*>(block.data());
    MailFormRecord form = ItemMakeForm(S(w));
    ASSERT_TRUE(BUILD_ITEMBODY(&form, b, MAIL_BODY_BUFFER, MAIL_BUILD_SAVE));
    const MailAttachment* picture = FIND_TEXTATTACHMENT(b, 3, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kind, 12);
    // Passing the entry found last asks for the next one at the same position; there is no second.
    EXPECT_EQ(FIND_TEXTATTACHMENT(b, 3, picture), nullptr);
    const MailAttachment* file = FIND_TEXTATTACHMENT(b, 0, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->kind, 0);
    // Position 1 lies within the text but holds nothing.
    EXPECT_EQ(FIND_TEXTATTACHMENT(b, 1, nullptr), nullptr);
    // A pointer four bytes into an entry lies inside the body but not at the start of an entry, so
    // the search must not continue from it.
    EXPECT_EQ(FIND_TEXTATTACHMENT(b, 3, reinterpret_cast<const MailAttachment*>(
                                            reinterpret_cast<const uint8_t*>(file) + 4)),
              nullptr)
        << "a previous entry that is not one";
    // With this count the array would reach far past the body, so the lookup answers nothing
    // rather than walk it.
    b->attachmentCount = 60000;
    EXPECT_EQ(FIND_TEXTATTACHMENT(b, 3, nullptr), nullptr) << "an array past the body's end";
    // Icon sizes exist for known icons only; for number 4 the call reports failure.
    SIZE size = {};
    EXPECT_TRUE(GET_ATTACHICONSIZE(MAIL_ICON_APPOINT, &size));
    EXPECT_EQ(size.cx, 32);
    EXPECT_FALSE(GET_ATTACHICONSIZE(4, &size));
    EXPECT_EQ(GET_ATTACHICON(0), nullptr);
}

// A picture far taller than the page prints on one page, scaled to it, and
// a file attachment prints as the store's icon at its own size.
TEST_F(Printing, ATallPictureIsScaledToOnePageAndAFilePrintsAsItsIcon) {
    // At 2 x 2700 the picture can fill the height of the page while staying only a few units wide,
    // so a wrong scale shows in either direction.
    const std::vector<uint8_t> bmp = BitmapFile24(2, 2700);
    const std::string file = Path("tall.bmp");
    WriteBytes(file, bmp);
    HWND w = Note("B", "tall picture", "see");
    ASSERT_EQ(ItemInsertGraphicFile(S(w), file.c_str()), static_cast<UINT>(IDS_DONE));
    ASSERT_EQ(PrintNote(w), static_cast<UINT>(IDS_DONE));
    EXPECT_EQ(Job(), OnePageJob()) << "one page, not pages without end";
    std::vector<EMRSTRETCHDIBITS> drawn = StretchedOn(folder_ + "\\PAGE001.EMF");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].cySrc, 2700);
    // Letter at 300 per inch: the text ends 0.5 inch and two lines above the
    // paper's bottom, and the picture keeps most of that height.
    EXPECT_LE(drawn[0].yDest + drawn[0].cyDest, 3300 - 150);
    // Rules out a picture that was shrunk far more than the page requires.
    EXPECT_GT(drawn[0].cyDest, 2000);
    EXPECT_LT(drawn[0].cxDest, 20) << "scaled down, its width with it";

    // Empties the folder so that the first page and the log belong to the second print alone.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const std::string attached = Path("attached.txt");
    WriteBytes(attached, std::vector<uint8_t>(10, 'a'));
    HWND f = Note("B", "with a file", "see the file");
    ASSERT_EQ(ADD_ATTACHMENT(S(f).attachList, 0, attached.c_str(), "", 0, Control(f, kCtlText)), 499);
    ASSERT_EQ(PrintNote(f), static_cast<UINT>(IDS_DONE));
    drawn = StretchedOn(folder_ + "\\PAGE001.EMF");
    ASSERT_EQ(drawn.size(), 1u);
    // 32 units here are 32 pixels of the icon: unlike a picture, it is not scaled to the printer's
    // resolution.
    EXPECT_EQ(drawn[0].cxDest, 32);
    EXPECT_EQ(drawn[0].cyDest, 32);
    EXPECT_EQ(drawn[0].cxSrc, 32);
}

// Opens the dialog twice: cancelled, it must leave the settings alone and print nothing;
// confirmed, it stores the new unit and prints.
TEST_F(Printing, PrintFromTheItemWindowAsksForTheSettingsAndConvertsTheMargins) {
    HWND w = Note("B", "from the menu", "text");
    SendMessageA(GetParent(w), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
    testsupport::DialogDriver driver;
    driver.Expect("Mail Print", [](testsupport::DialogControl& d) {
        EXPECT_TRUE(d.IsChecked(112));
        EXPECT_TRUE(d.IsChecked(113));
        EXPECT_TRUE(d.IsChecked(115));
        EXPECT_EQ(d.Text(116), "0.50");
        EXPECT_EQ(d.Text(118), "1.00");
        // A click on the unit in use must not convert again, or 1.00 would become 2.54 while
        // inches stay chosen.
        d.Click(115);
        EXPECT_EQ(d.Text(118), "1.00") << "the unit already chosen changes nothing";
        d.SetCheck(115, false);
        d.SetCheck(114, true);
        d.Click(114);
        // One inch shown in centimetres.
        EXPECT_EQ(d.Text(118), "2.54");
        d.Click(IDCANCEL);
    });
    Command(CMD_PRINT);
    EXPECT_TRUE(Job().empty()) << "cancelled: nothing printed";
    // The cancelled dialog had already switched to centimetres, but the settings still say inches.
    EXPECT_TRUE(MailFramePrint(frame_).settings.inches);
    driver.Expect("Mail Print", [](testsupport::DialogControl& d) {
        d.SetCheck(112, false);
        d.SetCheck(115, false);
        d.SetCheck(114, true);
        d.Click(114);
        d.Click(IDOK);
    });
    driver.Expect("Printing Mail", [](testsupport::DialogControl&) {});  // left open: no abort
    Command(CMD_PRINT);
    EXPECT_EQ(Job(), OnePageJob());
    const MailPrintSettings& s = MailFramePrint(frame_).settings;
    EXPECT_FALSE(s.printHeader);
    EXPECT_FALSE(s.inches);
    // The left margin, read back from the text field, hence the tolerance.
    EXPECT_NEAR(s.margins[2], 2.54, 0.001);
    EXPECT_EQ(s.fontSize, 10) << "copied from the settings";
}

// A folder window filters its table, renames itself after the filter and
// prints its selected rows, one job each.
TEST_F(Printing, AFolderWindowFiltersItsRowsAndPrintsTheSelection) {
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    // Builds the record the window is created from; the filter must work on the items stored in
    // that folder.
    ASSERT_TRUE(FolderBuildRecord(record, false, inst_.root() + "\\Work", "Work", "", "Z6KEYS"));
    HWND folder = MailCreateFolderWindow(frame_, record);
    ASSERT_NE(folder, nullptr);
    testsupport::PumpMessages();
    for (const char* subject : {"apples", "pears", "apple pie"}) {
        HWND note = Note("B", subject, "text");
        // Drops the note on the folder window, which gets one row for each of the three.
        SendMessageA(note, kChildDrop, reinterpret_cast<WPARAM>(folder), 0);
        testsupport::PumpMessages();
    }
    // Boxes shown while the notes were dropped do not count; the last check is about filtering and
    // printing.
    g_boxes.clear();
    HWND table = GetDlgItem(folder, kCtlTable);
    ASSERT_EQ(SendMessageA(table, TBL_GETCOUNT, 0, 0), 3);
    testsupport::DialogDriver driver;
    driver.Expect("View Filter", [](testsupport::DialogControl& d) {
        d.SetCheck(kFilterDisabled, false);
        d.SetCheck(kFilterSubject, true);
        d.Click(kFilterSubject);
        // "apple" occurs in "apples" and in "apple pie" but not in "pears", which leaves two rows.
        d.SetText(kFilterText, "apple");
        d.Click(IDOK);
    });
    SendMessageA(folder, WM_COMMAND, CMD_FILTER, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(SendMessageA(table, TBL_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(TextOf(folder), "Public Folder: Work [Subject: apple]");

    SendMessageA(table, TBL_SELECTONLY, 0, 0);
    // Adds the second row to the selection that the line above reduced to the first.
    SendMessageA(table, TBL_SETSEL, 1, 1);
    driver.ExpectClick("Mail Print", IDOK);
    // One progress dialog per job, so two are expected for the two rows.
    driver.Expect("Printing Mail", [](testsupport::DialogControl&) {});
    driver.Expect("Printing Mail", [](testsupport::DialogControl&) {});
    SendMessageA(folder, WM_COMMAND, CMD_PRINT, 0);
    testsupport::PumpMessages();
    std::vector<std::string> two = OnePageJob();
    for (const std::string& l : OnePageJob()) two.push_back(l);
    EXPECT_EQ(Job(), two);
    EXPECT_TRUE(g_boxes.empty());
}

// The texts of a page: each drawn text with its reference point.
struct PageText {
    int x, y;
    std::string text;
};
// Collects the text of both the wide and the plain text records, since the metafile may hold
// either. Other records are passed over.
int CALLBACK CollectText(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM data) {
    auto* out = reinterpret_cast<std::vector<PageText>*>(data);
    if (r->iType == EMR_EXTTEXTOUTW) {
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(r);
        // The text's offset counts from the start of the record, not from the text structure.
        const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const uint8_t*>(r) + t->emrtext.offString);
        std::string text;
        // Keeps the low byte of each character, which is enough for the plain ASCII texts searched
        // for.
        for (DWORD i = 0; i < t->emrtext.nChars; ++i) text += static_cast<char>(chars[i]);
        out->push_back({t->emrtext.ptlReference.x, t->emrtext.ptlReference.y, text});
    } else if (r->iType == EMR_EXTTEXTOUTA) {
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTA*>(r);
        const char* chars = reinterpret_cast<const char*>(r) + t->emrtext.offString;
        out->push_back({t->emrtext.ptlReference.x, t->emrtext.ptlReference.y, std::string(chars, t->emrtext.nChars)});
    }
    // A zero would end the enumeration at this record.
    return 1;
}

TEST_F(Printing, TheLabelColumnAndLinesFollowTheFontsMetrics) {
    HWND w = Note("B", "measured", "body text");
    // Without the page header the first line, the date, stands directly at the top margin.
    MailFramePrint(frame_).settings.printHeader = false;
    ASSERT_EQ(PrintNote(w), static_cast<UINT>(IDS_DONE));
    // The same font on a context like the pages' (300 per inch, 10 points).
    HDC dc = CreateCompatibleDC(nullptr);
    // 10 points at 300 units per inch are 41.7, rounded to 42.
    HFONT font = CreateFontA(42, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SIZE phone = {};
    // The width of this label decides where the column of values begins.
    GetTextExtentPoint32A(dc, "Phone Number", 12, &phone);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    // The margins in units: one inch on the left and half an inch at the top. A line is the font's
    // height with its external leading.
    const int left = 300, top = 150, line = tm.tmHeight + tm.tmExternalLeading;
    // The next multiple of 150 beyond the label: if it were 240 wide, 540 / 150 gives 3 and the
    // column is at 600.
    const int labelColumn = ((left + phone.cx) / 150 + 1) * 150;

    HENHMETAFILE page = GetEnhMetaFileA((folder_ + "\\PAGE001.EMF").c_str());
    ASSERT_NE(page, nullptr);
    std::vector<PageText> texts;
    EnumEnhMetaFile(nullptr, page, CollectText, &texts, nullptr);
    DeleteEnhMetaFile(page);
    auto find = [&](const std::string& t) {
        for (const PageText& p : texts)
            if (p.text == t) return p;
        // A text that was not printed comes back at -1, -1, so the comparisons fail instead of
        // reading nothing.
        return PageText{-1, -1, t};
    };
    const PageText to = find("To:"), name = find("B"), subject = find("Subject:  measured");
    EXPECT_EQ(to.x, left);
    EXPECT_EQ(name.x, labelColumn);
    EXPECT_EQ(name.y, to.y);
    EXPECT_EQ(find("Date:").y, top);
    EXPECT_EQ(to.y, top + 2 * line) << "Date, From, then To";
    // The subject stands one and a half lines below the recipients.
    EXPECT_EQ(subject.y, to.y + line + line / 2);
    EXPECT_EQ(find("body text").y, subject.y + line + line / 2 + line);
    // The page is 3300 units high. The number is one line above the bottom margin, for which top
    // can stand because both are half an inch.
    EXPECT_EQ(find("page 1").y, 15840 * 300 / 1440 - top - line);
}

// The paper size of the device settings sets the page; a user-defined size
// (256) takes the device's full page.
TEST_F(Printing, TheDeviceSettingsPaperSizeOrTheFullPageForAUserDefinedOne) {
    HWND w = Note("B", "paper", "text");
    struct Case {
        short paper;
        // An A5 page is 8419 / 1440 inch high, which gives 1753 units; the full page gives 3300.
        int height;  // device units at 300 per inch
    } cases[] = {{DMPAPER_A5, 8419 * 300 / 1440}, {256, 15840 * 300 / 1440}};
    for (const Case& c : cases) {
        // Each size starts with an empty folder, so a page left from the case before cannot be
        // measured.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        MailPrintSettings& s = MailFramePrint(frame_).settings;
        // The settings own this block, so the old one is freed before its handle is replaced.
        if (s.printer.devMode) GlobalFree(s.printer.devMode);
        s.printer.devMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
        auto* mode = static_cast<DEVMODEA*>(GlobalLock(s.printer.devMode));
        mode->dmSize = sizeof(DEVMODEA);
        // Says that only the paper size is filled in; the other fields are zero and must not be
        // taken as settings.
        mode->dmFields = DM_PAPERSIZE;
        mode->dmPaperSize = c.paper;
        GlobalUnlock(s.printer.devMode);
        ASSERT_EQ(PrintNote(w), static_cast<UINT>(IDS_DONE));
        HENHMETAFILE page = GetEnhMetaFileA((folder_ + "\\PAGE001.EMF").c_str());
        ASSERT_NE(page, nullptr);
        std::vector<PageText> texts;
        EnumEnhMetaFile(nullptr, page, CollectText, &texts, nullptr);
        DeleteEnhMetaFile(page);
        // Stays at -1 if the page has no number, which the lower bound then catches.
        int numberBottom = -1;
        for (const PageText& t : texts)
            if (t.text == "page 1") numberBottom = t.y;
        // The number stands one line above the bottom margin (half an inch).
        EXPECT_GT(numberBottom, c.height - 150 - 80) << c.paper;
        // On the full page the number must lie between 3300 - 230 = 3070 and 3300 - 150 = 3150.
        EXPECT_LT(numberBottom, c.height - 150) << c.paper;
    }
    MailPrintSettings& s = MailFramePrint(frame_).settings;
    GlobalFree(s.printer.devMode);
    // Cleared after freeing, so nothing that runs later can use or free the old handle.
    s.printer.devMode = nullptr;
}

}  // namespace
}  // namespace zmail
