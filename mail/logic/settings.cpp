/*
 * Moves the mail settings between a MailSettings record and a store, and gives access to single
 * members by index. One table ties each stored member to a profile key or a slot, and both loading
 * and saving walk it in order. The index functions do not use that table: they find members
 * through two switches, one for numbers and one for texts, so a new setting may need an entry in
 * both places. Loading repairs the font afterwards, and the frame placement is worked out from the
 * loaded record without changing it.
 */
#include "mail/logic/settings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace zmail {

namespace {

// The lowest int16_t value, used as the mark for a place or size that was never stored.
constexpr int16_t kDefaultPlace = -32768;

// A text member by its place in the record, and its capacity.
struct TextRef {
    // A byte offset from the start of the record, so one type can name text arrays of different
    // lengths, which a member pointer could not.
    size_t offset;
    // Without the terminating zero: the array behind it must hold maxChars + 1 bytes.
    int maxChars;
    char* in(MailSettings& s) const { return reinterpret_cast<char*>(&s) + offset; }
    const char* in(const MailSettings& s) const { return reinterpret_cast<const char*>(&s) + offset; }
};

// Decides which fields of an Entry count. The profile kinds use the key and a default, the slot
// kinds use the slot number and have no default here; the number kinds use `number`, the text
// kinds `text`.
enum class Source { kInt, kText, kSlotInt, kSlotText };

struct Entry {
    Source source;
    const char* key;  // profile key, or nullptr for a slot
    int slot;
    int32_t def;
    const char* textDef;
    int16_t MailSettings::*number;
    TextRef text;
    bool written;  // MailSaveSettings writes it
};

// Works for char arrays only, since it takes sizeof as the number of characters and leaves one for
// the zero.
#define MEMBER_TEXT(m) TextRef{offsetof(MailSettings, m), static_cast<int>(sizeof(MailSettings::m)) - 1}
// Steps over whole rows, so each row of lastFolders must be kTextMax + 1 bytes: LastFolder(2)
// starts 2 * (kTextMax + 1) bytes into the array.
constexpr TextRef LastFolder(int n) {
    return {offsetof(MailSettings, lastFolders) + static_cast<size_t>(n) * (kTextMax + 1), kTextMax};
}
constexpr TextRef kNoText{0, 0};

// With `written` false the key is read at loading but left alone at saving.
Entry Int(const char* key, int32_t def, int16_t MailSettings::*m, bool written = true) {
    return {Source::kInt, key, 0, def, nullptr, m, kNoText, written};
}
Entry Text(const char* key, const char* def, TextRef t, bool written = true) {
    return {Source::kText, key, 0, 0, def, nullptr, t, written};
}
Entry Slot(int slot, int16_t MailSettings::*m) { return {Source::kSlotInt, nullptr, slot, 0, nullptr, m, kNoText, true}; }
Entry SlotText(int slot, TextRef t) { return {Source::kSlotText, nullptr, slot, 0, nullptr, nullptr, t, true}; }

// In the order MailSaveSettings writes them; the read-only keys last.
const Entry kEntries[] = {
    Int("iSaveOnExit", 1, &MailSettings::saveOnExit),
    Int("iMailIconic", 0, &MailSettings::frameState),
    Int("iMailXpos", kDefaultPlace, &MailSettings::frameX),
    Int("iMailYpos", kDefaultPlace, &MailSettings::frameY),
    Int("iMailWidth", kDefaultPlace, &MailSettings::frameWidth),
    Int("iMailHeight", kDefaultPlace, &MailSettings::frameHeight),
    Text("sFontFace", "helv", MEMBER_TEXT(fontFace)),
    Int("iFontSize", 10, &MailSettings::fontSize),
    Int("iFontBold", 0, &MailSettings::fontBold),
    Int("iAddressBookAutoInsert", 0, &MailSettings::addressBookAutoInsert),
    Text("sMailDirectory", "", MEMBER_TEXT(mailDirectory)),
    Int("iEnableInboxAlarm", 0, &MailSettings::checkingOn),
    Int("iCheckInterval", 10, &MailSettings::checkInterval),
    Int("iEnableAudibleAlarm", 0, &MailSettings::soundAlarm),
    Int("iEnableVisualAlarm", 0, &MailSettings::flashInbox),
    Text("sInboxAlarmNoise", "", MEMBER_TEXT(alarmSound)),
    Int("iInboxFilter", 0, &MailSettings::inboxStartView),
    Int("iInboxIconic", 0, &MailSettings::inboxState),
    Int("iInboxXpos", 0, &MailSettings::inboxX),
    Int("iInboxYpos", 0, &MailSettings::inboxY),
    Int("iInboxWidth", 0, &MailSettings::inboxWidth),
    Int("iInboxHeight", 0, &MailSettings::inboxHeight),
    Slot(kPrefArchiveOn, &MailSettings::archiveOn),
    SlotText(kPrefArchiveFolder, MEMBER_TEXT(archiveFolder)),
    Slot(kPrefArchiveDays, &MailSettings::archiveDays),
    Int("iSaveMessagesOnSend", 1, &MailSettings::saveCopy),
    Int("iEnableOutboxPurge", 0, &MailSettings::purgeOn),
    Int("iPurgeInterval", 14, &MailSettings::purgeDays),
    Int("iOutboxFilter", 0, &MailSettings::outboxStartView),
    Int("iOutboxIconic", 0, &MailSettings::outboxState),
    Int("iOutboxXpos", 0, &MailSettings::outboxX),
    Int("iOutboxYpos", 0, &MailSettings::outboxY),
    Int("iOutboxWidth", 0, &MailSettings::outboxWidth),
    Int("iOutboxHeight", 0, &MailSettings::outboxHeight),
    Int("iFolderWidth", kDefaultPlace, &MailSettings::folderWidth),
    Int("iFolderHeight", kDefaultPlace, &MailSettings::folderHeight),
    Int("iItemWidth", kDefaultPlace, &MailSettings::itemWidth),
    Int("iItemHeight", kDefaultPlace, &MailSettings::itemHeight),
    SlotText(40, LastFolder(0)),
    SlotText(41, LastFolder(1)),
    SlotText(43, LastFolder(2)),
    SlotText(44, LastFolder(3)),
    SlotText(42, LastFolder(4)),
    Slot(kPrefDockingEnabled, &MailSettings::dockingEnabled),
    Slot(kPrefDockInbox, &MailSettings::dockInbox),
    Slot(kPrefDockOutbox, &MailSettings::dockOutbox),
    Slot(kPrefSendQueuedOnDock, &MailSettings::sendQueuedOnDock),
    Int("iDisableDeleteConfirmation", 0, &MailSettings::noDeleteConfirmation, false),
    Text("sDefaultToolbar", "", MEMBER_TEXT(defaultToolbar), false),
    Int("iInboxCheckBackground", 0, &MailSettings::checkBackground, false),
    Int("iInboxSortColumn", 1, &MailSettings::inboxSortColumn, false),
    Int("iOutboxSortColumn", 1, &MailSettings::outboxSortColumn, false),
};

void CopyText(char* out, int maxChars, const char* text) {
    // Looks at no more than maxChars bytes, so a longer text is cut: "helvet" with a capacity of 4
    // becomes "helv" and its zero.
    size_t n = text ? strnlen(text, static_cast<size_t>(maxChars)) : 0;
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The number member of an index, or nullptr.
template <class S>
auto NumberOf(S& s, int index) -> decltype(&s.saveOnExit) {
    // S is deduced as const or not, so the same switch serves the getter and the setter. The frame
    // and font members have no case and cannot be reached by index.
    switch (index) {
    case kPrefSaveOnExit: return &s.saveOnExit;
    case kPrefAddressBookAutoInsert: return &s.addressBookAutoInsert;
    case kPrefCheckingOn: return &s.checkingOn;
    case kPrefSoundAlarm: return &s.soundAlarm;
    case kPrefFlashInbox: return &s.flashInbox;
    case kPrefCheckInterval: return &s.checkInterval;
    case kPrefInboxStartView: return &s.inboxStartView;
    case kPrefInboxX: return &s.inboxX;
    case kPrefInboxY: return &s.inboxY;
    case kPrefInboxWidth: return &s.inboxWidth;
    case kPrefInboxHeight: return &s.inboxHeight;
    case kPrefInboxState: return &s.inboxState;
    case kPrefOutboxX: return &s.outboxX;
    case kPrefOutboxY: return &s.outboxY;
    case kPrefOutboxWidth: return &s.outboxWidth;
    case kPrefOutboxHeight: return &s.outboxHeight;
    case kPrefOutboxState: return &s.outboxState;
    case kPrefSaveCopy: return &s.saveCopy;
    case kPrefPurgeOn: return &s.purgeOn;
    case kPrefPurgeDays: return &s.purgeDays;
    case kPrefOutboxStartView: return &s.outboxStartView;
    case kPrefFolderWidth: return &s.folderWidth;
    case kPrefFolderHeight: return &s.folderHeight;
    case kPrefItemWidth: return &s.itemWidth;
    case kPrefItemHeight: return &s.itemHeight;
    case kPrefNoDeleteConfirmation: return &s.noDeleteConfirmation;
    case kPrefInboxSortColumn: return &s.inboxSortColumn;
    case kPrefOutboxSortColumn: return &s.outboxSortColumn;
    case kPrefCheckBackground: return &s.checkBackground;
    case kPrefDockingEnabled: return &s.dockingEnabled;
    case kPrefDockInbox: return &s.dockInbox;
    case kPrefDockOutbox: return &s.dockOutbox;
    case kPrefSendQueuedOnDock: return &s.sendQueuedOnDock;
    case kPrefArchiveOn: return &s.archiveOn;
    case kPrefArchiveDays: return &s.archiveDays;
    default: return nullptr;
    }
}

// Slots 40, 41, 43, 44 and 42 stand for lastFolders 0 to 4 in that order, the same pairing as in
// the table; changing one without the other would make an index and its slot disagree.
template <class S>
auto TextOf(S& s, int index) -> decltype(&s.alarmSound[0]) {
    switch (index) {
    case kPrefAlarmSound: return s.alarmSound;
    case kPrefMailDirectory: return s.mailDirectory;
    case kPrefDefaultToolbar: return s.defaultToolbar;
    case 40: return s.lastFolders[0];
    case 41: return s.lastFolders[1];
    case 43: return s.lastFolders[2];
    case 44: return s.lastFolders[3];
    case 42: return s.lastFolders[4];
    case kPrefArchiveFolder: return s.archiveFolder;
    default: return nullptr;
    }
}

// The indexes MailPrefSet takes: every member but the window sizes of
// folder and item windows and the read-only keys.
bool Settable(int index) { return !(index >= kPrefFolderWidth && index <= kPrefOutboxSortColumn); }

}  // namespace

bool MailPrefIsText(int index) {
    // Only there to give TextOf an object; its contents are not read.
    const MailSettings probe;
    return TextOf(probe, index) != nullptr;
}

int32_t MailPrefGet(const MailSettings& s, int index) {
    const int16_t* n = NumberOf(s, index);
    // A text index or an unknown one also reads as 0, so the result alone does not tell it from a
    // stored 0.
    if (!n) return 0;
    // These two are read as unsigned: a stored -1 comes back as 65535, where the other members
    // would give -1.
    if (index == kPrefInboxStartView || index == kPrefOutboxStartView) return static_cast<uint16_t>(*n);
    return *n;
}

// The pointer leads into `s` itself, so it lives no longer than the record and shows later
// changes. It is nullptr when the index is not a text.
const char* MailPrefText(const MailSettings& s, int index) { return TextOf(s, index); }

// Only the low 16 bits are kept: 40000 is stored as -25536, and reads back as 40000 just from the
// two start views.
bool MailPrefSet(MailSettings& s, int index, int32_t value) {
    int16_t* n = NumberOf(s, index);
    // Settable tests a range of index values, so an index later placed between kPrefFolderWidth
    // and kPrefOutboxSortColumn would be refused here too.
    if (!n || !Settable(index)) return false;
    *n = static_cast<int16_t>(value);
    return true;
}

bool MailPrefSetText(MailSettings& s, int index, const char* text) {
    char* t = TextOf(s, index);
    if (!t || !Settable(index)) return false;
    // One capacity is used for whatever TextOf returns, so each array it can return must hold
    // kTextMax + 1 bytes. A null text clears the member.
    CopyText(t, kTextMax, text ? text : "");
    return true;
}

// Sets every member named in the table, replacing what `s` held, including those that saving
// leaves out.
void MailLoadSettings(MailSettings& s, SettingsStore& store) {
    for (const Entry& e : kEntries) {
        switch (e.source) {
        case Source::kInt: s.*e.number = static_cast<int16_t>(store.GetInt(e.key, e.def)); break;
        case Source::kSlotInt: s.*e.number = static_cast<int16_t>(store.GetSlot(e.slot)); break;
        case Source::kText:
            // CopyText applies the capacity again, so the record stays within bounds whatever
            // length the store returns.
            CopyText(e.text.in(s), e.text.maxChars, store.GetText(e.key, e.textDef, e.text.maxChars).c_str());
            break;
        case Source::kSlotText:
            CopyText(e.text.in(s), e.text.maxChars, store.GetSlotText(e.slot, e.text.maxChars).c_str());
            break;
        }
    }
    // The table's default does not cover a key that is present but blank, so an empty face is
    // replaced here.
    if (s.fontFace[0] == 0) CopyText(s.fontFace, kFaceMax, "helv");
    // A stored size of 6 becomes 8 and one of 20 becomes 14.
    s.fontSize = std::clamp<int16_t>(s.fontSize, 8, 14);
}

void MailSaveSettings(const MailSettings& s, SettingsStore& store) {
    for (const Entry& e : kEntries) {
        if (!e.written) continue;
        switch (e.source) {
        case Source::kInt: store.WriteInt(e.key, s.*e.number); break;
        case Source::kSlotInt: store.SetSlot(e.slot, s.*e.number); break;
        case Source::kText: store.WriteText(e.key, e.text.in(s)); break;
        case Source::kSlotText: store.SetSlotText(e.slot, e.text.in(s)); break;
        }
        // With saving switched off, the switch itself is still written and the rest of the store
        // stays as it was. This relies on saveOnExit being the first entry of the table; entries
        // placed before it would be written regardless.
        if (e.number == &MailSettings::saveOnExit && s.saveOnExit == 0) return;
    }
}

// On a 1024 x 768 screen the size is capped at 1014 x 728, and an unset position of -32768 becomes
// 5.
FramePlacement MailReadFramePlacement(const MailSettings& s, int screenWidth, int screenHeight) {
    FramePlacement p{};
    p.state = s.frameState;
    p.x = std::max<int>(s.frameX, 5);
    p.y = std::max<int>(s.frameY, 5);
    // One missing dimension is enough to ask for the default size. Width and height may then still
    // hold -32768, so callers must check this flag before using them.
    p.defaultSize = s.frameWidth == kDefaultPlace || s.frameHeight == kDefaultPlace;
    p.width = std::min<int>(s.frameWidth, screenWidth - 10);
    p.height = std::min<int>(s.frameHeight, screenHeight - 40);
    return p;
}

}  // namespace zmail
