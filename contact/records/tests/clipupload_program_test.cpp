// ZCONTACT.EXE on the sample installation: Copy, Copy selected and Cut
// put CVNRECORDS, CF_TEXT and "CSV" on the clipboard, read here from
// another process; an upload to a clip file, refused for a foreign file;
// Wipe deletes only clip files.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/resource.h"
#include "contact/records/logic/clipfmt.h"
#include "contact/records/recordsres.h"
#include "platform/cvndb.h"
#include "contact/records/tests/sampleprogram.h"
#include "testsupport/ddeclient.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using recordstest::Count;
using recordstest::ReadAll;
using recordstest::Sample;

using testsupport::Bytes;
using testsupport::ProgramDir;
namespace clip = contact::clip;

// Stands for the restriction (1,Ca,Cz) that the tests set in the program. It looks at the first
// letter alone, so the two agree only while the sample's companies with C fall between Ca and Cz.
bool InSelection(const Sample& s) { return !s.company.empty() && s.company[0] == 'C'; }

void EmptyTheClipboard() {
    // One process at a time can have the clipboard open, so opening is tried again until it
    // succeeds.
    ASSERT_TRUE(testsupport::WaitFor([] { return OpenClipboard(nullptr) != FALSE; }));
    EmptyClipboard();
    CloseClipboard();
}

// A clipboard format's bytes as another program reads them, once there
// (a command string runs after its transaction was answered).
Bytes ClipboardBytes(UINT format) {
    Bytes out;
    // The outcome of the wait is not looked at: a format that does not turn up within 15 seconds
    // gives empty bytes, which the callers' size checks catch.
    testsupport::WaitFor([format] { return IsClipboardFormatAvailable(format) != FALSE; }, 15000);
    if (!testsupport::WaitFor([] { return OpenClipboard(nullptr) != FALSE; })) return out;
    // The handle stays the clipboard's property, so its bytes are copied while the clipboard is
    // open and the handle is not freed.
    if (HANDLE h = GetClipboardData(format)) {
        const SIZE_T n = GlobalSize(h);
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(h))) {
            out.assign(p, p + n);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

// The companies of the record items of a stream, and its item kinds.
struct Stream {
    std::vector<std::string> companies;
    std::string kinds;
    bool ended = false;
};
// The second argument is the length of the head to step over: RecordsHead for a clipboard block,
// ClipFileHeader for a clip file.
Stream ReadStream(const Bytes& bytes, size_t from) {
    Stream s;
    clip::ClipReader r;
    r.Load(bytes.data(), bytes.size());
    r.Seek(static_cast<int32_t>(from), clip::ClipBuffer::kStart);
    clip::ClipItem item;
    // The loop ends at the end byte and at damage alike; ended tells them apart, being true only
    // when the reader has used every byte and the last one is the end byte.
    while (clip::ClipReadItem(r, &item) == clip::ReadResult::kItem) {
        s.kinds += static_cast<char>('0' + item.kind);
        if (item.kind != clip::kItemRecord) continue;
        auto rec = std::make_unique<cvndb::RecordImage>();
        // The image is cleared before each unpacking, so nothing undefined is left in fields that
        // the packed record does not carry.
        CLEAR_RECORDBUFFER(rec.get());
        if (UNPACK_RECORD(rec.get(), item.body.data(), item.body.size(), 1) == cvndb::kDbOk)
            s.companies.emplace_back(rec->slot[0]);
    }
    // A clipboard stream ends with its end byte.
    s.ended = r.position() == r.size() && !bytes.empty() && bytes.back() == clip::kItemEnd;
    return s;
}

// The lines of a text block: each ends with CR LF, the block with a NUL.
std::vector<std::string> Lines(const Bytes& text) {
    std::vector<std::string> lines;
    // Without its closing NUL a block gives no lines at all, so a missing or cut format fails the
    // callers' checks instead of passing as a shorter text.
    if (text.empty() || text.back() != 0) return lines;
    const std::string all(text.begin(), text.end() - 1);
    size_t at = 0;
    for (size_t end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(all.substr(at, end - at));
    // Text behind the last CR LF becomes an entry of its own, which upsets the line count and the
    // comparisons made with it.
    if (at != all.size()) lines.push_back("<unterminated>");
    return lines;
}

class ClipProgram : public recordstest::SampleProgram {
protected:
    // The selection dialog, started in Current, set to the restricted
    // records and closed with OK.
    void ChooseRestricted(const char* caption) {
        HWND d = Dialog(caption);
        ASSERT_NE(d, nullptr) << caption;
        const int buttons[] = {IDC_RS_ALL, IDC_RS_RESTRICTED, IDC_RS_CURRENT};
        // BM_SETCHECK sets one button and does not clear the others in its group, so all three are
        // set.
        for (int id : buttons)
            SendDlgItemMessageA(d, id, BM_SETCHECK, id == IDC_RS_RESTRICTED ? BST_CHECKED : BST_UNCHECKED, 0);
        Press(d, IDC_RS_RESTRICTED);  // the dialog reads the choice when it is clicked
        Press(d, IDOK);
        // The dialog has to be gone before the test goes on: the notice after a copy has the same
        // caption, and a search by caption could find this window instead.
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(d); }));
    }
    // A command string run by a client kept alive while the test answers
    // the program's dialogs; its result line.
    struct Running {
        testsupport::LiveDdeClient client{"ZCONTACT", "COMMAND"};
    };
    // Collects the companies the program should choose. They are kept in a set, so the comparisons
    // of its size with record counts need different names; with fewer than two the selection would
    // prove little, and the answer is false.
    bool Selected(const std::map<uint32_t, Sample>& all, std::set<std::string>* companies) {
        for (const auto& [r, s] : all)
            if (InSelection(s)) companies->insert(s.company);
        return companies->size() >= 2;
    }
};

