// Record selection in this process on a throw-away installation: the
// search by selected records through RECSEL and its field restrictions,
// stepping through the matching records, Cancel putting the criteria back,
// selection files and their error boxes, and the tag searches.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "contact/automation/service.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "platform/cvnfile.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;
using namespace cardfixture;

class RecSel : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        inst_.SetProfile("Contact Manager", "iShowList", "0");  // straight to the first record
    }
    std::vector<uint8_t> Criteria(HWND card) {
        uint8_t* c = CardCriteria(*CardLockRecord(card));
        return std::vector<uint8_t>(c, c + SelCriteriaLayout::kMemorySize);
    }
    // Restricted, with the company range given, through the dialogs.
    void ExpectRange(DialogDriver& d, const std::string& from, const std::string& to) {
        d.Expect("Selected records", [&d, from, to](DialogControl& rs) {
            rs.SetCheck(IDC_RS_ALL, false);
            rs.SetCheck(IDC_RS_RESTRICTED, true);
            rs.Click(IDC_RS_RESTRICTED);
            EXPECT_TRUE(IsWindowEnabled(rs.Item(IDC_RS_FIELDS)));
            d.Expect("Field restrictions", [&d, from, to](DialogControl& fr) {
                SendMessageA(fr.Item(IDC_FR_LIST), LB_SETCURSEL, 0, 0);
                d.Expect("Set field restrictions", [from, to](DialogControl& one) {
                    EXPECT_EQ(one.Text(IDC_FR_NAME), " Company name");
                    one.SetText(IDC_FR_FROM, from);
                    one.SetText(IDC_FR_TO, to);
                    one.Click(IDOK);
                });
                fr.Click(IDC_FR_SET);
                fr.Click(IDOK);
            });
            rs.Click(IDC_RS_FIELDS);
            EXPECT_EQ(SendMessageA(rs.Item(IDC_RS_FIELDS), BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
            rs.Click(IDOK);
        });
    }
};

TEST_F(RecSel, SelectedRecordsThroughTheDialogAndSteppedWithPageKeys) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    DialogDriver d;
    ExpectRange(d, "B", "Sw");
    Command(CMD_SEARCH_SELECTED);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSelected);
    const std::vector<uint8_t> c = Criteria(card);
    EXPECT_EQ(SelFieldText(c.data(), 0, SelBound::kFrom), "B");
    EXPECT_EQ(SelFieldText(c.data(), 0, SelBound::kTo), "Sw");
    EXPECT_TRUE(SelRestricted(c.data()));
    // Blue Gum and Harbour Print lie in the range, Swan Valley and Adelaide not.
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    Key(card, VK_NEXT);
    EXPECT_EQ(Field(card, 0), "Harbour Print");
    const int beeps = Beeps();
    Key(card, VK_NEXT);
    EXPECT_EQ(Field(card, 0), "Harbour Print");
    EXPECT_EQ(Beeps(), beeps + 1);
    Key(card, VK_PRIOR);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    Key(card, VK_PRIOR);
    EXPECT_EQ(Beeps(), beeps + 2);
}

TEST_F(RecSel, CancelPutsBackTheCriteriaAfterResetAndAFailedLoad) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    uint8_t* live = CardCriteria(*CardLockRecord(card));
    SelSetFieldText(live, 0, SelBound::kFrom, "Kept");
    const std::vector<uint8_t> before = Criteria(card);
    // A file that is not a selection file: an error box naming it.
    const std::string bad = Data() + "\\BAD.SEL";
    std::ofstream(bad, std::ios::binary) << "not a selection file";
    EXPECT_FALSE(SelLoadCriteria(live, bad.c_str()));
    SelReportFileError(IDS_RS_CANTLOAD, bad.c_str());
    EXPECT_EQ(Boxes("The selection criteria file " + bad + " can't be read."), 1);
    EXPECT_EQ(Criteria(card), before);
    DialogDriver d;
    d.Expect("Selected records", [](DialogControl& rs) {
        rs.Click(IDC_RS_RESET);
        rs.SetCheck(IDC_RS_TAGGED, true);
        rs.Click(IDC_RS_TAGGED);
        rs.Click(IDCANCEL);
    });
    EXPECT_EQ(SearchBySelection(card, true), 3);
    EXPECT_EQ(Criteria(card), before);
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSortField);  // as it was
}

