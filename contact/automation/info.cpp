// The CVNINFO topic: a card's fields, names, composed texts, keywords,
// history, notes and database counts handed out as text inside the DDE
// callback, the advise links on its items and the announcements of changes.
#include <windows.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "contact/automation/logic/infoanswer.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/logic/composer.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "platform/cvndb.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

using automation::Answer;
using automation::FieldRole;
using automation::InfoItem;
using automation::InfoRequest;

// Answers text requests about a card and announces changes to linked clients. A request is parsed
// into an item, Worker locks the card through a CardView and picks the function that builds the
// answer, and the bytes are kept in the service state so the pointer handed out stays valid after
// the call. The keyword, history and note walks keep their cursors in the card's record buffer, so
// a "first" item has to come before its "next" items. The advise functions build a list of
// announcements and pass it to Announce.
constexpr char kInfoTopic[] = "CVNINFO";
constexpr int kFields = automation::kInfoFieldCount;

// Stops at the first zero byte or at size, so a field filled to its last byte without a terminator
// isn't read past its end.
std::string Bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// A card as the items read it: its record buffer and database header
// locked and its field values mapped for one request.
class CardView {
public:
    explicit CardView(HWND card) : card_(card) {
        buffer_ = CardLockRecord(card);
        // The header is locked only with a buffer in hand, so a non-null header_ means both locks
        // are held; ok() rests on this.
        header_ = buffer_ ? CardLockHeader(card) : nullptr;
        if (header_) FieldMapPointers(&buffer_->record, &buffer_->contact, &values_);
    }
    ~CardView() {
        // Undone in reverse order: the mapped values point into the record buffer and must go
        // before its lock does.
        if (header_) {
            FieldUnmapPointers(&buffer_->record, &buffer_->contact, &values_);
            CardUnlockHeader(card_);
        }
        if (buffer_) CardUnlockRecord(card_);
    }
    // A copy would release the same locks a second time.
    CardView(const CardView&) = delete;
    CardView& operator=(const CardView&) = delete;

    // A card with its record buffer and database.
    bool ok() const { return header_ != nullptr; }
    HWND card() const { return card_; }
    HDB db() const { return CardGetDatabase(card_); }
    CardRecordBuffer& buffer() const { return *buffer_; }
    const cvndb::DbHeader& header() const { return *header_; }
    bool hasRecord() const { return ok() && buffer_->recordAddress != 0; }