TEST_F(ClipProgram, CopyAndCopySelectedPublishAllThreeFormats) {
    // Registering a name that is already registered returns the same number, so the test and the
    // program agree on both formats.
    const UINT records = RegisterClipboardFormatA("CVNRECORDS"), csv = RegisterClipboardFormatA("CSV");
    // What an earlier copy left would satisfy the wait for the format at once, so the clipboard is
    // emptied before the command.
    EmptyTheClipboard();
    ASSERT_EQ(Execute("[CopyRecord]"), 0);
    Bytes block = ClipboardBytes(records);
    ASSERT_GE(block.size(), 8u);
    // The block's head is the flag word at 0 and the 32-bit count at 2; the flag is 1 for a single
    // record and 0 for a selection.
    EXPECT_EQ(codec::get_u16(block.data(), 0), 1);  // the current record alone
    EXPECT_EQ(codec::get_u32(block.data(), 2), 1u);
    Stream one = ReadStream(block, clip::RecordsHead::kSize);
    ASSERT_EQ(one.companies.size(), 1u);
    EXPECT_EQ(one.kinds[0], '1');
    EXPECT_TRUE(one.ended);
    const std::string company = one.companies[0];
    std::vector<std::string> text = Lines(ClipboardBytes(CF_TEXT)), comma = Lines(ClipboardBytes(csv));
    ASSERT_FALSE(text.empty());
    // Both texts are made of the same lines, one per contact, so their numbers must match whatever
    // record is current.
    EXPECT_EQ(text.size(), comma.size());
    // A line of 75 values has 74 tabs between them.
    EXPECT_EQ(static_cast<int>(std::count(text[0].begin(), text[0].end(), '\t')), clip::kLineValues - 1);
    EXPECT_EQ(text[0].substr(0, text[0].find('\t')), company);
    // rfind from position 0 finds the text only at the very start; the company is quoted there
    // because it is not a date.
    EXPECT_EQ(comma[0].rfind("\"" + company + "\",", 0), 0u) << comma[0];
    std::map<uint32_t, Sample> all;
    int logged = 0;
    testsupport::WaitFor([&] {
        logged = 0;
        // The assignment inside the loop keeps the last state read, which the selection below is
        // worked out from. The events are counted over all the records, so 1 also means that no
        // other record was logged.
        for (const auto& [r, s] : all = ReadAll(base_)) logged += Count(s.events, "4:Uploaded to Windows clipboard");
        return logged != 0;
    });
    EXPECT_EQ(logged, 1);

    std::set<std::string> chosen;
    ASSERT_TRUE(Selected(all, &chosen));
    ASSERT_EQ(Execute("[RecSelRestricted][RecSelField(1,Ca,Cz)]"), 0);
    EmptyTheClipboard();
    // The command is posted, not sent: a send would not return until the dialog it opens was
    // closed, and the test has to answer that dialog itself.
    PostMessageA(frame_, WM_COMMAND, CMD_COPY_SELECTED, 0);
    ChooseRestricted("Upload to windows clipboard");
    const std::string done = Notice("Upload to windows clipboard", IDOK);
    // Only the beginning is compared, since the number of contacts that follows is not worked out
    // here.
    EXPECT_EQ(done.rfind("Uploaded " + std::to_string(chosen.size()) + " records and ", 0), 0u) << done;
    block = ClipboardBytes(records);
    ASSERT_GE(block.size(), 8u);
    EXPECT_EQ(codec::get_u16(block.data(), 0), 0);
    EXPECT_EQ(codec::get_u32(block.data(), 2), chosen.size());
    Stream many = ReadStream(block, clip::RecordsHead::kSize);
    EXPECT_TRUE(many.ended);
    EXPECT_EQ(std::set<std::string>(many.companies.begin(), many.companies.end()), chosen);
    text = Lines(ClipboardBytes(CF_TEXT));
    comma = Lines(ClipboardBytes(csv));
    // A record with several contacts has several lines, so there can be more lines than records.
    EXPECT_GE(text.size(), chosen.size());
    EXPECT_EQ(text.size(), comma.size());
    for (const std::string& line : text) {
        EXPECT_EQ(static_cast<int>(std::count(line.begin(), line.end(), '\t')), clip::kLineValues - 1) << line;
        // The text before the first tab is the company, and every line, those of further contacts
        // included, has to start with a chosen one.
        EXPECT_EQ(chosen.count(line.substr(0, line.find('\t'))), 1u) << line;
    }
}

