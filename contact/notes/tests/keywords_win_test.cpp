// A record's keywords in this process: the dialog KEYWORDS with its add,
// change and delete, and the commands, each checked in the database with
// the history events it wrote.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/card.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/notes/keywords.h"
#include "contact/notes/keywordsres.h"
#include "contact/records/pickersres.h"
#include "platform/cvnmsg.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using cardfixture::CardsFixture;
using testsupport::DialogControl;
using testsupport::DialogDriver;

// Answers yes to every box while it is installed, so a question raised inside the dialog cannot
// hold up the run.
int CALLBACK AnswerYes(const CvnMsgShown*, void*) { return IDYES; }

// Opens one card and keeps its record address. The helpers read keywords and history from the
// card's database, so a result is judged by what was stored and not by what a dialog shows.
class Keywords : public CardsFixture {
protected:
    // The base SetUp comes first because inst_ is used right after it, and the profile entry is in
    // place before Start(). A failed ASSERT here keeps the test body from running with a null
    // card.
    void SetUp() override {
        CardsFixture::SetUp();
        inst_.SetProfile("Contact Manager", "iShowList", "0");
        Start();
        card_ = OpenAt(base_, 0, 0);  // Harbour Print: CUSTOMER, SYDNEY
        ASSERT_NE(card_, nullptr);
        record_ = static_cast<uint32_t>(CardLockRecord(card_)->recordAddress);
    }
    // The record's keywords with their ids, and its Keyword event texts.
    std::vector<std::pair<std::string, uint32_t>> Stored() {
        std::vector<std::pair<std::string, uint32_t>> out;
        HDB db = CardGetDatabase(card_);
        cvndb::KeywordImage k = {};
        for (uint32_t id = FIRST_RECORDKEYWORD(db, &k, record_); id; id = NEXT_RECORDKEYWORD(db, &k, record_, 1))
            out.emplace_back(k.text, id);
        // Sorted by text, so comparisons do not depend on the order in which the engine walks the
        // keywords.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Walks the record's history and keeps the texts of the kind 2 entries in walk order. The
    // tests compare them unsorted, so they also check that the events come oldest first.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        HDB db = CardGetDatabase(card_);
        std::vector<uint8_t> e(cvndb::kHistoryHead + cvndb::kHistoryMaxData, 0);
        for (uint32_t h = FIRST_HISTORY(db, e.data(), record_, e.size()); h;
             h = NEXT_HISTORY(db, e.data(), record_, e.size(), 1))
            if (e[cvndb::HistoryHead::kKind] == 2) out.emplace_back(reinterpret_cast<const char*>(e.data() + cvndb::kHistoryHead));
        return out;
    }
    // Compares exactly, so callers pass capitals. 0 means not found; it also ends the engine's
    // walks, so it cannot be a keyword's id.
    uint32_t IdOf(const std::string& text) {
        for (const auto& [t, id] : Stored())
            if (t == text) return id;
        return 0;
    }

    HWND card_ = nullptr;
    uint32_t record_ = 0;
};

