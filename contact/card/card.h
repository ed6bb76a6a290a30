// The card windows of the contact program (classes CvnCard and
// CvnCardSpecial): their window words, creation and destruction, painting,
// geometry and queries, the record buffer and field operations, the list
// panes and the links of a record.
//
// A card is an MDI child that shows one open database. Its state lives in
// named window slots (CardSlot) and in its CardRecordBuffer, which the card
// window owns from WM_NCCREATE to WM_NCDESTROY. Other parts of the program
// reach the buffer and the database header only through CardLockRecord and
// CardLockHeader, within one message.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "contact/card/logic/cardbuffer.h"
#include "contact/card/logic/geometry.h"
#include "platform/cvndb.h"

namespace contact {

constexpr char kCardClass[] = "CvnCard";
constexpr char kCardListClass[] = "CvnCardList";

// Window slots of a card (pointer-sized). The kind slot is the first: the
// frame reads every MDI child's kind there.
enum CardSlot : int {
    kSlotKind = 0,       // 0 view, 1 notepad, 2-5 edits, 8 history
    kSlotSide,           // current side, -1 until a database is bound
    kSlotCursor0,        // caret placement of sides 0-3
    kSlotCursor1,
    kSlotCursor2,
    kSlotCursor3,
    kSlotPanes,          // pane flags
    kSlotDatabase,       // HDB, 0 without database
    kSlotBuffer,         // CardRecordBuffer*
    kSlotLevel,          // database level
    kSlotReadOnly,
    kSlotRestricted,     // opened with the restricted password
    kSlotSides,          // 4 at levels 1 and 2, else 2
    kSlotNotepad,        // notepad frame over the card
    kSlotHistory,        // history frame over the card
    kSlotEditState,      // 1 search entry, 2-5 record and contact edits, 6 group edit
    kSlotContactsList,
    kSlotKeywordsList,
    kSlotContactsButton,
    kSlotKeywordsButton,
    kSlotOk,
    kSlotCancel,
    kSlotNotesChanged,
    kSlotProgress,
    kSlotActionTimer,
    kSlotActionRunning,
    kSlotLastField,      // field last reported to the macro recorder in an edit
    kSlotPrevPressed,
    kSlotNextPressed,
    kSlotAnsi,           // the database keeps ANSI texts
    kSlotTabs0,          // tab strips of pane slots 0-3 (only 2 and 3 exist)
    kSlotTabs1,
    kSlotTabs2,
    kSlotTabs3,
    kSlotSpecial,        // 1 for a working card
    kCardSlotCount
};
constexpr int kCardExtraBytes = kCardSlotCount * static_cast<int>(sizeof(LONG_PTR));

// Child control ids of a card.
constexpr int kIdContactsList = 113;
constexpr int kIdContactsButton = 114;
constexpr int kIdKeywordsList = 115;
constexpr int kIdKeywordsButton = 116;
constexpr int kIdActionTimer = 117;
constexpr int kIdSideTabs = 240;
constexpr int kIdViewTabs = 260;

// Tab numbers of the two strips.
constexpr int kTabDetails = 1029;
constexpr int kTabSideFirst = 1034;
constexpr int kTabNotepadFirst = 1044;
constexpr int kTabHistory = 1054;

// Frame state bits of the field click-and-hold (FrameState::flags).
constexpr uint16_t kFrameFieldDrag = 0x0020;
constexpr uint16_t kFrameFieldTip = 0x0040;
constexpr uint16_t kFrameFieldHold = 0x0080;
constexpr uint16_t kFrameFieldButton = 0x0100;

// Synchronisation messages between the cards of a frame (the record of
// each begins with the sender's database handle).
constexpr UINT kCardConfigChanged = WM_USER + 104;
constexpr UINT kCardCountsChanged = WM_USER + 110;
constexpr UINT kCardRecordRewritten = WM_USER + 111;
constexpr UINT kCardRecordDeleted = WM_USER + 112;
constexpr UINT kCardContactsChanged = WM_USER + 113;
constexpr UINT kCardContactRewritten = WM_USER + 114;
constexpr UINT kCardContactDeleted = WM_USER + 115;
constexpr UINT kCardPublicTagChanged = WM_USER + 116;
constexpr UINT kCardUserTagChanged = WM_USER + 117;
// The end of an edit state (wParam the ending command).
constexpr UINT kCardEditEnded = WM_USER + 1;

extern "C" LRESULT CALLBACK CARDWNDPROC(HWND card, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" void CALLBACK MOUSEFIELDTIMER(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

LONG_PTR CardWord(HWND card, CardSlot slot);
void SetCardWord(HWND card, CardSlot slot, LONG_PTR value);

// --- creation and destruction ------------------------------------------------

// What WM_MDICREATE hands the card: its buffer, which the card window owns
// from WM_NCCREATE on (adopted is then set).
struct CardCreateParams {
    CardRecordBuffer* buffer = nullptr;
    bool special = false;
    bool adopted = false;
};

// x and y inside the MDI client, or kDefaultPlace; 0 on failure (after the
// error box).
HWND CardCreateWindow(HWND frame, bool special, bool minimised, int x, int y, int panes = -1);
// A new shown ordinary card on no database with its tab; 0 at nine cards.
HWND CardOpenEmpty(HWND frame);
bool CardClose(HWND card);
// Closes every card; one that refuses stays and is passed over.
void CardCloseAll(HWND frame);
void CardOnDestroy(HWND card);
bool CardShowSide(HWND card, int side);
void CardShowNextSide(HWND card);

// --- geometry and queries ----------------------------------------------------

CardUnits CardUnitsNow();
int CardGetKind(HWND card);
bool CardIsViewMode(HWND card);
bool CardIsEditing(HWND card);
bool CardShowsDetails(HWND card);
HDB CardGetDatabase(HWND card);
int CardGetCurrentField(HWND card);
bool CardHasRecord(HWND card);
bool CardHasContact(HWND card);
bool FieldIsHiddenForCard(HWND card, int field);
bool FieldIsProtectedForCard(HWND card, int field);
bool CardIsRecordEditedElsewhere(HWND card);
bool CardIsRecordTimedElsewhere(HWND card);
HWND CardGetFrame(HWND window);
HWND FrameGetClient(HWND frame);
void CardActivate(HWND card);
int CardCount(HWND frame);
int CardHitTestAt(HWND card, int x, int y, CardHit* hit);
bool CardFieldAtPoint(HWND card, int x, int y, Placement* out);
bool CardEndActiveMode(HWND card);
// " #NAME#": the signed-in user's keyword; empty without a user.
std::string FrameFormatUserName();
void FrameCascadeCards(HWND frame);
void FrameArrangeIcons(HWND frame);
void CardClientToScreenRect(HWND card, RECT* out, const RECT& in);

// --- layouts ----------------------------------------------------------------

void CardBuildLayout(HWND card);
int CardPlacementCount(HWND card, int side);
int CardSeparatorCount(HWND card, int side);
Placement CardGetFieldPlacement(HWND card, int side, int index);
Separator CardGetSeparator(HWND card, int side, int index);
int CardGetSideCursor(HWND card, int side);
void CardSetSideCursor(HWND card, int side, int index);

// --- painting ----------------------------------------------------------------

void CardPaint(HWND card, HDC dc, const RECT* clip);
void CardRepaint(HWND card);
// The fields with their labels, the panes and the indicators at once, as a
// record is shown.
void CardRepaintRecord(HWND card);
void CardRepaintPanes(HWND card);
void CardRepaintIndicators(HWND card);
void CardRepaintValues(HWND card);
void CardRepaintFieldValues(HWND card);
void CardRepaintField(HWND card, int field);
void CardRepaintAllFields(HWND card);
void CardDrawPrevButton(HWND card, bool pressed);
void CardDrawNextButton(HWND card, bool pressed);
void CardDrawListIndicator(HWND card, int state);
void CardSetCaption(HWND card);
// A field button drawn pressed or up through a window DC.
void CardDrawFieldButton(HWND card, int placement, bool pressed);

// --- the card window ---------------------------------------------------------

void CardFillTabs(HWND card);
void CardSyncViewTabs(HWND card);
void CardMarkNotepadTabs(HWND card);
bool CardLeaveMode(HWND card);
void CardShowNotepad(HWND card, int notepad);
void CardShowHistory(HWND card);
void CardClientMouseMove(HWND client, HWND active, WPARAM wParam, POINT pt);
void CardClientLeftUp(HWND client, HWND active, WPARAM wParam, POINT pt);
void CardClientRightUp(HWND client, HWND active, WPARAM wParam, POINT pt);
void CardClientDoubleClick(HWND client, HWND active, WPARAM wParam, POINT pt);

// --- record buffer and header ------------------------------------------------

cvndb::DbHeader* CardLockHeader(HWND card);
void CardUnlockHeader(HWND card);
CardRecordBuffer* CardLockRecord(HWND card);
void CardUnlockRecord(HWND card);
void DbWriteHeader(HWND card);
std::string DbGetFileName(HWND card);     // lower case; empty without database
std::string DbGetDescription(HWND card);
std::string DbGetBaseName(HWND card);     // lower case
bool CardsShareDatabase(HWND card, HWND other);
void CardClearWorkingRecord(HWND card);
void CardClearContact(HWND card);
void CardClearRecord(HWND card);
void CardClearDisplayCopy(HWND card);
void CardClearAll(HWND card);
void CardUpdateCounts(HWND card);
void CardRefreshRecord(HWND card);
void CardRefreshAll(HWND card);
void CardSyncDisplayCopy(HWND card);
void CardShowRecordPart(HWND card);
void CardShowContactPart(HWND card);
void CardAdoptDisplayCopy(HWND card);
void CardSaveSpareCopy(HWND card);
void CardStoreSpareRecord(HWND card, const cvndb::RecordImage* record, const cvndb::ContactImage* contact);
bool CardRereadRecord(HWND card);
bool CardWriteRecord(HWND card);
bool CardSaveRecord(HWND card);
void CardInitBuffer(HWND card);
bool CardReserveRecord(HWND card);
void CardReleaseRecord(HWND card);
cvndb::Stamp CardStampNow();
void CardClearStamp(cvndb::Stamp* stamp);

// --- special fields and action times -------------------------------------------

// The field the card's database gives a role: 0 company, 1 contact name, 2
// phone, 3 fax, 4 e-mail, 5 telex, 6 appointment; -1 for none, a role
// outside 0-6 or a card without database.
int DbGetSpecialField(HWND card, int role);
int DbGetCompanyField(HWND card);
int DbGetNameField(HWND card);
int DbGetPhoneField(HWND card);
int DbGetFaxField(HWND card);
int DbGetEmailField(HWND card);
int DbGetTelexField(HWND card);
int DbGetAppointmentField(HWND card);
// The working record's action times in milliseconds: 0 the last timed
// action, 1 the total to date, 2 the overall total (0 for another index or
// a card without buffer). Setting and adding write the record and contact;
// a failed write is not reported, the values stay.
int32_t CardGetActionTime(HWND card, int index);
bool CardSetActionTime(HWND card, int32_t value, int index);
bool CardAddActionTime(HWND card, int32_t ms);

// --- fields ------------------------------------------------------------------

// A field's value: text (at least 256 bytes) or day number.
bool CardGetField(HWND card, int field, char* text, int32_t* day);
// The value asked of the user; null when cancelled.
const char* FieldAskValue(HWND card, int field, char* text, int32_t* day);
// Sets a field (null value: ask the user). A date field takes its day in
// day. A value set on a card in view mode reserves the record and stays
// pending until MacroFinishPendingEdit stores it.
bool CardSetField(HWND card, int field, const char* value, const int32_t* day = nullptr);

// --- panes -------------------------------------------------------------------

void CardFillContactList(HWND card);
void CardFillKeywordList(HWND card);
bool ContactShowAt(HWND card, int line);
bool ContactShowSelected(HWND card);
bool ContactSelectNext(HWND frame, HWND card);
bool ContactSelectPrevious(HWND frame, HWND card);
bool ContactSearchSelected(HWND card);
bool KeywordSearchSelected(HWND card);
void CardTogglePane(HWND card, int which);
void CardToggleContactPane(HWND card);
void CardToggleKeywordPane(HWND card);
void CardPlaceLists(HWND card, int panes);
void CardPlaceListButtons(HWND card, int panes);

// --- phone numbers and links ---------------------------------------------------

size_t CardCollectDialNumbers(HWND card, char* out, size_t size);
bool CardFindAppointmentLink(HWND card, uint8_t* out);
bool CardHasAppointmentLink(HWND card);
bool CardViewAppointment(HWND frame, HWND card);
bool TimeViewLink(HWND frame, int32_t record, int32_t contact);
void LinkDeleteRecordLinks(HWND card, int32_t record);
// The links of a record of the database with that base name (lower case).
void LinkDeleteDatabaseRecordLinks(const std::string& base, int32_t record);

}  // namespace contact
