// Menu state rules of the contact program's frame, without windows: which
// command items the rules leave enabled for the active child and the
// signed-in user's rights, and which commands this build carries out.
//
// Rights are the 16-bit words of the user's rights record, word 0 first,
// bit 0 the lowest. A command that this build does not carry out is always
// grey; a grey command does nothing when it arrives by key or macro.
#pragma once

#include <array>
#include <cstdint>

namespace contact {

using RightsWords = std::array<uint16_t, 8>;

inline bool HasRight(const RightsWords& r, int word, int bit) {
    return word >= 0 && word < static_cast<int>(r.size()) && (r[word] >> bit) & 1u;
}

// Kinds of MDI child (the kind word of a child window).
enum ChildKind : int {
    kChildNone = -1,
    kChildCardView = 0,
    kChildNotepad = 1,
    kChildCardEditFirst = 2,
    kChildCardEditLast = 5,
    kChildHistory = 8,
};

// Which menu bar, accelerator table and macro tool bar a kind of child uses.
enum MenuSet : int { kSetCardView = 0, kSetCardEdit = 1, kSetNotepad = 2, kSetHistory = 3 };
MenuSet MenuSetOfKind(int kind);

// What the card view rules look at.
struct CardViewContext {
    bool card = false;        // an active card exists
    bool record = false;      // the active card shows a record
    bool writable = false;    // the card is not read-only
    bool restricted = false;  // the card was opened with restricted access
    int level = 0;            // database level (0: two sides)
    RightsWords rights = {};
};

// True when the card view rules leave the command enabled.
bool CardViewAllows(uint16_t command, const CardViewContext& context);
// True when the rights allow the command as its card view rule tests them,
// whatever the card.
bool CardViewRightsAllow(uint16_t command, const RightsWords& rights);
// Top-level items Edit, Search, View, Print and Group: enabled only with a card.
inline bool CardViewPopupsEnabled(const CardViewContext& context) { return context.card; }

// Macro pop-up items set once at start-up from the rights: Play needs word 1
// bit 5; Record, Edit toolbar and Load toolbar need word 1 bit 6.
bool MacroRightsAllow(uint16_t command, const RightsWords& rights);

// True when this build carries the command out. User launch items
// (1920 on) are carried out by the world library.
bool CommandIsBuilt(uint16_t command);

// Commands of the frame's first table (run by the frame itself).
bool IsFrameCommand(uint16_t command);
// Commands of the second table (run on the active child).
bool IsCardCommand(uint16_t command);

}  // namespace contact