TEST_F(ClipProgram, CutDeletesTheRecordOnlyOnceItsCopyIsOnTheClipboard) {
    const std::map<uint32_t, Sample> before = ReadAll(base_);
    // Held here, the clipboard takes nothing: the record stays. The
    // keyword added after it shows that the cut has run.
    ASSERT_TRUE(OpenClipboard(nullptr));
    Execute("[CutRecord]");
    Execute("[AddKeyword(stillhere)]");
    // The keyword typed as "stillhere" is looked for in capitals, the way it is stored.
    const bool ran = testsupport::WaitFor([&] {
        for (const auto& [r, s] : ReadAll(base_))
            if (std::count(s.keywords.begin(), s.keywords.end(), "STILLHERE")) return true;
        return false;
    }, 15000);
    // The clipboard is released before the result is checked, so a failure does not leave it held
    // by the test.
    CloseClipboard();
    ASSERT_TRUE(ran);
    // The keyword has shown that the cut was run, so an unchanged number of records means that it
    // deleted nothing.
    EXPECT_EQ(ReadAll(base_).size(), before.size());

    EmptyTheClipboard();
    ASSERT_EQ(Execute("[CutRecord]"), 0);
    std::map<uint32_t, Sample> after;
    // The command's answer can come before the deletion, so the database is read again until one
    // record is missing; after then holds that state.
    ASSERT_TRUE(testsupport::WaitFor([&] { return (after = ReadAll(base_)).size() == before.size() - 1; }, 15000));
    const Stream s = ReadStream(ClipboardBytes(RegisterClipboardFormatA("CVNRECORDS")), clip::RecordsHead::kSize);
    ASSERT_EQ(s.companies.size(), 1u);
    bool gone = false;
    for (const auto& [r, was] : before)
        if (!after.count(r)) gone = was.company == s.companies[0];
    EXPECT_TRUE(gone);
}