TEST_F(RecSel, SelectionFilesRefuseOtherExtensionsAndReportFailedSaves) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    uint8_t* live = CardCriteria(*CardLockRecord(card));
    SelSetKeyword(live, SelKeywordList::kIncludeAny, 0, "CUSTOMER");
    const std::string ini = Data() + "\\ZCONTACT.INI";
    std::ofstream(ini) << "[Contact Manager]\n";
    EXPECT_FALSE(SelSaveCriteria(live, ini.c_str(), "x", true));
    std::ifstream back(ini);
    std::string line;
    std::getline(back, line);
    EXPECT_EQ(line, "[Contact Manager]");
    // Without an extension the name gets SEL; the file reads back equal.
    const std::string name = Data() + "\\CUST";
    ASSERT_TRUE(SelSaveCriteria(live, name.c_str(), "Customers", true));
    EXPECT_TRUE(SELVALID((name + ".SEL").c_str()));
    char text[96] = "";
    ASSERT_TRUE(SELDESCRIPTION((name + ".SEL").c_str(), text));
    EXPECT_STREQ(text, "Customers");
    std::vector<uint8_t> loaded(SelCriteriaLayout::kMemorySize, 0);
    ASSERT_TRUE(SelLoadCriteria(loaded.data(), name.c_str()));
    EXPECT_EQ(std::memcmp(loaded.data(), live, SelCriteriaLayout::kSize), 0);
    EXPECT_FALSE(SelSaveCriteria(live, (Data() + "\\NOFOLDER\\X.SEL").c_str(), "", false));
    EXPECT_FALSE(SELVALID(ini.c_str()));
    // The type table is counted like the database type's.
    const FileTypeHandlers* t = SelTypeTableAcquire();
    EXPECT_STREQ(t->extension, "SEL");
    EXPECT_EQ(t->valid, SELVALID);
    SelTypeTableRelease();
    EXPECT_EQ(Program().selTypeUses, 0);
}

TEST_F(RecSel, TaggedSearchShowsTheTaggedRecordsOrLeavesTheCard) {
    Start();
    HWND card = OpenAt(base_, 1, 0);
    ASSERT_NE(card, nullptr);
    Command(CMD_SEARCH_PTAGS);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");  // nothing tagged
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSortField);  // as it was
    Command(CMD_TAG);
    Command(CMD_SEARCH_PTAGS);
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchTagged);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    const int beeps = Beeps();
    Key(card, VK_NEXT);
    EXPECT_EQ(Beeps(), beeps + 1);
}

}  // namespace
}  // namespace contact