    std::string Value(int field) const {
        if (!ok() || FieldIsHiddenForCard(card_, field)) return {};
        if (!FieldIsDate(field)) return Bounded(values_.Text(field), cvndb::kSlotSize);
        const int32_t day = values_.Day(field);
        struct tm t = {};
        // Day 0 means no date and isn't converted; DateText gets the 0 itself as well and can
        // tell. For a real date tm_year 99 and tm_mon 0 become 1999 and 1.
        if (day) DATETOTM(day, &t);
        return automation::DateText(day, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    }
    std::string Name(int field) const {
        return ok() ? Bounded(header_->config.fields[field].name, sizeof header_->config.fields[field].name) : "";
    }
    std::string Type(int field) const { return ok() ? (FieldIsDate(field) ? "date" : "string") : ""; }
    int RoleField(FieldRole role) const { return ok() ? automation::RoleField(header_->config.special, role) : -1; }
    // Composed text n (0-based) of the current record and contact.
    std::string Composed(int n) const {
        if (!ok()) return {};
        std::unique_ptr<char[]> area(new char[kComposedTextSize]());
        CardComposeNameText(*header_, n, values_, area.get());
        return Bounded(area.get(), kComposedTextSize);
    }

private:
    HWND card_;
    CardRecordBuffer* buffer_ = nullptr;
    cvndb::DbHeader* header_ = nullptr;
    FieldValues values_;
};

// "fieldinfo", "fieldname", "fieldtype": one field, one role's field, or all.
Answer FieldItem(const CardView& v, const InfoRequest& r, std::string (CardView::*text)(int) const) {
    // A role takes precedence over the index; RoleField gives -1 when the card has no header to
    // look it up in.
    const int index = r.role ? v.RoleField(*r.role) : r.index;
    return automation::ListAnswer(r.all, index, kFields, [&](int f) { return (v.*text)(f); });
}

Answer ComposedInfo(const CardView& v, const InfoRequest& r) {
    return automation::ListAnswer(r.all, r.index, automation::kComposedTextCount,
                                  [&](int n) { return v.Composed(n); });
}

Answer ComposedName(const CardView& v, const InfoRequest& r) {
    return automation::ListAnswer(r.all, r.index, automation::kComposedTextCount, [&](int n) {
        return v.ok() ? Bounded(v.header().config.composed[n], sizeof v.header().config.composed[n]) : "";
    });
}

std::optional<Answer> Address(const CardView& v, const InfoRequest& r) {
    // No value here, unlike an empty answer, makes DdeInfoRequest return 0 without building any
    // text.
    if (!v.ok() || r.suffix.empty()) return std::nullopt;
    automation::RecordAddress fields(v.header().config.special, [&](int f) { return v.Value(f); });
    auto text = automation::ComposeAddress(r.suffix, fields);
    if (!text) return std::nullopt;
    return automation::TextAnswer(*text);
}

Answer Keyword(const CardView& v, bool first) {
    if (!v.ok()) return automation::EmptyAnswer();
    CardRecordBuffer& b = v.buffer();
    cvndb::KeywordImage kw = {};
    // The engine finds the next keyword from the id of the previous one, which the last call left
    // in walkKeyword.
    kw.id = static_cast<uint32_t>(b.walkKeyword);
    const uint32_t record = static_cast<uint32_t>(b.recordAddress);
    const uint32_t id = first ? FIRST_RECORDKEYWORD(v.db(), &kw, record) : NEXT_RECORDKEYWORD(v.db(), &kw, record, 1);
    // Stored also when it is 0, so the cursor records that the walk has run out.
    b.walkKeyword = static_cast<int32_t>(id);
    return id ? automation::TextAnswer(Bounded(kw.text, sizeof kw.text)) : automation::EmptyAnswer();
}

// The history entries of the current record, walked from the first; the
// cursor is the card's, the engine is brought back to it for "nexthistory".
Answer History(const CardView& v, bool first) {
    std::optional<std::span<const uint8_t>> none;
    if (!v.ok()) return automation::HistoryAnswer(none);
    CardRecordBuffer& b = v.buffer();
    const uint32_t record = static_cast<uint32_t>(b.recordAddress);
    std::vector<uint8_t> walk(cvndb::kHistoryHead + cvndb::kHistoryMaxData);
    // The walk buffer has room for the largest entry, because each step fills it again. A card
    // without a current record starts with entry 0 and gets no answer.
    uint32_t entry = record ? FIRST_HISTORY(v.db(), walk.data(), record, walk.size()) : 0;
    size_t limit = automation::kFirstHistoryData;
    if (!first) {
        // Limits the search to one step more than there are entries, so a damaged chain that loops
        // can't hold the callback forever.
        const uint32_t bound = COUNT_HISTORY(v.db(), record) + 1;
        for (uint32_t n = 0; entry && entry != static_cast<uint32_t>(b.walkHistory) && n < bound; ++n)
            entry = NEXT_HISTORY(v.db(), walk.data(), record, walk.size(), 1);
        // The kept entry may have been deleted since; the walk then ends instead of going on from
        // a wrong place. With entries A, B, C and the cursor on B, one step finds B and the step
        // below gives C. After the end the cursor is 0 and further requests stay without an entry
        // until a new first.
        if (entry != static_cast<uint32_t>(b.walkHistory)) entry = 0;
        if (entry) entry = NEXT_HISTORY(v.db(), walk.data(), record, walk.size(), 1);
        // The walk buffer now holds the head of the entry just reached, so the read below is sized
        // to its data; a first request uses the fixed limit instead.
        if (entry) limit = codec::get<automation::HistoryHeadLayout::DataLength>(walk.data());
    }
    b.walkHistory = static_cast<int32_t>(entry);
    if (!entry) return automation::HistoryAnswer(none);
    std::vector<uint8_t> read(cvndb::kHistoryHead + limit, 0);
    if (READ_HISTORYPART(v.db(), read.data(), entry, limit, 0) != cvndb::kDbOk)
        return automation::HistoryAnswer(none);
    return automation::HistoryAnswer(std::span<const uint8_t>(read));
}

// A note block of the walk: the chain head of a notepad ("firstnote") or
// the block kept as the next one ("nextnote").
Answer Note(const CardView& v, std::optional<int> notepad) {
    if (!v.ok()) return automation::NoteBlockStep(std::nullopt, 0).answer;
    CardRecordBuffer& b = v.buffer();
    int32_t at = b.walkNextNote;
    // A first request sets the start from the record's chain head; a next request goes on from the
    // block the previous step named.
    if (notepad) {
        b.walkNotepad = static_cast<int16_t>(*notepad);
        at = b.record.notepad[*notepad];
    }
    uint8_t block[automation::NoteBlockLayout::kSize] = {};
    // Both 0 and -1 mark the end of a chain, so neither is handed to the engine as an address.
    const bool read = at != -1 && at != 0 && READ_NOTEBLOCK(v.db(), block, static_cast<uint32_t>(at)) == cvndb::kDbOk;
    b.walkNoteBlock = read ? at : -1;
    automation::NoteStep step = automation::NoteBlockStep(
        read ? std::optional(std::span<const uint8_t, automation::NoteBlockLayout::kSize>(block)) : std::nullopt,
        b.recordAddress);
    // Saved even when nothing was read, so the next request continues from what NoteBlockStep
    // decided.
    b.walkNextNote = step.next;
    return step.answer;
}

Answer NoteName(const CardView& v, int index) {
    if (!v.ok() || index < 0) return automation::EmptyAnswer();
    const cvndb::NotepadDef& pad = v.header().config.notepads[index];
    return automation::TextAnswer(Bounded(pad.name, sizeof pad.name));
}

// The permanent identity of the current record or contact: databases of
// level 2 only.
Answer Identity(const CardView& v, bool contact) {
    const CardRecordBuffer* b = v.ok() ? &v.buffer() : nullptr;
    // A contact's identity also needs a current record, even though only the contact address is
    // looked up.
    if (!b || CardWord(v.card(), kSlotLevel) <= 1 || b->recordAddress == 0) return automation::EmptyAnswer();
    if (!contact) return automation::NumberAnswer(RECORD_ID(v.db(), static_cast<uint32_t>(b->recordAddress)));
    if (b->contactAddress == 0) return automation::EmptyAnswer();
    return automation::NumberAnswer(CONTACT_ID(v.db(), static_cast<uint32_t>(b->contactAddress)));
}

Answer DialNumbers(HWND card) {
    char area[automation::kDialNumbersSize] = {};
    size_t n = CardCollectDialNumbers(card, area, sizeof area);
    // The collected length is capped at the area, so a larger count can't make the copy run past
    // it.
    return Answer(area, area + std::min(n, sizeof area));
}

std::optional<Answer> Worker(const DdeServiceState& s, const InfoRequest& r, HWND card) {
    using automation::EmptyAnswer;
    using automation::FlagAnswer;
    using automation::NumberAnswer;
    using automation::TextAnswer;
    // Locks the card for the whole request and releases it on every return. With no usable card
    // v.ok() is false and b is null, which the items below must check before they use the buffer.
    const CardView v(card);
    const CardRecordBuffer* b = v.ok() ? &v.buffer() : nullptr;
    switch (r.item) {
    case InfoItem::kFieldInfo: return FieldItem(v, r, &CardView::Value);
    case InfoItem::kFieldName: return FieldItem(v, r, &CardView::Name);
    case InfoItem::kFieldType: return FieldItem(v, r, &CardView::Type);
    case InfoItem::kComposedInfo: return ComposedInfo(v, r);
    case InfoItem::kComposedName: return ComposedName(v, r);
    case InfoItem::kAddress: return Address(v, r);
    case InfoItem::kFirstKey: return Keyword(v, true);
    case InfoItem::kNextKey: return Keyword(v, false);
    case InfoItem::kFirstHistory: return History(v, true);
    case InfoItem::kNextHistory: return History(v, false);
    case InfoItem::kFirstNote: return r.index < 0 ? EmptyAnswer() : Note(v, r.index);
    case InfoItem::kNextNote: return Note(v, std::nullopt);
    case InfoItem::kNoteName: return NoteName(v, r.index);
    case InfoItem::kDbDesc: return TextAnswer(DbGetDescription(card));
    case InfoItem::kDbFile: return TextAnswer(DbGetFileName(card));
    case InfoItem::kDbLink: return TextAnswer(DbGetBaseName(card));
    case InfoItem::kProRecNo: return b ? NumberAnswer(b->recordAddress) : EmptyAnswer();
    case InfoItem::kConRecNo: return b ? NumberAnswer(b->contactAddress) : EmptyAnswer();
    case InfoItem::kProId: return Identity(v, false);
    case InfoItem::kConId: return Identity(v, true);
    // hasRecord() includes ok(), so b is known to be non-null when the right side is reached. The
    // same order protects the primary flag below.
    case InfoItem::kIsPublicTagged: return FlagAnswer(v.hasRecord() && b->record.tag != 0);
    case InfoItem::kIsUserTagged:
        if (!b) return EmptyAnswer();
        // The user's tag is not a field but a keyword on the record, named by the program's
        // userKeyword.
        return FlagAnswer(v.hasRecord() && FIND_RECORDKEYWORD(v.db(), static_cast<uint32_t>(b->recordAddress),
                                                              Program().userKeyword.c_str()) != 0);
    case InfoItem::kIsPrimary: return FlagAnswer(v.hasRecord() && b->contact.secondary == 0);
    case InfoItem::kDialNumbers: return DialNumbers(card);
    case InfoItem::kNoRecs:
        if (!b) return EmptyAnswer();
        return automation::CountsAnswer(static_cast<int32_t>(COUNT_RECORDS(v.db())),
                                        static_cast<int32_t>(COUNT_CONTACTS(v.db())));
    case InfoItem::kStatus: return TextAnswer(s.status);
    case InfoItem::kUnknown: return std::nullopt;
    }
    return std::nullopt;
}

// The role fields of the card's database, -1 for those it has none of.
automation::RoleFields RolesOf(HWND card) {
    automation::RoleFields roles;
    // Filled first, so a card whose header can't be locked yields -1 for every role.
    roles.fill(-1);
    if (const cvndb::DbHeader* h = CardLockHeader(card)) {
        for (int r = 0; r < automation::kFieldRoleCount; ++r)
            roles[static_cast<size_t>(r)] = automation::RoleField(h->config.special, static_cast<FieldRole>(r));
        CardUnlockHeader(card);
    }
    return roles;
}

// Announces the items in order; false when one failed (after its box).
// Without a registered service nothing is announced.
bool Announce(const std::vector<automation::Announcement>& items, bool* last = nullptr) {
    DdeServiceState* s = DdeState();
    if (!s || !s->handle) return true;
    bool all = true;
    for (const automation::Announcement& a : items) {
        DWORD e = DDEPOSTADVISE(s->handle, kInfoTopic, a.item.c_str());
        // Overwritten for each item, so it ends with the outcome of the last one posted; without a
        // service it keeps the caller's value.
        if (last) *last = e == CVNDDE_OK;
        if (e == CVNDDE_OK) continue;
        _OOPSOK(a.wholeRecord ? "CvnDDEAdvise error: CVNCARD.FIELD.field (%d)"
                              : "CvnDDEAdvise error: CVNCARD.FIELD.field# (%d)",
                static_cast<int>(e));
        all = false;
        // Some failures end the list, others only make the result false and let the remaining
        // items go out.
        if (a.endsOnFailure) return false;
    }
    return all;
}

}  // namespace

