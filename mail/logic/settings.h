// The mail program's settings record, MailSettings, and its indexes.
//
// Most members are keys of the profile section "Mail Manager"; the rest are
// numbered setting slots of the mail store. Every part of the program reads
// and writes a member by its MailSettingIndex through MailPrefGet and
// MailPrefSet. Load and save go through a SettingsStore, which the program
// backs with the world library's profile and the mail store's slots.
#pragma once

#include <cstdint>
#include <string>

namespace zmail {

constexpr int kTextMax = 80;   // characters of a text member
constexpr int kFaceMax = 31;   // characters of the font face

struct MailSettings {
    int16_t currentPage = -1;  // preferences dialog: the page shown, -1 none
    int32_t startPage = 0;     // preferences dialog: 2 Inbox, 3 Outbox, 4 Docking, else General
    int16_t saveOnExit = 1;
    int16_t frameX = -32768, frameY = -32768, frameWidth = -32768, frameHeight = -32768;
    int16_t frameState = 0;    // 0 normal, 1 iconic, 2 zoomed
    char fontFace[kFaceMax + 1] = "helv";
    int16_t fontSize = 10;
    int16_t fontBold = 0;
    int16_t addressBookAutoInsert = 0;
    int16_t noDeleteConfirmation = 0;
    char mailDirectory[kTextMax + 1] = "";
    char defaultToolbar[kTextMax + 1] = "";
    int16_t inboxX = 0, inboxY = 0, inboxWidth = 0, inboxHeight = 0;
    int16_t inboxState = 0;
    int16_t checkingOn = 0;
    int16_t checkBackground = 0;
    int16_t checkInterval = 10;
    int16_t soundAlarm = 0;
    int16_t flashInbox = 0;
    char alarmSound[kTextMax + 1] = "";
    int16_t inboxStartView = 0;  // 0 all, 1 unread, 2 read
    int16_t inboxSortColumn = 1;
    int16_t archiveOn = 0;
    char archiveFolder[kTextMax + 1] = "";
    int16_t archiveDays = 0;
    int16_t outboxX = 0, outboxY = 0, outboxWidth = 0, outboxHeight = 0;
    int16_t outboxState = 0;
    int16_t folderWidth = -32768, folderHeight = -32768;
    int16_t itemWidth = -32768, itemHeight = -32768;
    int16_t saveCopy = 1;
    int16_t purgeOn = 0;
    int16_t purgeDays = 14;
    int16_t outboxStartView = 0;  // 0 all, 1 unsent, 2 sent
    int16_t outboxSortColumn = 1;
    char lastFolders[5][kTextMax + 1] = {};  // slots 40, 41, 43, 44, 42
    int16_t dockingEnabled = 0, dockInbox = 0, dockOutbox = 0, sendQueuedOnDock = 0;
};

// MailSettingIndex: the numbers of the members.
enum MailSettingIndex : int {
    kPrefSaveOnExit = 1,
    kPrefAddressBookAutoInsert = 2,
    kPrefCheckingOn = 3,
    kPrefSoundAlarm = 4,
    kPrefFlashInbox = 5,
    kPrefCheckInterval = 6,
    kPrefAlarmSound = 7,
    kPrefInboxStartView = 8,
    kPrefMailDirectory = 9,
    kPrefDefaultToolbar = 10,
    kPrefInboxX = 11,
    kPrefInboxY = 12,
    kPrefInboxWidth = 13,
    kPrefInboxHeight = 14,
    kPrefInboxState = 15,
    kPrefOutboxX = 16,
    kPrefOutboxY = 17,
    kPrefOutboxWidth = 18,
    kPrefOutboxHeight = 19,
    kPrefOutboxState = 20,
    kPrefSaveCopy = 21,
    kPrefPurgeOn = 22,
    kPrefPurgeDays = 23,
    kPrefOutboxStartView = 24,
    kPrefFolderWidth = 25,
    kPrefFolderHeight = 26,
    kPrefItemWidth = 27,
    kPrefItemHeight = 28,
    kPrefNoDeleteConfirmation = 29,
    kPrefInboxSortColumn = 30,
    kPrefOutboxSortColumn = 31,
    kPrefLastFolderFirst = 40,
    kPrefLastFolderLast = 44,
    kPrefCheckBackground = 55,
    kPrefDockingEnabled = 60,
    kPrefDockInbox = 61,
    kPrefDockOutbox = 62,
    kPrefSendQueuedOnDock = 63,
    kPrefArchiveOn = 66,
    kPrefArchiveFolder = 67,
    kPrefArchiveDays = 68,
};

// Setting slots of the mail store that are not members.
enum MailSettingSlot : int {
    kSlotWindowListFirst = 47,
    kSlotWindowListLast = 54,
    kSlotInboxColumns = 57,
    kSlotOutboxColumns = 58,
};

// True for the indexes whose member is a text.
bool MailPrefIsText(int index);
// A number member: words sign-extended, the two start views zero-extended;
// 0 for a text member and for an index without a member.
int32_t MailPrefGet(const MailSettings& s, int index);
// A text member, or nullptr for any other index.
const char* MailPrefText(const MailSettings& s, int index);
// Stores the low word of value / a text of at most 80 characters (cut).
// False, and nothing changed, for an index MailPrefSet does not take
// (25-31 and those without a member) and for the wrong kind of value.
bool MailPrefSet(MailSettings& s, int index, int32_t value);
bool MailPrefSetText(MailSettings& s, int index, const char* text);

// Where settings live. The program backs it with the profile section of
// the caption text and the mail store's slots.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual int32_t GetInt(const char* key, int32_t def) = 0;
    virtual std::string GetText(const char* key, const char* def, int maxChars) = 0;
    virtual void WriteInt(const char* key, int32_t value) = 0;
    virtual void WriteText(const char* key, const char* value) = 0;
    virtual int32_t GetSlot(int slot) = 0;
    virtual std::string GetSlotText(int slot, int maxChars) = 0;
    virtual void SetSlot(int slot, int32_t value) = 0;
    virtual void SetSlotText(int slot, const char* text) = 0;
};

// Reads every member; missing keys take their defaults, an empty font face
// becomes "helv" and the font size is forced into 8..14.
void MailLoadSettings(MailSettings& s, SettingsStore& store);
// Writes iSaveOnExit and, when it is set, the other members in their fixed
// order (read-only keys are never written).
void MailSaveSettings(const MailSettings& s, SettingsStore& store);

// The frame's place for its creation from the stored placement: x and y
// below 5 become 5, width and height at most the screen less 10 and 40; a
// stored -32768 for width or height asks for the system's default size.
struct FramePlacement {
    int x, y, width, height;
    bool defaultSize;  // width or height was -32768
    int state;         // iMailIconic
};
FramePlacement MailReadFramePlacement(const MailSettings& s, int screenWidth, int screenHeight);

}  // namespace zmail