namespace contact {
namespace {

MacroValue Num(int n) {
    MacroValue v;
    v.present = true;
    v.number = n;
    return v;
}
MacroValue Text(const std::string& t) {
    MacroValue v;
    v.present = true;
    v.text = t;
    return v;
}

class RecSelMacros : public RecSel {
protected:
    uint16_t Call(HWND card, uint16_t number, std::vector<MacroValue> args) {
        const CardMacroFunction* f = FindCardMacroFunction(number);
        EXPECT_NE(f, nullptr) << number;
        if (!f) return 99;
        MacroCall call;
        call.frame = frame_;
        call.card = card;
        call.args.push_back(MacroValue{});
        for (MacroValue& v : args) call.args.push_back(v);
        return f->worker(call).code;
    }
};

TEST_F(RecSelMacros, FunctionsSetTheCriteriaAndRefuseNumbersOutOfRange) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Call(card, 1221, {}), 0);
    EXPECT_EQ(Call(card, 1223, {Num(1), Text("B"), Text("Sw")}), 0);
    EXPECT_EQ(Call(card, 1225, {Num(2), Text("customer")}), 0);
    EXPECT_EQ(Call(card, 1229, {Num(3)}), 0);  // the flag left out: on
    EXPECT_EQ(Call(card, 1229, {Num(4), Num(0)}), 0);
    EXPECT_EQ(Call(card, 1231, {Num(0), Num(1)}), 0);
    const std::vector<uint8_t> set = Criteria(card);
    EXPECT_TRUE(SelRestricted(set.data()));
    EXPECT_EQ(SelFieldText(set.data(), 0, SelBound::kTo), "Sw");
    EXPECT_EQ(SelKeyword(set.data(), SelKeywordList::kIncludeAny, 1), "CUSTOMER");
    EXPECT_TRUE(SelNotepadFlag(set.data(), 2));
    EXPECT_FALSE(SelNotepadFlag(set.data(), 3));
    EXPECT_TRUE(SelDontSort(set.data()));
    EXPECT_EQ(SelSortField(set.data()), 0);
    // Numbers out of range: code 2, nothing changed.
    const struct {
        uint16_t number;
        std::vector<MacroValue> args;
    } refused[] = {
        {1223, {Num(0), Text("a"), Text("b")}}, {1223, {Num(77), Text("a"), Text("b")}},
        {1225, {Num(9), Text("K")}},            {1229, {Num(11)}},
        {1230, {Num(0), Text("=x")}},           {1231, {Num(1), Num(77)}},
        {1236, {Text(Data() + "\\NONE.SEL")}},  {1237, {Text(Data() + "\\ZCONTACT.INI"), Text("x")}},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(Call(card, r.number, r.args), 2) << r.number;
        EXPECT_EQ(Criteria(card), set) << r.number;
    }
    EXPECT_FALSE(FILEEXISTS((Data() + "\\ZCONTACT.INI").c_str()));
    // The recorded first-name and last-name orders replay.
    EXPECT_EQ(Call(card, 1231, {Num(1), Num(0)}), 0);
    EXPECT_EQ(SelSortField(Criteria(card).data()), -1);
    EXPECT_FALSE(SelDontSort(Criteria(card).data()));
    EXPECT_EQ(Call(card, 1231, {Num(1), Num(-1)}), 0);
    EXPECT_EQ(SelSortField(Criteria(card).data()), -2);
    // Reset keeps the mode; a card that is not one answers 2.
    EXPECT_EQ(Call(card, 1234, {}), 0);
    EXPECT_TRUE(SelRestricted(Criteria(card).data()));
    EXPECT_FALSE(SelHasRestriction(Criteria(card).data()));
    EXPECT_EQ(Call(frame_, 1220, {}), 2);
}

TEST_F(RecSelMacros, FunctionsWriteTheSameFileAsTheDialogsCriteria) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    // Through the dialog.
    DialogDriver d;
    ExpectRange(d, "B", "Sw");
    ASSERT_EQ(SearchBySelection(card, true), 0);
    const std::string byDialog = Data() + "\\DIALOG.SEL";
    ASSERT_TRUE(SelSaveCriteria(CardCriteria(*CardLockRecord(card)), byDialog.c_str(), "same", true));
    // Through the functions on a fresh card.
    HWND fresh = OpenAt(base_, 1, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Call(fresh, 1234, {}), 0);
    EXPECT_EQ(Call(fresh, 1221, {}), 0);
    EXPECT_EQ(Call(fresh, 1223, {Num(1), Text("B"), Text("Sw")}), 0);
    const std::string byMacro = Data() + "\\MACRO.SEL";
    EXPECT_EQ(Call(fresh, 1237, {Text(byMacro), Text("same")}), 0);
    // And through execute strings on a third card.
    HWND third = OpenAt(base_, 2, 0);
    ASSERT_NE(third, nullptr);
    const std::string byString = Data() + "\\STRING.SEL";
    for (const std::string& command : {std::string("RecSelReset"), std::string("RecSelRestricted"),
                                       std::string("RecSelField(1,B,Sw)"), "RecSelSave(" + byString + ",same)"})
        EXPECT_TRUE(DdeExecuteCommand(frame_, third, command)) << command;
    EXPECT_FALSE(DdeExecuteCommand(frame_, third, "RecSelField(77,a,b)"));
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    };
    const std::string da = read(byDialog);
    EXPECT_EQ(da.size(), 10119u);
    EXPECT_EQ(da, read(byMacro));
    EXPECT_EQ(da, read(byString));
}

}  // namespace
}  // namespace contact