LONG DdeInfoRequest(DdeServiceState& s, const char* item, UINT16* format, const void** data, HWND card) {
    if (*format != CF_TEXT) return 0;
    if (!card) card = FrameGetActiveChild(s.frame);
    // A window that isn't a card becomes null rather than ending the request, as items such as the
    // status need no card.
    if (!CardIsCardWindow(card)) card = nullptr;
    std::optional<Answer> answer = Worker(s, automation::ParseInfoItem(item), card);
    // Cleared before the outcome is known, so a request without an answer leaves no old text
    // behind.
    s.answer.clear();
    if (!answer || answer->empty()) return 0;
    // The service state owns the bytes; the pointer given out holds until the next request
    // replaces them.
    s.answer = std::move(*answer);
    *data = s.answer.data();
    return static_cast<LONG>(s.answer.size());
}

// Nothing to free: the answer stays in the service state until the next request.
void DdeInfoRelease(DdeServiceState&) {}

LONG DdeInfoAdviseStart(DdeServiceState& s, const char* item, UINT16 format) {
    if (format != CF_TEXT) return 0;
    // The link is remembered because DdeAdviseFieldChange chooses its announcements by the items
    // clients have asked for.
    s.advise.Add(item);
    return 1;
}

bool DdeAdviseFieldChange(HWND card, int field) {
    DdeServiceState* s = DdeState();
    // Lets -1 through besides the real fields 0 to kFields - 1. Without a service this returns
    // false, while DdeAdviseFieldNames gets true from Announce.
    if (!s || field < -1 || field >= kFields) return false;
    return Announce(automation::FieldChangeAnnouncements(field, RolesOf(card), s->advise));
}

bool DdeAdviseFieldNames(HWND card, int field) {
    if (field < -1 || field >= kFields) return false;
    // Takes no account of the advise links, unlike a change of a field's value.
    return Announce(automation::FieldNameAnnouncements(field, RolesOf(card)));
}

bool DdeAdviseDatabase(HWND) {
    bool last = true;
    // Announce's own result is dropped: if an earlier item fails but the list goes on and the last
    // one is posted, this still returns true.
    Announce(automation::DatabaseAnnouncements(), &last);
    return last;
}

}  // namespace contact
