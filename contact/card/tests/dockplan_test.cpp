// Docking decisions: the step each request takes and which two names are
// one database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact/card/logic/dockplan.h"
#include "contact/records/logic/selcriteria.h"

namespace contact {
namespace {

// Resolves names as a process in C:\WORK would: relative names against it,
// "\X" against the drive.
std::string FullPath(std::string_view name) {
    // Only the shape of the name is looked at: "shared.cdb" becomes "C:\WORK\shared.cdb", while
    // dots, slashes and letter case stay as given. Bringing two spellings together is therefore
    // left to the function under test.
    std::string n(name);
    if (n.size() >= 2 && n[1] == ':') return n;
    if (!n.empty() && (n[0] == '\\' || n[0] == '/')) return "C:" + n;
    return "C:\\WORK\\" + n;
}

// No resolver is passed here, so the identity comes from the text alone and a relative name stays
// relative. Letters go to upper case, slashes turn into backslashes, and doubled separators
// collapse except for the pair that starts a server name.
TEST(DockPlan, PathIdentity) {
    struct Case {
        const char* path;
        const char* identity;
    };
    // A ".." removes the part before it if there is one. In "..\a\..\..\b" the first has nothing
    // to remove and stays, the second removes "a", the third stays again, which gives "..\..\B".
    // Directly after a drive's root it is dropped instead.
    const Case cases[] = {
        {"c:\\data\\shared.cdb", "C:\\DATA\\SHARED.CDB"},
        {"C:/Data//Shared.CDB", "C:\\DATA\\SHARED.CDB"},
        {"C:\\Data\\.\\Old\\..\\Shared.cdb", "C:\\DATA\\SHARED.CDB"},
        {"C:\\..\\Data\\Shared.cdb", "C:\\DATA\\SHARED.CDB"},
        {"C:\\Data\\", "C:\\DATA"},
        {"\\\\server\\share\\db.cdb", "\\\\SERVER\\SHARE\\DB.CDB"},
        {"//Server/Share/../share/DB.cdb", "\\\\SERVER\\SHARE\\DB.CDB"},
        {"..\\a\\..\\..\\b", "..\\..\\B"},
    };
    for (const Case& c : cases) EXPECT_EQ(DockPathIdentity(c.path), c.identity) << c.path;
}

// Both names go through the resolver before they are compared. Two empty names count as the same
// database, but an empty name never matches a real one, on either side.
TEST(DockPlan, SameDatabaseByFileNotByText) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // In the third row "\work\shared.cdb" resolves to "C:\work\shared.cdb" and the other name
    // already has its drive; both end as C:\WORK\SHARED.CDB. The D: row differs by its drive
    // alone.
    const Case cases[] = {
        {"", "", true},
        {"C:\\WORK\\SHARED.CDB", "shared.cdb", true},
        {"\\work\\shared.cdb", "c:/Work/./Shared.CDB", true},
        {"C:\\WORK\\SUB\\..\\SHARED.CDB", "C:\\WORK\\SHARED.CDB", true},
        {"C:\\WORK\\SHARED.CDB", "C:\\WORK\\LOCAL.CDB", false},
        {"D:\\WORK\\SHARED.CDB", "shared.cdb", false},
        {"shared.cdb", "", false},
        {"", "shared.cdb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameDockDatabase(c.a, c.b, FullPath), c.same) << c.a << " | " << c.b;
}

TEST(DockPlan, StepOfEachRequest) {
    const char* S = "F:\\OFFICE\\SHARED.CDB";
    const char* L = "C:\\LOCAL\\SHARED.CDB";
    // The members up to local fill the request; those from step on are the plan expected for it.
    struct Case {
        // From the window, docking needs the undocked state and undocking the docked one. With
        // window false the state is not looked at, so the direct calls can pass 0.
        bool docking, window;
        int state, action;
        // This setting matters for undocking with action 2 only: the docking transfers merge
        // although it is false, and the whole copy does not merge although it is true.
        bool merge;
        const char* shared;
        const char* local;
        DockStep step;
        // Empty for each step that moves no data. Docking writes to the shared database, undocking
        // to the local one.
        const char* target;
        DockCriteria criteria;
        const char* criteriaFile;
        const char* definition;
        bool merges;
    };
    using St = DockStep;
    using Cr = DockCriteria;
    // Action 0 does nothing, 1 and 2 choose how the data moves, and other numbers fail. The
    // same-database rows rely on FullPath: "\local\shared.cdb" becomes "C:\local\shared.cdb",
    // which is L in another case, so the step is Nothing and not a transfer onto itself.
    const Case cases[] = {
        // Wrong docking state from the docking window: refused, whatever the action.
        {true, true, kDockStateDocked, 1, false, S, L, St::Refuse, "", Cr::None, nullptr, nullptr, false},
        {true, true, 0, 0, false, S, L, St::Refuse, "", Cr::None, nullptr, nullptr, false},
        {false, true, kDockStateUndocked, 2, false, S, L, St::Refuse, "", Cr::None, nullptr, nullptr, false},
        // A direct call has no state to check.
        {true, false, kDockStateDocked, 0, false, S, L, St::Nothing, "", Cr::None, nullptr, nullptr, false},
        {true, true, kDockStateUndocked, 0, false, S, L, St::Nothing, "", Cr::None, nullptr, nullptr, false},
        {false, true, kDockStateDocked, 0, false, S, L, St::Nothing, "", Cr::None, nullptr, nullptr, false},
        {true, true, kDockStateUndocked, 1, false, S, L, St::Transfer, S, Cr::File, "DOCKING.DRS", "DOCKING.DMP", true},
        {true, true, kDockStateUndocked, 2, false, S, L, St::Transfer, S, Cr::ChangedSince, nullptr, "DOCKING.DMP", true},
        {false, true, kDockStateDocked, 1, true, S, L, St::CopyWhole, L, Cr::None, nullptr, nullptr, false},
        {false, true, kDockStateDocked, 2, false, S, L, St::Transfer, L, Cr::File, "DOCKING.URS", "DOCKING.UMP", false},
        {false, true, kDockStateDocked, 2, true, S, L, St::Transfer, L, Cr::File, "DOCKING.URS", "DOCKING.UMP", true},
        // Undocking a whole copy with one name missing fails without a copy.
        {false, false, 0, 1, false, S, "", St::Fail, "", Cr::None, nullptr, nullptr, false},
        {false, false, 0, 1, false, "", L, St::Fail, "", Cr::None, nullptr, nullptr, false},
        // One database under two spellings: nothing to transfer, nothing deleted.
        {false, false, 0, 1, false, "c:/local/./shared.cdb", L, St::Nothing, "", Cr::None, nullptr, nullptr, false},
        {false, false, 0, 2, false, "\\local\\shared.cdb", L, St::Nothing, "", Cr::None, nullptr, nullptr, false},
        {true, false, 0, 2, false, L, "C:\\LOCAL\\X\\..\\shared.CDB", St::Nothing, "", Cr::None, nullptr, nullptr, false},
        {true, false, 0, 1, false, "", "", St::Nothing, "", Cr::None, nullptr, nullptr, false},
        {true, false, 0, 3, false, S, L, St::Fail, "", Cr::None, nullptr, nullptr, false},
        {false, false, 0, -1, false, S, L, St::Fail, "", Cr::None, nullptr, nullptr, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        // A fresh request for each row, so no member carries over from the row before.
        DockRequest r;
        r.docking = c.docking;
        r.fromDockWindow = c.window;
        r.dockState = c.state;
        r.action = c.action;
        r.undockMerge = c.merge;
        r.sharedDb = c.shared;
        r.localDb = c.local;
        const DockPlan p = PlanDockRequest(r, FullPath);
        // The rows have no names, so a failure is found by its index, counted from 0. The trace
        // lasts to the end of the loop body and covers each check below it.
        SCOPED_TRACE(row++);
        EXPECT_EQ(p.step, c.step);
        EXPECT_EQ(p.target, c.target);
        // The source is checked only where data moves; for the other steps the test leaves it
        // open. It is the opposite side of the target: local when docking, shared when undocking.
        if (c.step == St::Transfer || c.step == St::CopyWhole) {
            EXPECT_EQ(p.source, c.docking ? c.local : c.shared);
        }
        EXPECT_EQ(p.criteria, c.criteria);
        // Null and "" are treated alike here, so a plan without a file may give either.
        EXPECT_STREQ(p.criteriaFile ? p.criteriaFile : "", c.criteriaFile ? c.criteriaFile : "");
        EXPECT_STREQ(p.definitionFile ? p.definitionFile : "", c.definition ? c.definition : "");
        EXPECT_EQ(p.merge, c.merges);
    }
}

// A state other than docked or undocked, such as 0 or 5, leaves the marker out but keeps the blank
// before the colon, and it disables the docking item.
TEST(DockPlan, FrameTitleAndDockingItem) {
    struct Case {
        int state;
        const char* title;
        bool item;
    };
    const Case cases[] = {
        {kDockStateDocked, "Corvane Contact Manager [DOCKED]: ANNA", true},
        {kDockStateUndocked, "Corvane Contact Manager [UNDOCKED]: ANNA", true},
        {0, "Corvane Contact Manager : ANNA", false},
        {5, "Corvane Contact Manager : ANNA", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DockFrameTitle("Corvane Contact Manager", c.state, "[DOCKED]", "[UNDOCKED]", "ANNA"), c.title);
        EXPECT_EQ(DockingItemEnabled(c.state), c.item) << c.state;
    }
}

TEST(DockPlan, ChangedSinceCriteriaHoldOnlyTheHistoryPart) {
    using L = SelCriteriaLayout;
    // Filled with 0xAB and not with zeros, so that a byte the call forgets to clear shows up in
    // the loop below.
    std::vector<uint8_t> c(L::kMemorySize, 0xAB);
    DockChangedSinceCriteria(c.data(), "03/04/2026");
    EXPECT_EQ(SelText(c.data(), L::HistoryFrom::offset, kSelTextSize), "03/04/2026");
    EXPECT_EQ(codec::get<L::HistoryKinds>(c.data()), 3u);
    // Only the ten characters of the date and the low byte of the kinds may differ from 0; the
    // rest of the date's slot must be cleared as well.
    for (size_t i = 0; i < c.size(); ++i) {
        const bool history = (i >= L::HistoryFrom::offset && i < L::HistoryFrom::offset + 10) ||
                             i == L::HistoryKinds::offset;
        if (!history) ASSERT_EQ(c[i], 0) << "byte " << i;
    }
    EXPECT_FALSE(DockCriteriaSelectAll(c.data()));
    // A text longer than its slot keeps the slot's NUL.
    DockChangedSinceCriteria(c.data(), std::string(60, '1'));
    EXPECT_EQ(c[L::HistoryFrom::offset + kSelTextSize - 1], 0);
}

TEST(DockPlan, CriteriaThatSelectEveryRecord) {
    using L = SelCriteriaLayout;
    struct Case {
        const char* what;
        // A lambda without captures converts to a plain function pointer, so each row can carry
        // its own change to the criteria.
        void (*set)(uint8_t*);
        bool all;
    };
    // A sort order does not narrow the selection, so it still selects all. Each of the later rows
    // sets one restriction, and one is enough.
    const Case cases[] = {
        {"reset", [](uint8_t*) {}, true},
        {"sort order only", [](uint8_t* c) { codec::put<L::SortField>(c, 7); }, true},
        {"field range", [](uint8_t* c) { SelSetFieldText(c, 0, SelBound::kFrom, "B"); }, false},
        {"keyword", [](uint8_t* c) { SelSetKeyword(c, SelKeywordList::kIncludeAny, 0, "CUSTOMER"); }, false},
        {"tagged", [](uint8_t* c) { codec::put<L::Tagged>(c, 1); }, false},
        {"user-tagged", [](uint8_t* c) { codec::put<L::UserTagged>(c, 1); }, false},
        {"history kinds", [](uint8_t* c) { codec::put<L::HistoryKinds>(c, 2); }, false},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> c(L::kMemorySize, 0);
        // The reset has to come before the row's change, which it would otherwise wipe out.
        SelResetCriteria(c.data());
        k.set(c.data());
        EXPECT_EQ(DockCriteriaSelectAll(c.data()), k.all) << k.what;
        // Marking changes the criteria, so the select-all question is asked first. Both marks must
        // be there afterwards, even for criteria that select everything.
        DockMarkForCopy(c.data());
        EXPECT_TRUE(SelDontSort(c.data()) && SelRestricted(c.data())) << k.what;
    }
}

// The extension is replaced by "~" in either case and the folder is kept. A name that is nothing
// but the extension keeps it, giving ".CVN~", and an empty target gives an empty name rather than
// a lone "~".
TEST(DockPlan, AsideNameBesideTheTarget) {
    struct Case {
        const char* target;
        const char* aside;
    };
    const Case cases[] = {
        {"C:\\LOCAL\\CARDS.CVN", "C:\\LOCAL\\CARDS~"},
        {"C:\\LOCAL\\cards.cvn", "C:\\LOCAL\\cards~"},
        {"C:\\LOCAL\\CARDS", "C:\\LOCAL\\CARDS~"},
        {".CVN", ".CVN~"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DockAsideName(c.target), c.aside) << c.target;
}

}  // namespace
}  // namespace contact
