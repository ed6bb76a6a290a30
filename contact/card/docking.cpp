// Docking and undocking: the run a request starts, the transfers between
// the shared and the local database over two working cards, the answer
// (suite code 10), and the frame's title with the docking state.
#include "contact/card/docking.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "common/programs.h"
#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/dbcreate.h"
#include "contact/card/dbcreateres.h"
#include "contact/card/dbopen.h"
#include "contact/card/dbtransfer.h"
#include "contact/card/fielddrag.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/card/logic/dockplan.h"
#include "contact/card/logic/historyevent.h"
#include "contact/card/logic/workspace.h"
#include "contact/records/logic/mergepurgedef.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"
#include "platform/cvndock.h"
#include "platform/cvnfile.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

bool ForUs(const suitemsg::Received& in, size_t size) {
    return in.size >= size && codec::get_u32(in.data, 0) == kProgramContact;
}

std::string FullPath(std::string_view name) {
    const std::string n(name);
    char full[MAX_PATH] = "";
    const DWORD got = GetFullPathNameA(n.c_str(), sizeof full, full, nullptr);
    return got == 0 || got >= sizeof full ? n : std::string(full);
}

// A docking file in the local data folder; empty when the folder is unknown.
std::string LocalDataFile(const char* name) {
    char folder[MAX_PATH] = "";
    if (!name || !GETCVNLOCALDATAPATH(folder, sizeof folder) || !folder[0]) return {};
    FIXPATH(folder, sizeof folder);
    return std::string(folder) + name;
}

// The criteria of a docking file; the reset criteria when it cannot be read.
void ReadCriteria(uint8_t* criteria, const char* name) {
    const std::string file = LocalDataFile(name);
    if (file.empty() || !SelLoadCriteria(criteria, file.c_str())) SelResetCriteria(criteria);
}

// True once Cancel was pressed in the docking window running this transfer.
bool Cancelled(HWND frame) {
    FrameState* s = GetFrameState(frame);
    return s && s->dockStatus && DIDDOCKSTATUSWINDOWCANCEL(s->dockStatus);
}

// The two hidden working cards of a transfer, closed at the end unless a
// failed open closed one already.
class WorkingCards {
public:
    explicit WorkingCards(HWND frame) : frame_(frame), active_(FrameGetActiveChild(frame)) {
        first_ = CardCreateWindow(frame, true, false, kDefaultPlace, kDefaultPlace);
        if (first_) second_ = CardCreateWindow(frame, true, false, kDefaultPlace, kDefaultPlace);
    }
    ~WorkingCards() {
        for (HWND card : {first_, second_})
            if (card && IsWindow(card) && CardIsSpecialCard(card))
                SendMessageA(GetParent(card), WM_MDIDESTROY, reinterpret_cast<WPARAM>(card), 0);
        // The user's card stays the active one.
        FrameState* s = GetFrameState(frame_);
        if (s && active_ && IsWindow(active_) && FrameGetActiveChild(frame_) != active_)
            SendMessageA(s->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(active_), 0);
        // A frame hidden while the cards worked ends now.
        if (GetWindowLongPtrA(frame_, kFrameHiddenSlot)) PostMessageA(frame_, WM_CLOSE, 0, 0);
    }
    WorkingCards(const WorkingCards&) = delete;
    WorkingCards& operator=(const WorkingCards&) = delete;
    bool ok() const { return first_ && second_; }
    HWND first() const { return first_; }
    HWND second() const { return second_; }

private:
    HWND frame_;
    HWND active_;
    HWND first_ = nullptr;
    HWND second_ = nullptr;
};

// The record copy from the first card's database into the second's; a
// copy cut short by Cancel has not succeeded.
bool CopyRecords(HWND frame, const WorkingCards& cards, uint8_t* criteria) {
    DockMarkForCopy(criteria);
    return CardCopySelectedRecords(frame, cards.first(), cards.second(), criteria) && !Cancelled(frame);
}

// Puts the database built at aside in the target's place, or removes it.
bool SwapIn(const char* target, const std::string& aside, bool built) {
    if (built && REPLACE_DB(target, aside.c_str())) return true;
    DEL_DB(aside.c_str());
    return false;
}

// The whole source database as the new target, copied aside under the
// frame's progress (which names the target) and swapped in once whole.
bool CopyWhole(HWND frame, const char* target, const char* source) {
    if (!*target || !*source) return false;
    const std::string aside = DockAsideName(target);
    DEL_DB(aside.c_str());
    bool copied = false;
    {
        ProgressScope progress(frame, FALSE);
        ProgressSetText(frame, FillFormat(TextLoad(IDS_DBC_COPYING), {source, target}).c_str());
        copied = COPY_DB(aside.c_str(), source, COPYDBCALLBACK, 0, frame, 1) != 0;
    }
    return SwapIn(target, aside, copied && !Cancelled(frame));
}

