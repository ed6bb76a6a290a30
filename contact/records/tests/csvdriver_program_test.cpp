// zie_csv.dll in ZCONTACT.EXE on the sample installation, as a user and a
// macro drive it: files as spreadsheets and address books write them are
// imported through macro function 1204 and through File > Import data,
// checked value by value in the database; an export (1205) imported again
// gives equal records; bad files are refused with their line named and
// leave the database as it was.
#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/logic/fieldmap.h"
#include "contact/notes/logic/notestore.h"
#include "contact/records/recordsres.h"
#include "contact/records/tests/sampleprogram.h"
#include "platform/cvndb.h"
#include "testsupport/ddeclient.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::Bytes;

constexpr char kCaption[] = "CSV import and export";

// One card of the database: the 76 field values of a record with one of
// its contacts (dates as their day numbers), its keywords and notepad 1.
struct Row {
    std::vector<std::string> fields;
    std::vector<std::string> keywords;
    std::string notepad1;
    bool operator<(const Row& o) const { return fields < o.fields; }
    bool operator==(const Row& o) const { return fields == o.fields; }
};

std::string NotepadText(HDB db, uint32_t record, const cvndb::RecordImage& rec, int pad) {
    char page[MAX_PATH] = "";
    GetTempFileNameA(".", "npg", 0, page);
    auto b = notes::NoteBufferOpen(db, record, rec, pad, false, nullptr, 0xFFFF, page);
    std::string text;
    if (b) {
        notes::NoteBufferGotoStart(*b);
        for (int moved; (moved = notes::NoteBufferStepForward(*b)) > 0;)
            text.append(reinterpret_cast<const char*>(b->text.data()) + b->caret - moved, moved);
        notes::NoteBufferClose(std::move(b), false);
    }
    DeleteFileA(page);
    return text;
}

std::vector<Row> Rows(const std::string& base) {
    std::vector<Row> out;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return out;
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    for (uint32_t r = FIRST_RECORD(db, rec.get()); r && out.size() < 10000; r = NEXT_RECORD(db, rec.get(), r, 1)) {
        if (READ_RECORD(db, rec.get(), r, -1) != cvndb::kDbOk) continue;
        Row row;
        cvndb::KeywordImage k;
        for (uint32_t at = FIRST_RECORDKEYWORD(db, &k, r); at && row.keywords.size() < 100;
             at = NEXT_RECORDKEYWORD(db, &k, r, 1))
            row.keywords.push_back(k.text);
        std::sort(row.keywords.begin(), row.keywords.end());
        row.notepad1 = rec->notepad[0] > 0 ? NotepadText(db, r, *rec, 0) : "";
        bool any = false;
        for (uint32_t c = FIRST_RECORDCONTACT(db, con.get(), r); c || !any; c = NEXT_RECORDCONTACT(db, con.get(), r, 1)) {
            if (!c) std::memset(con.get(), 0, sizeof *con);
            contact::FieldValues v;
            contact::FieldMapPointers(rec.get(), con.get(), &v);
            row.fields.clear();
            for (int f = 0; f < contact::kFieldCount; ++f)
                row.fields.push_back(contact::FieldIsDate(f) ? std::to_string(v.Day(f)) : v.Text(f));
            contact::FieldUnmapPointers(rec.get(), con.get(), &v);
            out.push_back(row);
            if (!c) break;
            any = true;
        }
    }
    CLOSE_DB(db);
    std::sort(out.begin(), out.end());
    return out;
}

const Row* RowOf(const std::vector<Row>& rows, const std::string& company) {
    for (const Row& r : rows)
        if (r.fields[0] == company) return &r;
    return nullptr;
}

// What is in after and not in before (both sorted).
std::vector<Row> Added(const std::vector<Row>& before, const std::vector<Row>& after) {
    std::vector<Row> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
    return out;
}

