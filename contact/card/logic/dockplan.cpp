/*
 * Plans a docking or undocking run and prepares its criteria and names. PlanDockRequest tests the
 * docking state, the action and the identity of the two databases in that order, and the first
 * test that settles the answer returns. Names are compared through DockPathIdentity, which works
 * on the text alone, so the caller's fullPath has to resolve them first. The criteria functions
 * write into the caller's buffer at the offsets of SelCriteriaLayout.
 */
#include "contact/card/logic/dockplan.h"

#include <vector>

#include <cstring>

#include "contact/card/logic/historyevent.h"
#include "contact/card/logic/textcase.h"
#include "contact/records/logic/selcriteria.h"

namespace contact {

// Splits the path at its separators and keeps the parts as a stack, so ".." takes off the part
// before it: c:/data/../x.cvn becomes C:\X.CVN.
std::string DockPathIdentity(std::string_view fullPath) {
    std::string prefix;
    std::string_view rest = fullPath;
    // Keep a drive ("C:") or the leading separators of a share ("\\server").
    if (rest.size() >= 2 && rest[1] == ':') {
        prefix.assign(rest.substr(0, 2));
        rest.remove_prefix(2);
    } else if (rest.size() >= 2 && (rest[0] == '\\' || rest[0] == '/') &&
               (rest[1] == '\\' || rest[1] == '/')) {
        prefix = "\\\\";
        rest.remove_prefix(2);
    }
    const bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        std::size_t end = rest.find_first_of("\\/");
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view part = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        // Nothing lies above a root, so C:\..\a folds to C:\A; an unrooted path keeps its leading
        // "..".
        if (part == ".." && rooted) continue;
        parts.push_back(part);
    }
    std::string out = prefix;
    // The share prefix already ends in separators, so a rooted rest adds none.
    if (rooted && prefix != "\\\\") out += '\\';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return ToUpperAnsi(out);
}

bool SameDockDatabase(std::string_view a, std::string_view b, const FullPathFn& fullPath) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return DockPathIdentity(fullPath(a)) == DockPathIdentity(fullPath(b));
}

DockPlan PlanDockRequest(const DockRequest& r, const FullPathFn& fullPath) {
    DockPlan plan;
    const int needed = r.docking ? kDockStateUndocked : kDockStateDocked;
    // Docking starts from the undocked state and undocking from the docked one; without a status
    // window the state is not tested.
    if (r.fromDockWindow && r.dockState != needed) {
        plan.step = DockStep::Refuse;
        return plan;
    }
    if (r.action == 0) return plan;
    if (r.action != 1 && r.action != 2) {
        plan.step = DockStep::Fail;
        return plan;
    }
    // Must come before the test for empty names below: two empty names count as the same database
    // and end as Nothing, not as Fail.
    if (SameDockDatabase(r.sharedDb, r.localDb, fullPath)) return plan;

    // Docking copies from the local to the shared database and merges in both actions; undocking
    // goes the other way.
    if (r.docking) {
        plan.step = DockStep::Transfer;
        plan.target = r.sharedDb;
        plan.source = r.localDb;
        plan.criteria = r.action == 1 ? DockCriteria::File : DockCriteria::ChangedSince;
        plan.criteriaFile = r.action == 1 ? "DOCKING.DRS" : nullptr;
        plan.definitionFile = "DOCKING.DMP";
        plan.merge = true;
        return plan;
    }
    if (r.action == 1 && (r.sharedDb.empty() || r.localDb.empty())) {
        plan.step = DockStep::Fail;
        return plan;
    }
    plan.target = r.localDb;
    plan.source = r.sharedDb;
    if (r.action == 1) {
        plan.step = DockStep::CopyWhole;
        return plan;
    }
    plan.step = DockStep::Transfer;
    plan.criteria = DockCriteria::File;
    plan.criteriaFile = "DOCKING.URS";
    plan.definitionFile = "DOCKING.UMP";
    plan.merge = r.undockMerge;
    return plan;
}

std::string DockFrameTitle(std::string_view title, int dockState, std::string_view docked,
                           std::string_view undocked, std::string_view login) {
    std::string out(title);
    out += ' ';
    if (dockState == kDockStateDocked) out += docked;
    else if (dockState == kDockStateUndocked) out += undocked;
    out += ": ";
    out += login;
    return out;
}

void DockChangedSinceCriteria(uint8_t* c, std::string_view dateText) {
    using L = SelCriteriaLayout;
    std::memset(c, 0, L::kMemorySize);
    // Takes at most one byte less than the field's width, so a zero from the memset still ends the
    // text.
    const std::string_view date = dateText.substr(0, L::HistoryFrom::width - 1);
    std::memcpy(c + L::HistoryFrom::offset, date.data(), date.size());
    codec::put<L::HistoryKinds>(c, (1u << kHistoryCreate) | (1u << kHistoryModify));
}

bool DockCriteriaSelectAll(const uint8_t* c) {
    using L = SelCriteriaLayout;
    return !SelHasRestriction(c) && !SelHasHistory(c) && codec::get<L::Tagged>(c) == 0 &&
           codec::get<L::UserTagged>(c) == 0;
}

void DockMarkForCopy(uint8_t* c) {
    codec::put<SelCriteriaLayout::DontSort>(c, 1);
    codec::put<SelCriteriaLayout::Restricted>(c, 1);
}

std::string DockAsideName(std::string_view target) {
    if (target.empty()) return {};
    std::string base(target);
    // A name of just ".CVN" is not cut, since that would leave an empty base; data.cvn gives
    // data~.
    if (base.size() > 4 && ToUpperAnsi(std::string_view(base).substr(base.size() - 4)) == ".CVN")
        base.resize(base.size() - 4);
    return base + "~";
}

}  // namespace contact
