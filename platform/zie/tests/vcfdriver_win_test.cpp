// The vCard driver zie_vcf.dll as a user meets it, in the contact program
// running in this process (the card fixture): copied into the program
// folder, it imports each file of the corpus into the sample database
// through macro function 1204 and through the menu (choosing the driver,
// then the file), talking to the program's IMPORT topic from its own
// thread; the records are read back value by value. A bad file is refused
// with its line named and leaves the database as it was; what the driver
// exports from the database imports again unchanged.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/talk.h"
#include "contact/automation/logic/impexp.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/impexphost.h"
#include "contact/records/impexpres.h"
#include "contact/records/logic/mergepurgenotes.h"
#include "platform/cvndb.h"
#include "platform/zie.h"
#include "platform/zie/record.h"
#include "platform/zie/tests/vcf_corpus.h"
#include "platform/zie/text.h"
#include "platform/zie/vcard.h"
#include "testsupport/testsupport.h"
#include "tools/mksample/sample.h"

namespace contact {
namespace {

using namespace cardfixture;

constexpr char kDriverClass[] = "ZieDriverWindow";
constexpr int kReportId = 100;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A record's values as the engine keeps them, field by field, and its
// keywords.
struct Stored {
    std::string text[zie::kFieldCount];
    int32_t day[zie::kFieldCount] = {};
    std::vector<std::string> keywords;
    std::string notes[cvndb::kNotepads];  // as an export gives them (stamps as lines)
};

// The keywords an export carries: not the users' tags.
std::vector<std::string> Exported(const std::vector<std::string>& keywords) {
    std::vector<std::string> out;
    for (const std::string& k : keywords)
        if (!k.empty() && k[0] != ' ') out.push_back(k);
    return out;
}

class VcfDriverWin : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        char folder[MAX_PATH] = "";
        ASSERT_TRUE(GETCVNPROGRAMPATH(folder, sizeof folder));
        driver_ = std::string(folder) + "\\zie_vcf.dll";
        ASSERT_TRUE(CopyFileA(ZIE_DRIVER_DIR "/zie_vcf.dll", driver_.c_str(), FALSE));
        sample_ = Data() + "\\SAMPLE";
        mksample::Options options;
        options.today = DATETOJULIAN(27, 12, 2026);
        options.user = "ANNA";
        std::string message;
        ASSERT_EQ(mksample::WriteSample(sample_, options, &message), mksample::Outcome::kWritten) << message;
    }
    void TearDown() override {
        Program().playing = false;
        CardsFixture::TearDown();
        DeleteFileA(driver_.c_str());
    }

    // The database as the driver sees it (names, dates, level).
    zie::Database Database(HWND card) {
        std::vector<uint8_t> block(zie::ImpExpParams::kSize);
        zie::Database db;
        EXPECT_TRUE(ImpExpFillParams(card, block.data()));
        EXPECT_TRUE(zie::ReadDatabase(block.data(), block.size(), &db));
        return db;
    }


    // Waits for the driver's closing report, closes its window and waits
    // until the program has freed the driver; the report's text.
    std::string FinishDriver() {
        // The OK button comes on with the report; until then the driver's
        // thread may be inside a DDE call to this thread, and is not asked.
        HWND w = nullptr;
        const bool shown = testsupport::WaitFor(
            [&] {
                w = FindWindowA(kDriverClass, nullptr);
                return w && IsWindowEnabled(GetDlgItem(w, IDOK));
            },
            60000);
        EXPECT_TRUE(shown) << "no report";
        char text[8192] = "";
        if (shown) GetWindowTextA(GetDlgItem(w, kReportId), text, sizeof text);
        const std::string report = text;
        if (w) PostMessageA(w, WM_CLOSE, 0, 0);
        EXPECT_TRUE(testsupport::WaitFor([] { return GetModuleHandleA("zie_vcf.dll") == nullptr; }, 30000))
            << "the driver is still loaded";
        return report;
    }