// The selected records as the new target: built aside, in place once whole.
bool ReplaceWithSelected(HWND frame, const WorkingCards& cards, const char* target, const char* source,
                         uint8_t* criteria) {
    if (!DbOpenIntoCard(frame, cards.first(), source, kOpenNoChecks, false)) return false;
    const std::string aside = DockAsideName(target);
    DEL_DB(aside.c_str());
    HDB fresh = CLONE_DB(aside.c_str(), source) ? OPEN_DB(aside.c_str()) : nullptr;
    if (!fresh) return SwapIn(target, aside, false);
    CardBindDatabase(frame, cards.second(), fresh);
    const bool copied = CopyRecords(frame, cards, criteria);
    CardCloseDatabase(cards.second());
    return SwapIn(target, aside, copied);
}

// The selected records merged into the target through a temporary database.
bool MergeSelected(HWND frame, const WorkingCards& cards, const char* target, const char* source, uint8_t* criteria,
                   const char* definitionFile) {
    // Only a target that is not there is made anew: one that is there but
    // does not open is never overwritten.
    HDB into = OPEN_DB(target);
    if (!into && !DB_EXISTS(target) && CLONE_DB(target, source)) into = OPEN_DB(target);
    if (!into) return false;
    HDB temp = DbCreateTempCopy(into, 0);
    if (!temp) {
        CLOSE_DB(into);
        return false;
    }
    bool ok = DbOpenIntoCard(frame, cards.first(), source, kOpenNoChecks, false);
    if (ok) {
        CardBindDatabase(frame, cards.second(), temp);
        ok = CopyRecords(frame, cards, criteria);
        CardDetachDatabase(cards.second());
    }
    if (ok) {
        CardBindDatabase(frame, cards.second(), into);  // the card closes it
        into = nullptr;
        MergePurgeDefinition d;
        d.mode = kMergePurgeMerge;
        MergePurgeDefaultDefinition(&d);
        if (!definitionFile || !*definitionFile || !MergePurgeLoadDefinition(&d, definitionFile))
            MergePurgeDefaultDefinition(&d);
        d.mode = kMergePurgeMerge;
        // A merge cut short by Cancel has not brought everything back.
        ok = DbMergeDatabase(frame, cards.second(), CardGetDatabase(cards.second()), temp, d, false) &&
             !Cancelled(frame);
    }
    if (into) CLOSE_DB(into);
    DISCARD_DB(temp);
    return ok;
}

bool RunPlan(HWND frame, const DockPlan& plan) {
    switch (plan.step) {
    case DockStep::Nothing: return true;
    case DockStep::CopyWhole: return CopyWhole(frame, plan.target.c_str(), plan.source.c_str());
    case DockStep::Transfer: break;
    case DockStep::Refuse:
    case DockStep::Fail: return false;
    }
    std::vector<uint8_t> criteria(SelCriteriaLayout::kMemorySize, 0);
    if (plan.criteria == DockCriteria::ChangedSince) {
        char date[64] = "";
        STRDATE(ProfileReadDay("sLastDockDate"), date, 0);
        DockChangedSinceCriteria(criteria.data(), date);
    } else {
        ReadCriteria(criteria.data(), plan.criteriaFile);
    }
    const std::string definition = LocalDataFile(plan.definitionFile);
    return DockTransfer(frame, plan.target.c_str(), plan.source.c_str(), criteria.data(), definition.c_str(),
                        plan.merge);
}

void SendAnswer(HWND asking, const uint8_t* answer) {
    if (asking) suitemsg::Send(asking, suitemsg::kDockAnswer, answer, suitemsg::DockAnswer::kSize);
}

