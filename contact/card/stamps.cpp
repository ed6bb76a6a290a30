// Stamps, the special fields of a card's database and the action times of
// its record.
#include <windows.h>

#include "contact/card/card.h"
#include "contact/card/logic/actions.h"

namespace contact {

// Clears stamps, finds which field of a card's database plays a given role, and reads or changes
// the three action times of the card's record. The named getters each fix one role of
// DbGetSpecialField. The action times are reached by index through ActionTime, and both setters
// change the record buffer first and then have the card write the record.
void CardClearStamp(cvndb::Stamp* stamp) {
    if (stamp) *stamp = cvndb::Stamp{0, 0};
}

// Answers -1 for an unknown role, for a card without a header and for a stored number outside 0 to
// kFieldCount - 1, so callers have one value to test.
int DbGetSpecialField(HWND card, int role) {
    // The header words of the roles, in role order.
    static constexpr int kRoleWord[7] = {cvndb::kCompany, cvndb::kContactName, cvndb::kPhone, cvndb::kFax,
                                         cvndb::kEmail,   cvndb::kTelex,       cvndb::kAppointment};
    if (role < 0 || role > 6) return -1;
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h) return -1;
    int field = h->config.special[kRoleWord[role]];
    CardUnlockHeader(card);
    return field >= 0 && field < kFieldCount ? field : -1;
}

int DbGetCompanyField(HWND card) { return DbGetSpecialField(card, 0); }
int DbGetNameField(HWND card) { return DbGetSpecialField(card, 1); }
int DbGetPhoneField(HWND card) { return DbGetSpecialField(card, 2); }
int DbGetFaxField(HWND card) { return DbGetSpecialField(card, 3); }
int DbGetEmailField(HWND card) { return DbGetSpecialField(card, 4); }
int DbGetTelexField(HWND card) { return DbGetSpecialField(card, 5); }
int DbGetAppointmentField(HWND card) { return DbGetSpecialField(card, 6); }

namespace {

// Gives null outside 0 to 2. The callers dereference the result at once and must therefore check
// the index first.
int32_t* ActionTime(cvndb::RecordImage& r, int index) {
    switch (index) {
    case 0: return &r.action_last;
    case 1: return &r.action_to_date;
    case 2: return &r.action_total;
    default: return nullptr;
    }
}

}  // namespace

int32_t CardGetActionTime(HWND card, int index) {
    CardRecordBuffer* b = index >= 0 && index <= 2 ? CardLockRecord(card) : nullptr;
    int32_t value = b ? *ActionTime(b->record, index) : 0;
    CardUnlockRecord(card);
    return value;
}

bool CardSetActionTime(HWND card, int32_t value, int index) {
    CardRecordBuffer* b = index >= 0 && index <= 2 ? CardLockRecord(card) : nullptr;
    if (!b) return false;
    *ActionTime(b->record, index) = value;
    CardWriteRecord(card);
    return true;
}

bool CardAddActionTime(HWND card, int32_t ms) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return false;
    // The last time is replaced while the other two grow: with ms 2000, action_last becomes 2000
    // whatever it was, and the two sums pass their old value and 2000 through ActionAddTime.
    b->record.action_last = ms;
    b->record.action_to_date = ActionAddTime(b->record.action_to_date, ms);
    b->record.action_total = ActionAddTime(b->record.action_total, ms);
    CardWriteRecord(card);
    return true;
}

}  // namespace contact
