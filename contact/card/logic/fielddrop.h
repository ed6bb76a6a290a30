// The rules of dropping a dragged field value onto a field: whether a drop
// goes ahead, and the transfer of the value between the working images of
// one or two cards. Window-free.
#pragma once

#include <cstdint>

#include "platform/cvndb.h"

namespace contact {

// What the drop finds at the point it ends.
struct FieldDropFacts {
    bool targetCard = false;        // a card lies under the point
    bool modifyRight = false;       // the user may modify records
    bool targetReadOnly = false;
    bool targetHasRecord = false;
    bool targetViewMode = false;
    bool targetField = false;       // a field lies under the point
    bool sameCard = false;
    bool sameField = false;
    bool sourceDate = false;
    bool targetDate = false;
    bool targetHidden = false;      // for the target card
    bool targetProtected = false;
    bool moveFromReadOnly = false;  // a move between cards would write a read-only card
};

enum class FieldDropVerdict {
    kRefuse,  // beep, nothing changes
    kSilent,  // dropped where it came from: nothing, no beep
    kGo,      // claim the target record and transfer
};

// The modify right is needed always, also while a macro plays; a move
// between two cards writes the source too, so it must be writable.
FieldDropVerdict FieldDropCheck(const FieldDropFacts& f);

// MK_CONTROL in the mouse key flags: copy, else move.
constexpr unsigned kDropKeyControl = 0x0008;
inline bool FieldDropCopies(unsigned keyFlags) { return (keyFlags & kDropKeyControl) != 0; }

// One side of a transfer: the working images of a card and its level.
struct FieldDropImages {
    cvndb::RecordImage* record = nullptr;
    cvndb::ContactImage* contact = nullptr;
    int level = 0;
};

// Copies field s of from into field t of to (a text cut to t's length at
// to's level); with move, s is emptied afterwards. from and to may be the
// same images. False, changing nothing, for fields of different kinds or
// out of range of either level.
bool FieldDropTransfer(const FieldDropImages& from, int s, const FieldDropImages& to, int t, bool move);

}  // namespace contact