bool Run(HWND frame, bool docking, HWND status, HWND asking) {
    using A = suitemsg::DockAnswer;
    uint8_t answer[A::kSize] = {};
    codec::put<A::Program>(answer, kProgramContact);
    codec::put<A::AskingWindow>(answer, suitemsg::WireWindow(asking));
    codec::put<A::Frame>(answer, suitemsg::WireWindow(frame));
    codec::put<A::StatusWindow>(answer, suitemsg::WireWindow(status));

    const ContactSettings& set = Program().settings;
    DockRequest request;
    request.docking = docking;
    request.fromDockWindow = status != nullptr;
    request.dockState = CVNDOCKSTATUS();
    request.action = docking ? set.dockAction : set.undockAction;
    request.undockMerge = set.undockMerge != 0;
    request.sharedDb.assign(set.sharedDb, strnlen(set.sharedDb, sizeof set.sharedDb));
    request.localDb.assign(set.localDb, strnlen(set.localDb, sizeof set.localDb));
    const DockPlan plan = PlanDockRequest(request, FullPath);
    if (plan.step == DockStep::Refuse) {
        codec::put<A::Result>(answer, kDockRefused);
        SendAnswer(asking, answer);
        return false;
    }

    // Every progress call on the frame during the run writes into the
    // status window: the docking window's, or one of our own.
    FrameState* s = GetFrameState(frame);
    HWND own = nullptr;
    if (!status) {
        own = CREATESTATUSWINDOW(Program().instance, frame, FALSE);
        if (own) {
            CENTRECHILDWINDOW(own);
            ShowWindow(own, SW_SHOWNORMAL);
        }
    }
    if (s) s->dockStatus = status ? status : own;
    const bool ok = RunPlan(frame, plan);
    ProgressClose(frame);
    if (own) DESTROYSTATUSWINDOW(own);
    if (s) s->dockStatus = nullptr;

    codec::put<A::Result>(answer, ok ? kDockDone : kDockFailed);
    SendAnswer(asking, answer);
    return ok;
}

}  // namespace

bool ContactDock(HWND frame, HWND status, HWND asking) { return Run(frame, true, status, asking); }
bool ContactUndock(HWND frame, HWND status, HWND asking) { return Run(frame, false, status, asking); }

bool DockTransfer(HWND frame, const char* target, const char* source, uint8_t* criteria,
                  const char* definitionFile, bool merge) {
    if (!target || !source || !criteria) return false;
    if (!merge && DockCriteriaSelectAll(criteria)) return CopyWhole(frame, target, source);
    WorkingCards cards(frame);
    if (!cards.ok()) return false;
    if (merge) return MergeSelected(frame, cards, target, source, criteria, definitionFile);
    return ReplaceWithSelected(frame, cards, target, source, criteria);
}

bool FrameDockingItemEnabled() { return DockingItemEnabled(CVNDOCKSTATUS()); }

void FrameSetTitle(HWND frame) {
    char login[CVNWORLD_LOGIN_SIZE] = "";
    GETUSER(login, nullptr);
    const std::string title = TextLoad(IDS_TITLE), docked = TextLoad(IDS_DOCKED), undocked = TextLoad(IDS_UNDOCKED);
    const int state = CVNDOCKSTATUS();
    SetWindowTextA(frame, DockFrameTitle(title, state, docked, undocked, login).c_str());
    FrameState* s = GetFrameState(frame);
    if (!s) return;
    const UINT grey = DockingItemEnabled(state) ? MF_ENABLED : MF_GRAYED;
    for (HMENU bar : s->bars)
        if (bar) EnableMenuItem(bar, CMD_DOCKING, MF_BYCOMMAND | grey);
}

void FrameDockingWindow(HWND frame) { CREATEDOCKWINDOW(frame, 0); }

LRESULT FrameOnDockRequest(HWND frame, const suitemsg::Received& in) {
    using R = suitemsg::DockRequest;
    if (!ForUs(in, R::kSize)) return 0;
    const HWND status = suitemsg::WindowFromWire(codec::get<R::StatusWindow>(in.data));
    const HWND asking = suitemsg::WindowFromWire(codec::get<R::AskingWindow>(in.data));
    PostMessageA(frame, in.code == suitemsg::kDock ? kFrameDock : kFrameUndock, reinterpret_cast<WPARAM>(status),
                 reinterpret_cast<LPARAM>(asking));
    return 0;
}

LRESULT FrameAnswerDockQuery(HWND frame, const suitemsg::Received& in) {
    using Q = suitemsg::DockQuery;
    const ContactSettings& set = Program().settings;
    if (!ForUs(in, Q::kSize) || (set.dockAction == 0 && set.undockAction == 0)) return 0;
    uint8_t answer[Q::kSize];
    std::memcpy(answer, in.data, sizeof answer);
    codec::put<Q::Frame>(answer, suitemsg::WireWindow(frame));
    suitemsg::Reply(in, answer, sizeof answer);
    return 0;
}

void FrameOnDockChanged(HWND frame, const suitemsg::Received& in) {
    if (!ForUs(in, suitemsg::DockChanged::kSize)) return;
    if (codec::get<suitemsg::DockChanged::Refresh>(in.data) != 0) return;
    FrameSetTitle(frame);
    const int state = CVNDOCKSTATUS();
    if (state == kDockStateDocked) ProfileWriteDay("sLastDockDate", TODAY());
    else if (state == kDockStateUndocked) ProfileWriteDay("sLastUndockDate", TODAY());
}

}  // namespace contact