// A spreadsheet's "CSV UTF-8": a byte order mark, CR LF, a quoted comma, a
// cell with a line break, doubled quotes, a date, keywords, a notepad's
// column, a column the database has no field for, a character outside the
// code page.
const char kSpreadsheet[] =
    "\xEF\xBB\xBF" "Company name,Contact name,Street address 1,Suburb,Office,E-mail,Birthday,Keywords,Orders,Hobby\r\n"
    "Harbour Print,Tom Baxter,\"12 Quay St, Pier 3\",Fremantle,08 9335 1000,tom@harbour.example,1971-04-09,"
    "\"vip;press\",\"Asks for \"\"rush\"\" jobs\nevery week\",Sailing\r\n"
    "Caf\xC3\xA9 M\xC3\xBC" "ller \xE2\x82\xAC,Jos\xC3\xA9 Garc\xC3\xAD" "a,,Perth,,,,,,\xE6\x9D\xB1\r\n";

// A German spreadsheet's "CSV (semicolon)" in Windows-1252.
const char kSemicolon[] =
    "Company name;Suburb;Remarks\r\n"
    "B\xE4" "ckerei Schulz;M\xFCnchen;\"Preis \x80 netto; ohne MwSt\"\r\n";

class CsvDriverProgram : public recordstest::SampleProgram {
protected:
    void SetUp() override {
        driver_ = testsupport::ProgramDir() + "\\zie_csv.dll";
        ASSERT_TRUE(CopyFileA(ZIE_DRIVER_DIR "/zie_csv.dll", driver_.c_str(), FALSE));
        SampleProgram::SetUp();
    }
    void TearDown() override {
        SampleProgram::TearDown();
        DeleteFileA(driver_.c_str());
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = inst_.sharedDir() + "\\" + name;
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD n = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(f);
        return path;
    }
    // A macro function's call block of texts, poked to FUNCTION.
    static std::string Call(uint16_t id, uint32_t function, const std::vector<std::string>& texts) {
        testsupport::TalkBlock b;
        b.U16(id).U32(function).U16(static_cast<uint16_t>(texts.size()));
        for (const std::string& t : texts) b.Name("STRING").U16(static_cast<uint16_t>(t.size() + 1)).Text(t);
        return "pokehex perform " + testsupport::Hex(b.b);
    }
    // The driver's closing report once it stands; its OK button closes it.
    std::string Report() {
        HWND w = nullptr;
        HWND ok = nullptr;
        const bool came = testsupport::WaitFor(
            [&] {
                w = testsupport::TopWindowOf(process_, kCaption);
                ok = w ? GetDlgItem(w, IDOK) : nullptr;
                return ok && IsWindowEnabled(ok);
            },
            30000);
        char text[4096] = "";
        if (!came) return "<no report>";
        // A message box instead of the report shows its text.
        if (!GetDlgItemTextA(w, 100, text, sizeof text)) GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
        Press(w, IDOK);
        testsupport::WaitFor([&] { return !IsWindow(w); });
        return text;
    }
    // Imports the file through 1204 and answers the report; the reply.
    std::string ImportByMacro(const std::string& path, const std::string& text2, std::string* report) {
        testsupport::LiveDdeClient c("ZCONTACT", "FUNCTION");
        c.Send("format CVNTALK");
        c.Send("advise return");
        c.Send(Call(0x61, 1204, {"zie_csv", path, text2, "", ""}));
        c.Send("wait 1");  // the client answers messages while it waits
        *report = Report();
        c.Until("wait 1: ");
        const auto got = testsupport::DdeShown(c.out(), "data FUNCTION.return", 0);
        c.Send("quit");
        return got ? testsupport::Hex(*got) : "<none>";
    }

    // Whether the program has the driver loaded.
    bool DriverLoaded() {
        HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process_);
        HMODULE mods[512];
        DWORD bytes = 0;
        bool found = false;
        if (p && K32EnumProcessModules(p, mods, sizeof mods, &bytes)) {
            for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
                char name[MAX_PATH] = "";
                K32GetModuleBaseNameA(p, mods[i], name, sizeof name);
                if (lstrcmpiA(name, "zie_csv.dll") == 0) found = true;
            }
        }
        if (p) CloseHandle(p);
        return found;
    }

    std::string driver_;
};