    // Every record of the sample database by address, as each of its
    // contacts shows it (the record alone when it has none).
    std::map<uint32_t, std::vector<Stored>> Records() {
        std::map<uint32_t, std::vector<Stored>> out;
        Peer peer(Set(sample_));
        auto r = std::make_unique<cvndb::RecordImage>();
        auto c = std::make_unique<cvndb::ContactImage>();
        CLEAR_RECORDBUFFER(r.get());
        for (uint32_t a = FIRST_RECORD(peer.db, r.get()); a && out.size() < 1000; a = NEXT_RECORD(peer.db, r.get(), a, 1)) {
            std::vector<std::string> keywords;
            cvndb::KeywordImage kw;
            for (uint32_t at = FIRST_RECORDKEYWORD(peer.db, &kw, a); at && keywords.size() < 100;
                 at = NEXT_RECORDKEYWORD(peer.db, &kw, a, 1))
                keywords.push_back(kw.text);
            std::sort(keywords.begin(), keywords.end());
            std::string notes[cvndb::kNotepads];
            for (int n = 0; n < cvndb::kNotepads; ++n) {
                std::string text;
                if (r->notepad[n] != -1 && r->notepad[n] != 0 && MpReadChain(peer.db, a, r->notepad[n], &text))
                    notes[n] = automation::ExportNoteText(text);
            }
            CLEAR_CONTACTBUFFER(c.get());
            uint32_t k = FIRST_RECORDCONTACT(peer.db, c.get(), a);
            for (int n = 0; n < 100; ++n) {
                if (!k) CLEAR_CONTACTBUFFER(c.get());
                FieldValues v;
                FieldMapPointers(r.get(), c.get(), &v);
                Stored s;
                s.keywords = keywords;
                for (int n = 0; n < cvndb::kNotepads; ++n) s.notes[n] = notes[n];
                for (int f = 0; f < zie::kFieldCount; ++f) {
                    if (FieldIsDate(f)) s.day[f] = v.Day(f);
                    else s.text[f] = v.Text(f);
                }
                FieldUnmapPointers(r.get(), c.get(), &v);
                out[a].push_back(s);
                if (!k || !(k = NEXT_RECORDCONTACT(peer.db, c.get(), a, 1))) break;
            }
        }
        return out;
    }

    // The records that came after `before`, in the order they were made.
    std::vector<Stored> Added(const std::map<uint32_t, std::vector<Stored>>& before) {
        std::vector<Stored> out;
        for (const auto& [a, views] : Records())
            if (!before.count(a)) out.push_back(views.front());
        return out;
    }

    void ExpectCards(const zie::Database& db, const zie::corpus::VcfSample& sample, const std::vector<Stored>& got) {
        ASSERT_EQ(got.size(), sample.cards.size()) << sample.name;
        for (size_t k = 0; k < got.size(); ++k) {
            std::map<int, std::string> want;
            for (const auto& [name, value] : sample.cards[k].fields) want[zie::FieldOfName(db, name)] = value;
            for (int f = 0; f < zie::kFieldCount; ++f) {
                if (f == zie::kFieldSurnameKey) continue;  // the program derives it from the name
                const std::string value =
                    FieldIsDate(f) ? zie::TextOfDay(got[k].day[f]) : zie::Cp1252ToUtf8(got[k].text[f]);
                EXPECT_EQ(value, want.count(f) ? want[f] : "") << sample.name << " card " << k + 1 << " field " << f;
            }
            std::vector<std::string> keywords = sample.cards[k].keywords;
            std::sort(keywords.begin(), keywords.end());
            EXPECT_EQ(got[k].keywords, keywords) << sample.name << " card " << k + 1;
        }
    }

    std::string driver_;
    std::string sample_;
};

TEST_F(VcfDriverWin, TheCorpusImportsThroughMacroFunction1204ValueByValue) {
    Start();
    HWND card = Open(sample_);
    ASSERT_NE(card, nullptr);
    const zie::Database db = Database(card);
    uint16_t id = 1;
    for (const zie::corpus::VcfSample& sample : zie::corpus::VcfSamples()) {
        const std::string path = Data() + "\\corpus.vcf";
        WriteFile(path, sample.bytes);
        const std::map<uint32_t, std::vector<Stored>> before = Records();
        EXPECT_TRUE(CallFunction(id++, 1204, {"zie_vcf", path, "", "", ""}).empty()) << "the driver took over";
        const std::string report = FinishDriver();
        EXPECT_NE(report.find(std::to_string(sample.cards.size()) + " records read, " +
                              std::to_string(sample.cards.size()) + " imported."),
                  std::string::npos)
            << report;
        ExpectCards(db, sample, Added(before));
    }
}