// The scripts are registered before KeywordOpenListDialog runs, because the clicks in the list's
// script open the Add and Change dialogs while that call is still active. CUSTOMER and SYDNEY end
// as CLIENT and LEAD: one keyword added, one rewritten, one deleted.
TEST_F(Keywords, DialogAddsRewritesAndDeletesWithOneEventEach) {
    const uint32_t customer = IdOf("CUSTOMER");
    ASSERT_NE(customer, 0u);
    CvnMsgSetScript(AnswerYes, nullptr);
    DialogDriver d;
    // LB_SELECTSTRING sent by a program raises no LBN_SELCHANGE, so the notification is sent by
    // hand as a user's click would cause it. The -1 starts the search at the top of the list.
    auto select = [](DialogControl& k, const char* text) {
        SendMessageA(k.Item(IDC_KW_LIST), LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        SendMessageA(k.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_KW_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(k.Item(IDC_KW_LIST)));
    };
    d.Expect("Record's keyword list", [&](DialogControl& k) {
        k.Click(IDC_KW_ADD);
        select(k, "CUSTOMER");
        k.Click(IDC_KW_CHANGE);
        select(k, "SYDNEY");
        k.Click(IDC_KW_DELETE);
        std::vector<std::string> lines;
        for (int i = 0; i < SendMessageA(k.Item(IDC_KW_LIST), LB_GETCOUNT, 0, 0); ++i) {
            char text[32] = "";
            SendMessageA(k.Item(IDC_KW_LIST), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            lines.push_back(text);
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"CLIENT", "LEAD"}));
        k.Click(IDCANCEL);
    });
    d.Expect("Add keyword", [](DialogControl& k) {
        k.SetText(IDC_SK_EDIT, "lead");
        k.Click(IDOK);
    });
    d.Expect("Change keyword", [](DialogControl& k) {
        EXPECT_EQ(k.Text(IDC_SK_EDIT), "CUSTOMER");
        k.SetText(IDC_SK_EDIT, "client");
        k.Click(IDOK);
    });
    EXPECT_EQ(KeywordOpenListDialog(GetParent(GetParent(card_)), card_), 1);
    // Zero pending scripts proves that both inner dialogs really opened; otherwise their checks
    // would have been skipped silently.
    EXPECT_EQ(d.PendingScripts(), 0u);
    CvnMsgSetScript(cardfixture::RecordBoxes, nullptr);
    // The changed entry kept its id: it was rewritten, not deleted and added.
    EXPECT_EQ(IdOf("CLIENT"), customer);
    EXPECT_EQ(Stored().size(), 2u);
    EXPECT_NE(IdOf("LEAD"), 0u);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Added: 'LEAD'", "Changed, From 'CUSTOMER', To 'CLIENT'",
                                                  "Deleted: 'SYDNEY'"}));
}

TEST_F(Keywords, CommandsTakeCapitalsAndFailWithoutAnEvent) {
    HWND frame = GetParent(GetParent(card_));
    // The captureless lambdas convert to plain function pointers, which gives the three commands
    // one signature; add and delete ignore b.
    struct Step {
        int (*run)(HWND, HWND, const char*, const char*);
        const char* a;
        const char* b;
        int result;
        const char* event;  // null: none
    };
    const Step steps[] = {
        {[](HWND f, HWND c, const char* a, const char*) { return KeywordAdd(f, c, a); }, "prospect", nullptr, 1,
         "Added: 'PROSPECT'"},
        {[](HWND f, HWND c, const char* a, const char*) { return KeywordAdd(f, c, a); }, "Prospect", nullptr, 0, nullptr},
        {[](HWND f, HWND c, const char* a, const char* b) { return KeywordChange(f, c, a, b); }, "prospect",
         "sydney", 0, nullptr},  // the record has the new text
        {[](HWND f, HWND c, const char* a, const char* b) { return KeywordChange(f, c, a, b); }, "prospect",
         "a keyword longer than sixteen", 1, "Changed, From 'PROSPECT', To 'A KEYWORD LONGER'"},
        {[](HWND f, HWND c, const char* a, const char*) { return KeywordDelete(f, c, a); }, "nothing", nullptr, 0,
         nullptr},
        {[](HWND f, HWND c, const char* a, const char*) { return KeywordDelete(f, c, a); }, "a keyword longer",
         nullptr, 1, "Deleted: 'A KEYWORD LONGER'"},
    };
    // Grows with each successful step and is compared after every step, so a failed command that
    // still wrote an event is caught at that step. The fourth step cuts its text to 16 characters,
    // \"A KEYWORD LONGER\", and the last step finds the keyword by that cut text.
    std::vector<std::string> want;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.a);
        EXPECT_EQ(s.run(frame, card_, s.a, s.b), s.result);
        if (s.event) want.push_back(s.event);
        EXPECT_EQ(Events(), want);
    }
    EXPECT_EQ(Stored().size(), 2u);  // CUSTOMER and SYDNEY again
}

}  // namespace
}  // namespace contact