TEST_F(CsvDriverProgram, FilesImportThroughTheMacroFunctionValueByValue) {
    const std::vector<Row> before = Rows(base_);
    ASSERT_FALSE(before.empty());
    std::string report;
    const std::string reply = ImportByMacro(Write("SHEET.CSV", kSpreadsheet), "", &report);
    EXPECT_EQ(reply, testsupport::Hex(testsupport::TalkReply(0x61, 0))) << report;
    EXPECT_NE(report.find("2 records read, 2 imported."), std::string::npos) << report;
    EXPECT_NE(report.find("Line 2: \"Hobby\" has no field; kept in notepad 1"), std::string::npos) << report;
    EXPECT_NE(report.find("Line 4: \"Hobby\" has characters the code page lacks"), std::string::npos) << report;
    // Its report closed, the driver asked to be freed and is gone.
    EXPECT_TRUE(testsupport::WaitFor([&] { return !DriverLoaded(); }, 10000));

    const std::vector<Row> after = Rows(base_);
    const std::vector<Row> added = Added(before, after);
    ASSERT_EQ(added.size(), 2u);
    const Row* harbour = RowOf(added, "Harbour Print");
    ASSERT_NE(harbour, nullptr);
    EXPECT_EQ(harbour->fields[2], "Tom Baxter");
    EXPECT_EQ(harbour->fields[3], "12 Quay St, Pier 3");
    EXPECT_EQ(harbour->fields[5], "Fremantle");
    EXPECT_EQ(harbour->fields[8], "08 9335 1000");
    EXPECT_EQ(harbour->fields[40], "tom@harbour.example");
    EXPECT_EQ(harbour->fields[54], std::to_string(719625));  // 9 April 1971
    EXPECT_EQ(harbour->keywords, (std::vector<std::string>{"PRESS", "VIP"}));
    EXPECT_EQ(harbour->notepad1, "Hobby: Sailing");
    const Row* cafe = RowOf(added, "Caf\xE9 M\xFCller \x80");
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(cafe->fields[2], "Jos\xE9 Garc\xED" "a");
    EXPECT_EQ(cafe->notepad1, "Hobby: ?");

    // Semicolons in the ANSI code page, as the second request text names them.
    ASSERT_EQ(ImportByMacro(Write("SEMI.CSV", kSemicolon), "semicolon windows-1252", &report),
              testsupport::Hex(testsupport::TalkReply(0x61, 0)))
        << report;
    const std::vector<Row> third = Added(after, Rows(base_));
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].fields[0], "B\xE4" "ckerei Schulz");
    EXPECT_EQ(third[0].fields[5], "M\xFCnchen");
    EXPECT_EQ(third[0].fields[36], "Preis \x80 netto; ohne MwSt");
}

TEST_F(CsvDriverProgram, BadFilesAreRefusedWithTheirLineAndChangeNothing) {
    const std::vector<Row> before = Rows(base_);
    struct {
        const char* name;
        std::string bytes;
        const char* text2;
        const char* says;
    } const cases[] = {
        {"OPEN.CSV", "Company name,Suburb\r\nA,B\r\nC,\"open\r\nstill\r\n", "", "Line 3: an unclosed quote."},
        {"WIDE.CSV", "Company name,Suburb\r\nA,B\r\nC,D,E\r\n", "", "Line 3: a row wider than its header."},
        {"UTF8.CSV", "Company name\r\nGood\r\nBad \xC3(\r\n", "", "Line 3: bad UTF-8."},
        {"OPT.CSV", "Company name\r\nGood\r\n", "pipe", "an option not known: pipe."},
    };
    for (const auto& c : cases) {
        testsupport::LiveDdeClient dde("ZCONTACT", "FUNCTION");
        dde.Send("format CVNTALK");
        dde.Send("advise return");
        dde.Send(Call(0x62, 1204, {"zie_csv", Write(c.name, c.bytes), c.text2, "", ""}));
        dde.Send("wait 1");
        const std::string box = Notice(kCaption, IDOK);
        EXPECT_NE(box.find(c.says), std::string::npos) << c.name << ": " << box;
        EXPECT_NE(box.find("Nothing was imported."), std::string::npos) << box;
        ASSERT_TRUE(dde.Until("wait 1: ok")) << dde.out();
        // The driver declined: the call is answered 4 at once.
        EXPECT_EQ(testsupport::DdeShown(dde.out(), "data FUNCTION.return", 0), testsupport::TalkReply(0x62, 4))
            << c.name;
        dde.Send("quit");
    }
    EXPECT_TRUE(Rows(base_) == before);
}