TEST_F(VcfDriverWin, TheMenuImportsTheChosenFile) {
    Start();
    HWND card = Open(sample_);
    ASSERT_NE(card, nullptr);
    const zie::Database db = Database(card);
    const zie::corpus::VcfSample sample = zie::corpus::VcfSamples().at(2);  // the address book's three cards
    const std::string path = Data() + "\\book.vcf";
    WriteFile(path, sample.bytes);
    const std::map<uint32_t, std::vector<Stored>> before = Records();
    DialogDriver dd;
    dd.Expect("Select import type", [](DialogControl& d) {
        EXPECT_TRUE(d.SelectString(IDC_IE_LIST, "vCard address cards (zie_vcf)"));
        d.Click(IDOK);
    });
    dd.Expect("vCard import and export", [&](DialogControl& d) {
        d.SetText(0x047C, path);  // the file name box of the open dialog
        d.Click(IDOK);
    });
    dd.Expect("Optional keyword for each record", [](DialogControl& d) { d.Click(IDOK); });
    CvnMsgSetScript(ReplyBoxes, nullptr);  // "Import merge": No
    g_reply = IDNO;
    Command(CMD_IMPORT);
    const std::string report = FinishDriver();
    EXPECT_NE(report.find("3 records read, 3 imported."), std::string::npos) << report;
    ExpectCards(db, sample, Added(before));
}

TEST_F(VcfDriverWin, ABadFileIsRefusedWithItsLineAndChangesNothing) {
    Start();
    HWND card = Open(sample_);
    ASSERT_NE(card, nullptr);
    const std::string good = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n";
    const struct {
        std::string bytes;
        const char* says;
    } cases[] = {
        {good + "BEGIN:VCARD\r\nFN:Bo\r\n", "Line 5: BEGIN:VCARD without END:VCARD."},
        {good + "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL 555\r\nEND:VCARD\r\n", "Line 7: a line without a colon."},
        {"  FN:x\r\n" + good, "Line 1: a continuation with nothing before it."},
        {good + "BEGIN:VCARD\r\nVERSION:5.0\r\nEND:VCARD\r\n", "Line 6: a VERSION other than 2.1, 3.0 or 4.0."},
        {good + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Caf\xE9\r\nEND:VCARD\r\n", "Line 7: bad UTF-8."},
        {good + "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:" + std::string(zie::kVcfMaxLineBytes, 'x') + "\r\nEND:VCARD\r\n",
         "Line 7: a line over 1 MiB."},
    };
    const std::string path = Data() + "\\bad.vcf";
    const std::map<uint32_t, std::vector<Stored>> before = Records();
    uint16_t id = 1;
    for (const auto& c : cases) {
        WriteFile(path, c.bytes);
        DialogDriver dd;
        std::vector<std::string> said;
        dd.Expect("vCard import and export", [&](DialogControl& d) {
            said.push_back(d.Text(0xFFFF));
            d.Click(IDOK);
        });
        EXPECT_EQ(CallFunction(id, 1204, {"zie_vcf", path, "", "", ""}), talk::WriteReply(id, 4)) << c.says;
        ++id;
        ASSERT_EQ(said.size(), 1u) << c.says;
        EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("Nothing was imported."), std::string::npos) << said[0];
        EXPECT_EQ(GetModuleHandleA("zie_vcf.dll"), nullptr) << "a driver that declined is freed";
    }
    EXPECT_EQ(Records().size(), before.size());
}