TEST_F(ClipProgram, UploadToAClipFileRefusesAForeignFileAndWipeDeletesOnlyClipFiles) {
    const std::string out = inst_.sharedDir() + "\\OUT.CLP", letter = inst_.sharedDir() + "\\LETTER.CLP";
    ASSERT_LT(out.size(), 80u);
    const std::string letterText = "Dear Sir, thank you for your order of the winter catalogue.";
    {
        // The file is opened without sharing, so the handle has to be closed before the program
        // can open it.
        HANDLE h = CreateFileA(letter.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(h, letterText.data(), static_cast<DWORD>(letterText.size()), &put, nullptr);
        CloseHandle(h);
    }
    std::set<std::string> chosen;
    ASSERT_TRUE(Selected(ReadAll(base_), &chosen));
    ASSERT_EQ(Execute("[RecSelRestricted][RecSelField(1,Ca,Cz)]"), 0);
    {
        // Send leaves the command running, so the test can answer the dialog while the client
        // waits; Until then looks for the command's result line.
        Running run;
        ASSERT_TRUE(run.client.started());
        run.client.Send("execute [ClipfileUpload(" + out + ",Customers,0)]");
        ChooseRestricted("Upload to clipfile");
        ASSERT_TRUE(run.client.Until(": ok\n")) << run.client.out();
    }
    // The command string runs after its transaction was answered: the run
    // has ended once the header holds its count.
    Bytes file;
    testsupport::WaitFor([&] {
        file = testsupport::Installation::ReadFileBytes(out);
        // The count is at 78. It is 0 or not there yet while the upload runs, so the wait asks for
        // the full header and a count above 0.
        return file.size() >= clip::ClipFileHeader::kSize && codec::get_u32(file.data(), 78) != 0;
    }, 15000);
    ASSERT_GE(file.size(), clip::ClipFileHeader::kSize);
    // Read as a C string, the signature ends at the NUL at 15, so the 0x1A at 14 is compared along
    // with it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), std::string(clip::kExtendedSignature) + "\x1A");
    // 0x0110 goes with the extended signature alone; with the other one the header would be
    // refused on reading.
    EXPECT_EQ(codec::get_u16(file.data(), 35), 0x0110);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 37), "Customers");
    EXPECT_EQ(codec::get_u32(file.data(), 78), chosen.size());
    const Stream s = ReadStream(file, clip::ClipFileHeader::kSize);
    EXPECT_EQ(std::set<std::string>(s.companies.begin(), s.companies.end()), chosen);
    // Records outside the selection are checked as well: they must have no such event, the chosen
    // ones exactly one.
    for (const auto& [r, rec] : ReadAll(base_))
        EXPECT_EQ(Count(rec.events, "4:Uploaded to clipfile 'Customers'"), InSelection(rec) ? 1 : 0) << rec.company;

    // Appending to a file that is not a clip file is refused and leaves it.
    {
        Running run;
        ASSERT_TRUE(run.client.started());
        // The last argument is 1 for appending, where the upload above passed 0.
        run.client.Send("execute [ClipfileUpload(" + letter + ",Customers,1)]");
        ChooseRestricted("Upload to clipfile");
        EXPECT_EQ(Notice("Error", IDOK), letter + " is not a clip file.");
        // The result line is awaited up to its colon, so the command has ended but its result is
        // left open; the notice and the file's bytes carry the check.
        ASSERT_TRUE(run.client.Until(",1)]\": ")) << run.client.out();
    }
    EXPECT_EQ(testsupport::Installation::ReadFileBytes(letter), Bytes(letterText.begin(), letterText.end()));

    // Count (1203) and Wipe (1202) as macro functions: the letter has no
    // count and stays.
    auto call = [](uint16_t id, uint32_t function, const std::string& file) {
        testsupport::TalkBlock b;
        b.U16(id).U32(function).U16(1).Name("STRING").U16(static_cast<uint16_t>(file.size() + 1)).Text(file);
        return "pokehex perform " + testsupport::Hex(b.b) + "\nwait 1\n";
    };
    // A NUMBER travels as the raw bytes of a double, so the expected value is turned into the same
    // eight bytes.
    auto number = [](double v) {
        Bytes b(sizeof v);
        std::memcpy(b.data(), &v, sizeof v);
        return b;
    };
    // The three calls share one conversation and run in turn, so their replies are picked by
    // position 0, 1 and 2, and each reply repeats the id of its call.
    const std::string replies = testsupport::DdeClient(
        "ZCONTACT", "FUNCTION",
        "format CVNTALK\nadvise return\n" + call(0x41, 1203, out) + call(0x42, 1203, letter) + call(0x43, 1202, letter));
    EXPECT_EQ(testsupport::TalkReply(0x41, 0, "NUMBER", number(static_cast<double>(chosen.size()))),
              testsupport::DdeShown(replies, "data FUNCTION.return", 0))
        << replies;
    // A foreign file is answered with the number 0 and the same status as a real count, so a
    // caller cannot tell it from an empty clip file.
    EXPECT_EQ(testsupport::TalkReply(0x42, 0, "NUMBER", number(0)), testsupport::DdeShown(replies, "data FUNCTION.return", 1))
        << replies;
    // Wipe answers the foreign file with status 2 and no value.
    EXPECT_EQ(testsupport::TalkReply(0x43, 2), testsupport::DdeShown(replies, "data FUNCTION.return", 2)) << replies;
    // The command form must keep the letter too, just as the macro function did.
    Execute("[ClipfileWipe(" + letter + ")]");
    EXPECT_NE(GetFileAttributesA(letter.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Execute("[ClipfileWipe(" + out + ")]"), 0);
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Without the clip-file right (rights word 0, bit 8) an upload, count or
// wipe does nothing and shows nothing.
class ClipProgramWithoutRight : public ClipProgram {
protected:
    testsupport::RightsWords Rights() const override {
        testsupport::RightsWords r = testsupport::AllRights();
        // Clears 0x0100 in word 0 and leaves the other rights as they are, so what is refused
        // below depends on this one bit.
        r[0] = static_cast<uint16_t>(r[0] & ~(1u << 8));
        return r;
    }
};

TEST_F(ClipProgramWithoutRight, UploadCountAndWipeAreRefused) {
    const std::string out = inst_.sharedDir() + "\\NORIGHT.CLP", kept = inst_.sharedDir() + "\\KEPT.CLP";
    const Bytes header = [] {
        Bytes h(clip::ClipFileHeader::kSize, 0);
        // The header is valid and states 3 records, so an answer of 0 further down can only come
        // from the missing right and not from the file.
        clip::ClipHeaderWrite(h.data(), "Kept", 3);
        return h;
    }();
    {
        HANDLE h = CreateFileA(kept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(h, header.data(), static_cast<DWORD>(header.size()), &put, nullptr);
        CloseHandle(h);
    }
    Execute("[ClipfileUpload(" + out + ",Customers,0)]");
    Execute("[ClipfileWipe(" + kept + ")]");
    // Commands run in turn: once the keyword is there, both have run.
    Execute("[AddKeyword(afterwards)]");
    ASSERT_TRUE(testsupport::WaitFor([&] {
        for (const auto& [r, s] : ReadAll(base_))
            if (std::count(s.keywords.begin(), s.keywords.end(), "AFTERWARDS")) return true;
        return false;
    }, 15000));
    const std::string replies = testsupport::DdeClient(
        "ZCONTACT", "FUNCTION", [&] {
            testsupport::TalkBlock b;
            b.U16(0x51).U32(1203).U16(1).Name("STRING").U16(static_cast<uint16_t>(kept.size() + 1)).Text(kept);
            return "format CVNTALK\nadvise return\npokehex perform " + testsupport::Hex(b.b) + "\nwait 1\n";
        }());
    // A double of 0 consists of zero bytes only.
    Bytes zero(sizeof(double), 0);
    EXPECT_EQ(testsupport::TalkReply(0x51, 0, "NUMBER", zero), testsupport::DdeShown(replies, "data FUNCTION.return", 0))
        << replies;
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(testsupport::Installation::ReadFileBytes(kept), header);
    // The upload has to be refused before its selection dialog opens; a dialog left open would
    // wait for an answer that nobody gives.
    EXPECT_EQ(testsupport::TopWindowOf(process_, "Upload to clipfile"), nullptr);
}

}  // namespace