TEST_F(CsvDriverProgram, AnExportImportedAgainGivesEqualRecords) {
    const std::vector<Row> before = Rows(base_);
    const std::string out = inst_.sharedDir() + "\\OUT.CSV";
    {
        // A selection cancelled writes nothing and says so.
        testsupport::LiveDdeClient c("ZCONTACT", "FUNCTION");
        c.Send("format CVNTALK");
        c.Send("advise return");
        c.Send(Call(0x64, 1205, {"zie_csv", out, ""}));
        c.Send("wait 1");
        HWND select = Dialog("Select records");
        ASSERT_NE(select, nullptr);
        Press(select, IDCANCEL);
        const std::string report = Report();
        EXPECT_NE(report.find("0 written."), std::string::npos) << report;
        EXPECT_NE(report.find("the selection was cancelled; nothing was written."), std::string::npos) << report;
        EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
        c.Until("wait 1: ");
        c.Send("quit");
    }
    testsupport::LiveDdeClient c("ZCONTACT", "FUNCTION");
    c.Send("format CVNTALK");
    c.Send("advise return");
    c.Send(Call(0x63, 1205, {"zie_csv", out, ""}));
    c.Send("wait 1");
    HWND select = Dialog("Select records");
    ASSERT_NE(select, nullptr);
    Press(select, IDOK);
    EXPECT_TRUE(DriverLoaded());  // the driver that took over stays until it asks to be freed
    const std::string report = Report();
    EXPECT_NE(report.find(" written."), std::string::npos) << report;
    ASSERT_TRUE(c.Until("wait 1: ")) << c.out();
    c.Send("quit");
    const Bytes file = testsupport::Installation::ReadFileBytes(out);
    const std::string bytes(file.begin(), file.end());
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.substr(3, 26), "Company name,Title,Contact");

    std::string again;
    ImportByMacro(out, "", &again);
    const std::vector<Row> added = Added(before, Rows(base_));
    ASSERT_FALSE(added.empty()) << again;
    for (const Row& r : added) {
        const auto from = std::lower_bound(before.begin(), before.end(), r);
        ASSERT_TRUE(from != before.end() && *from == r) << r.fields[0];
        // The keywords (not the users' tags) and an unstamped notepad 1 come too.
        std::vector<std::string> keywords;
        for (const std::string& k : from->keywords)
            if (!k.empty() && k[0] != ' ') keywords.push_back(k);
        EXPECT_EQ(r.keywords, keywords) << r.fields[0];
        if (from->notepad1.find('\x0c') == std::string::npos) EXPECT_EQ(r.notepad1, from->notepad1) << r.fields[0];
    }
}