TEST_F(VcfDriverWin, WhatItExportsImportsAgainUnchanged) {
    Start();
    HWND card = Open(sample_);
    ASSERT_NE(card, nullptr);
    const std::map<uint32_t, std::vector<Stored>> sample = Records();
    Program().playing = true;  // the export takes the card's selection without asking
    const std::string path = Data() + "\\out.vcf";
    EXPECT_TRUE(CallFunction(1, 1205, {"zie_vcf", path, ""}).empty());
    const std::string report = FinishDriver();
    const std::string file = ReadFile(path);
    ASSERT_FALSE(file.empty()) << report;
    size_t cards = 0;
    for (size_t at = file.find("BEGIN:VCARD"); at != std::string::npos; at = file.find("BEGIN:VCARD", at + 1)) ++cards;
    ASSERT_GT(cards, 0u) << report;
    EXPECT_NE(report.find(std::to_string(cards) + " written."), std::string::npos) << report;

    EXPECT_TRUE(CallFunction(2, 1204, {"zie_vcf", path, "", "", ""}).empty());
    FinishDriver();
    const std::vector<Stored> back = Added(sample);
    ASSERT_EQ(back.size(), cards);
    // Each exported record (the card's selection, in its order) came back
    // with every value: found among the sample's by its company and name.
    for (const Stored& b : back) {
        const Stored* from = nullptr;
        for (const auto& [a, views] : sample)
            for (const Stored& s : views)
                if (s.text[0] == b.text[0] && s.text[2] == b.text[2]) from = &s;
        ASSERT_NE(from, nullptr) << b.text[0] << " / " << b.text[2];
        for (int f = 0; f < zie::kFieldCount; ++f) {
            EXPECT_EQ(b.text[f], from->text[f]) << b.text[0] << " field " << f;
            EXPECT_EQ(b.day[f], from->day[f]) << b.text[0] << " field " << f;
        }
        // And its keywords and notepads.
        EXPECT_EQ(b.keywords, Exported(from->keywords)) << b.text[0];
        for (int n = 0; n < cvndb::kNotepads; ++n) EXPECT_EQ(b.notes[n], from->notes[n]) << b.text[0] << " notepad " << n;
    }
}

