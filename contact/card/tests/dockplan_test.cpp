// Docking decisions: the step each request takes and which two names are
// one database.
#include <gtest/gtest.h>

#include <string>

#include "contact/card/logic/dockplan.h"

namespace contact {
namespace {

// Resolves names as a process in C:\WORK would: relative names against it,
// "\X" against the drive.
std::string FullPath(std::string_view name) {
    std::string n(name);
    if (n.size() >= 2 && n[1] == ':') return n;
    if (!n.empty() && (n[0] == '\\' || n[0] == '/')) return "C:" + n;
    return "C:\\WORK\\" + n;
}

TEST(DockPlan, PathIdentity) {
    struct Case {
        const char* path;
        const char* identity;
    };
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

TEST(DockPlan, SameDatabaseByFileNotByText) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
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
    struct Case {
        bool docking, window;
        int state, action;
        bool merge;
        const char* shared;
        const char* local;
        DockStep step;
        const char* target;
        DockCriteria criteria;
        const char* criteriaFile;
        const char* definition;
        bool merges;
    };
    using St = DockStep;
    using Cr = DockCriteria;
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
        DockRequest r;
        r.docking = c.docking;
        r.fromDockWindow = c.window;
        r.dockState = c.state;
        r.action = c.action;
        r.undockMerge = c.merge;
        r.sharedDb = c.shared;
        r.localDb = c.local;
        const DockPlan p = PlanDockRequest(r, FullPath);
        SCOPED_TRACE(row++);
        EXPECT_EQ(p.step, c.step);
        EXPECT_EQ(p.target, c.target);
        if (c.step == St::Transfer || c.step == St::CopyWhole) {
            EXPECT_EQ(p.source, c.docking ? c.local : c.shared);
        }
        EXPECT_EQ(p.criteria, c.criteria);
        EXPECT_STREQ(p.criteriaFile ? p.criteriaFile : "", c.criteriaFile ? c.criteriaFile : "");
        EXPECT_STREQ(p.definitionFile ? p.definitionFile : "", c.definition ? c.definition : "");
        EXPECT_EQ(p.merge, c.merges);
    }
}

}  // namespace
}  // namespace contact
