/*
 * Maps a stored filter record to the state of its dialog and back. FilterRadioOfKind and
 * FilterFromDialog are inverses for kinds 0 to 4, so a new kind has to be added to both switches
 * and to FilterFieldsOf.
 */
#include "mail/logic/filterdlg.h"

namespace zmail {

int FilterRadioOfKind(int kind) {
    switch (kind) {
    case 1: return kFilterSender;
    case 2: return kFilterRecipient;
    case 3: return kFilterDate;
    case 4: return kFilterSubject;
    default: return kFilterDisabled;
    }
}

FilterFields FilterFieldsOf(int radio) {
    switch (radio) {
    case kFilterSender:
    case kFilterRecipient: return {true, false, kFilterNameLabel, kFilterText};
    case kFilterSubject: return {true, false, kFilterSubjectLabel, kFilterText};
    case kFilterDate: return {false, true, kFilterNameLabel, kFilterStart};
    default: return {false, false, kFilterNameLabel, 0};
    }
}

std::pair<int32_t, int32_t> FilterOpeningDays(const ViewFilter& f, int32_t today) {
    return {f.from ? f.from : today - 7, f.to ? f.to : today};
}

ViewFilter FilterFromDialog(int checkedRadio, int32_t start, int32_t end, const std::string& text) {
    ViewFilter f;
    switch (checkedRadio) {
    case kFilterDisabled: f.kind = 0; break;
    case kFilterSubject: f.kind = 4; break;
    case kFilterDate: f.kind = 3; break;
    case kFilterRecipient: f.kind = 2; break;
    // The sender's button shares this branch with no button checked, so a radio of 0 stores kind
    // 1.
    default: f.kind = 1; break;
    }
    if (f.kind == 3) {
        f.from = start;
        f.to = end;
        // Days 20 to 10 are stored as 10 to 20; a 0 is an empty end and must keep its side.
        if (start && end && start > end) std::swap(f.from, f.to);
    }
    f.text = text.substr(0, kFilterTextMax);
    return f;
}

}  // namespace zmail