// Cards of each version with accents, line breaks, titles longer than their
// fields and keywords: the first import keeps every value (what no field
// holds goes whole to notepad 1, and the report says so); exported as 4.0
// and 3.0 and imported again, each comes back with the same fields,
// keywords and notepad text.
TEST_F(VcfDriverWin, MixedCardsRoundTripWithNothingLost) {
    const std::string file =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:M\xC3\xBCller;Jos\xC3\xA9;;Herr Professor Dr;\r\n"
        "FN;CHARSET=UTF-8:Jos\xC3\xA9 M\xC3\xBCller\r\nORG;CHARSET=UTF-8:Caf\xC3\xA9 Z\xC3\xBCrich\r\n"
        "TITLE:Head of International Sales and Marketing\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Erste Zeile=0D=0AZweite Zeile f=C3=BCr Jos=C3=A9\r\n"
        "CATEGORIES:VIP,K\xC3\xB6ln\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ren\xC3\xA9" "e \xC3\x85str\xC3\xB6m\r\nN:\xC3\x85str\xC3\xB6m;Ren\xC3\xA9" "e;;;\r\n"
        "ORG:\xC3\x85str\xC3\xB6m AB\r\nADR;TYPE=work:;;Storgatan 1\\nHuset B;G\xC3\xB6teborg;;411 01;\r\n"
        "X-CORVANE-FIELD;X-FIELD=Account number:A1\\n\r\n B2\r\nCATEGORIES:Nord,Presse\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Fran\xC3\xA7ois L\xC3\xA9vesque\r\nN:L\xC3\xA9vesque;Fran\xC3\xA7ois;;;\r\n"
        "ORG:\xC3\x89" "ditions L\xC3\xA9vesque\r\nTITLE:R\xC3\xA9" "dacteur\r\nNOTE:Ligne un\\nLigne deux\r\n"
        "CATEGORIES:Auteur\r\nEND:VCARD\r\n";
    Start();
    HWND card = Open(sample_);
    ASSERT_NE(card, nullptr);
    const zie::Database db = Database(card);
    const int account = zie::FieldOfName(db, "Account number");
    ASSERT_GE(account, 0);
    const std::string path = Data() + "\\mixed.vcf";
    WriteFile(path, file);
    const std::map<uint32_t, std::vector<Stored>> before = Records();
    EXPECT_TRUE(CallFunction(1, 1204, {"zie_vcf", path, "", "", ""}).empty());
    const std::string report = FinishDriver();
    EXPECT_NE(report.find("3 records read, 3 imported."), std::string::npos) << report;
    EXPECT_NE(report.find("Line 1: \"N\" is too long for its field; kept in notepad 1"), std::string::npos) << report;
    EXPECT_NE(report.find("Line 1: \"TITLE\" is too long for its field; kept in notepad 1"), std::string::npos) << report;
    EXPECT_NE(report.find("Line 10: \"Account number\" has line breaks its field cannot hold; kept in notepad 1"),
              std::string::npos)
        << report;
    std::vector<Stored> first = Added(before);
    ASSERT_EQ(first.size(), 3u);
    const auto find = [](const std::vector<Stored>& in, const std::string& name) -> const Stored* {
        for (const Stored& s : in)
            if (s.text[2] == name) return &s;
        return nullptr;
    };
    const Stored* jose = find(first, "Jos\xE9 M\xFCller");
    const Stored* renee = find(first, "Ren\xE9" "e \xC5str\xF6m");
    const Stored* francois = find(first, "Fran\xE7ois L\xE9vesque");
    ASSERT_TRUE(jose && renee && francois);
    EXPECT_EQ(jose->text[0], "Caf\xE9 Z\xFCrich");
    EXPECT_EQ(jose->text[37], "M\xFCller");
    EXPECT_EQ(jose->text[1], "");
    EXPECT_EQ(jose->keywords, (std::vector<std::string>{"K\xD6LN", "VIP"}));
    EXPECT_EQ(jose->notes[0],
              "Erste Zeile\nZweite Zeile f\xFCr Jos\xE9\nN: Herr Professor Dr\nTITLE: Head of International Sales and Marketing");
    EXPECT_EQ(renee->text[37], "\xC5str\xF6m");
    EXPECT_EQ(renee->text[3], "Storgatan 1");
    EXPECT_EQ(renee->text[4], "Huset B");
    EXPECT_EQ(renee->text[5], "G\xF6teborg");
    EXPECT_EQ(renee->text[account], "");
    EXPECT_EQ(renee->notes[0], "Account number: A1\nB2");
    EXPECT_EQ(francois->text[12], "R\xE9" "dacteur");
    EXPECT_EQ(francois->text[37], "L\xE9vesque");
    EXPECT_EQ(francois->notes[0], "Ligne un\nLigne deux");

    // Out and in again, in both versions the export writes.
    Program().playing = true;  // the export takes the card's selection without asking
    uint16_t id = 2;
    for (const char* version : {"4.0", "3.0"}) {
        SCOPED_TRACE(version);
        const std::string out = Data() + "\\again.vcf";
        const std::map<uint32_t, std::vector<Stored>> now = Records();
        EXPECT_TRUE(CallFunction(id++, 1205, {"zie_vcf", out, version}).empty());
        FinishDriver();
        EXPECT_TRUE(CallFunction(id++, 1204, {"zie_vcf", out, version, "", ""}).empty());
        FinishDriver();
        const std::vector<Stored> back = Added(now);
        for (const Stored* want : {jose, renee, francois}) {
            const Stored* got = find(back, want->text[2]);
            ASSERT_NE(got, nullptr) << want->text[2];
            for (int f = 0; f < zie::kFieldCount; ++f) {
                EXPECT_EQ(got->text[f], want->text[f]) << want->text[2] << " field " << f;
                EXPECT_EQ(got->day[f], want->day[f]) << want->text[2] << " field " << f;
            }
            EXPECT_EQ(got->keywords, want->keywords) << want->text[2];
            for (int n = 0; n < cvndb::kNotepads; ++n) EXPECT_EQ(got->notes[n], want->notes[n]) << want->text[2] << " " << n;
        }
    }
}

}  // namespace
}  // namespace contact