// A Title longer than the database keeps and values with line breaks: the
// record is added whole with its contact, every value kept (notepad 1 takes
// what no field holds, under the field's name), and the report counts what
// was stored and says where each value went.
TEST_F(CsvDriverProgram, LongTitlesAndLineBreaksKeepEveryValue) {
    const std::vector<Row> before = Rows(base_);
    const std::string sheet =
        "Company name,Title,Contact name,Street address 1,Suburb,Keywords,Orders\r\n"
        "Long Title Ltd,Herr Professor Dr,Jos\xC3\xA9 M\xC3\xBCller,\"Line one\r\nLine two\",K\xC3\xB6ln,vip,"
        "\"first order\r\nsecond order\"\r\n";
    std::string report;
    const std::string reply = ImportByMacro(Write("LONG.CSV", sheet), "", &report);
    EXPECT_EQ(reply, testsupport::Hex(testsupport::TalkReply(0x61, 0))) << report;
    EXPECT_NE(report.find("1 records read, 1 imported."), std::string::npos) << report;
    EXPECT_NE(report.find("Line 2: \"Title\" is too long for its field; kept in notepad 1"), std::string::npos) << report;
    EXPECT_NE(report.find("Line 2: \"Street address 1\" has line breaks its field cannot hold; kept in notepad 1"),
              std::string::npos)
        << report;
    const std::vector<Row> added = Added(before, Rows(base_));
    ASSERT_EQ(added.size(), 1u);
    const Row& r = added[0];
    EXPECT_EQ(r.fields[0], "Long Title Ltd");
    EXPECT_EQ(r.fields[1], "");
    EXPECT_EQ(r.fields[2], "Jos\xE9 M\xFCller");  // the contact stands
    EXPECT_EQ(r.fields[37], "M\xFCller");          // its surname key, accents and all
    EXPECT_EQ(r.fields[3], "");
    EXPECT_EQ(r.fields[5], "K\xF6ln");
    EXPECT_EQ(r.keywords, std::vector<std::string>{"VIP"});
    EXPECT_EQ(r.notepad1, "Title: Herr Professor Dr\nStreet address 1: Line one\nLine two");

    // Exported and imported again, the record comes back the same.
    const std::vector<Row> now = Rows(base_);
    const std::string out = inst_.sharedDir() + "\\LONGOUT.CSV";
    {
        testsupport::LiveDdeClient c("ZCONTACT", "FUNCTION");
        c.Send("format CVNTALK");
        c.Send("advise return");
        c.Send(Call(0x65, 1205, {"zie_csv", out, ""}));
        c.Send("wait 1");
        HWND select = Dialog("Select records");
        ASSERT_NE(select, nullptr);
        SendMessageA(GetDlgItem(select, IDC_RS_ALL), BM_CLICK, 0, 0);
        Press(select, IDOK);
        Report();
        ASSERT_TRUE(c.Until("wait 1: ")) << c.out();
        c.Send("quit");
    }
    ImportByMacro(out, "", &report);
    const std::vector<Row> again = Added(now, Rows(base_));
    const Row* back = RowOf(again, "Long Title Ltd");
    ASSERT_NE(back, nullptr) << report;
    EXPECT_EQ(back->fields, r.fields);
    EXPECT_EQ(back->keywords, r.keywords);
    EXPECT_EQ(back->notepad1, r.notepad1);
}

// File > Import data: the driver chosen from the list, the file from the
// common dialog, the keyword and the merge left to the user as the program
// asks for them.
TEST_F(CsvDriverProgram, TheMenuAsksForTheDriverAndTheFile) {
    const std::vector<Row> before = Rows(base_);
    const std::string path = Write("MENU.CSV", "Company name,Suburb\r\nMenu Imports Ltd,Albany\r\n");
    PostMessageA(frame_, WM_COMMAND, 1150, 0);
    HWND pick = Dialog("Select import type");
    ASSERT_NE(pick, nullptr);
    HWND list = GetDlgItem(pick, 106);
    const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>("Comma-separated values (zie_csv)"));
    ASSERT_NE(at, LB_ERR);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    PostMessageA(pick, WM_COMMAND, MAKEWPARAM(106, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    Press(pick, IDOK);
    HWND open = Dialog(kCaption);
    ASSERT_NE(open, nullptr);
    // The file name box of the file dialog: edt1 in the old style, cmb13 in the new.
    for (const int box : {0x480, 0x47c}) SetDlgItemTextA(open, box, path.c_str());
    Press(open, IDOK);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(open); }));
    HWND keyword = Dialog("Optional keyword for each record");
    ASSERT_NE(keyword, nullptr);
    Press(keyword, IDOK);
    // The merge question, found by its text: No imports straight into the database.
    HWND merge = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            struct Find {
                DWORD process;
                HWND found;
            } f{process_, nullptr};
            EnumWindows(
                [](HWND w, LPARAM lp) -> BOOL {
                    auto* f = reinterpret_cast<Find*>(lp);
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    char text[512] = "";
                    if (pid == f->process && IsWindowVisible(w) && GetDlgItem(w, IDNO) &&
                        GetDlgItemTextA(w, 0xFFFF, text, sizeof text) && std::strstr(text, "Merge-Purge"))
                        f->found = w;
                    return f->found == nullptr;
                },
                reinterpret_cast<LPARAM>(&f));
            return (merge = f.found) != nullptr;
        },
        15000));
    Press(merge, IDNO);
    const std::string report = Report();
    EXPECT_NE(report.find("1 records read, 1 imported."), std::string::npos) << report;
    const std::vector<Row> added = Added(before, Rows(base_));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].fields[0], "Menu Imports Ltd");
    EXPECT_EQ(added[0].fields[5], "Albany");
}

}  // namespace
