/*
 * Turns one poked block into a record and contact image and then into database rows.
 * ImportReadRecord drives a ValueWalk through the block, one value per field code in code order,
 * and ReadValue routes each to a field, the keyword list or a notepad text. ImportInsertRecord
 * then takes the same images and ImportValues. It adds the record first, because the contact,
 * keywords, note chains and events all refer to its address, and a failure before the events
 * deletes it again. Images from a failed read must not reach the insert.
 */
#include "contact/automation/logic/importrecord.h"

#include <cstring>

#include "common/bytecodec.h"
#include "contact/automation/logic/impexp.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/notes/logic/notetools.h"
#include "contact/records/logic/mergepurgenotes.h"

namespace contact::automation {

namespace {

using notes::NoteStamp;

// Steps over values inside [pos, end) of one block; every read checks the
// bytes that are left and a failed read leaves the walk failed.
class ValueWalk {
public:
    ValueWalk(const uint8_t* data, size_t size, size_t pos) : p_(data), end_(size), pos_(pos) {}
    bool ok() const { return ok_; }

    // A text up to its NUL, the NUL stepped over.
    bool Text(std::string* out) {
        if (!ok_) return false;
        // The search covers just the bytes left, so a text whose NUL is missing fails instead of
        // running past the block. An empty text is valid and takes one byte.
        const void* nul = pos_ < end_ ? std::memchr(p_ + pos_, 0, end_ - pos_) : nullptr;
        if (!nul) return Fail();
        const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (p_ + pos_));
        if (out) out->assign(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n + 1;
        return true;
    }
    bool Bytes(uint8_t* out, size_t n) {
        // The subtraction cannot wrap because pos_ never passes end_: the caller checks the size
        // before starting at offset 4, and each step moves within what was checked.
        if (!ok_ || n > end_ - pos_) return Fail();
        std::memcpy(out, p_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A notepad text: stamps (13, day, time, user, name) become NoteStamps.
    bool NoteText(std::string* out) {
        while (ok_) {
            uint8_t c;
            if (!Bytes(&c, 1)) break;
            if (c == 0) return true;
            // Any byte 13 opens a stamp, so a plain carriage return cannot travel inside a notepad
            // text.
            if (c != kSentStampStart) {
                out->push_back(static_cast<char>(c));
                continue;
            }
            // Day and time are read as six raw bytes because they may hold zeros, which here do
            // not end the text. With user "ANNA" and name "Anna Berg" a stamp takes 1 + 6 + 5 + 10
            // = 22 bytes as sent.
            uint8_t head[6];
            std::string user, name;
            if (!Bytes(head, sizeof head) || !Text(&user) || !Text(&name)) break;
            // Zeroed first, so a name shorter than its field is padded with zeros; one that fills
            // the field has no NUL.
            uint8_t s[NoteStamp::kSize] = {};
            codec::put<NoteStamp::Start>(s, notes::kStampStart);
            codec::put<NoteStamp::Date>(s, codec::get_u32(head, 0));
            codec::put<NoteStamp::Time>(s, codec::get_u16(head, 4));
            std::memcpy(s + NoteStamp::User::offset, user.data(), std::min(user.size(), NoteStamp::User::width));
            std::memcpy(s + NoteStamp::Name::offset, name.data(), std::min(name.size(), NoteStamp::Name::width));
            codec::put<NoteStamp::End>(s, notes::kStampEnd);
            out->append(reinterpret_cast<const char*>(s), sizeof s);
        }
        return false;
    }

private:
    bool Fail() {
        ok_ = false;
        return false;
    }
    const uint8_t* p_;
    size_t end_;
    size_t pos_;
    bool ok_ = true;
};

// Joins instead of overwriting, so two codes for the same field, "Anna" then "Berg", give "Anna
// Berg". The old text is copied out before the pointers are unmapped, and the cut to the field's
// length comes after the join, so it limits the whole text.
void StoreField(cvndb::RecordImage* record, cvndb::ContactImage* contact, int field, int level,
                const std::string& text) {
    FieldValues values;
    FieldMapPointers(record, contact, &values);
    std::string joined = values.Text(field);
    FieldUnmapPointers(record, contact, &values);
    if (!joined.empty()) joined += ' ';
    joined += text;
    joined.resize(std::min(joined.size(), static_cast<size_t>(FieldMaxLength(field, level))));
    FieldStoreValue(record, contact, field, joined.c_str());
}

// One value by its code; false when it ran past the block.
bool ReadValue(ValueWalk& w, int16_t code, int level, cvndb::RecordImage* record, cvndb::ContactImage* contact,
               ImportValues* values) {
    if (code == kImportNoValue) return true;
    if (code >= 0 && code < kFieldCount && FieldIsDate(code)) {
        uint8_t day[4];
        if (!w.Bytes(day, sizeof day)) return false;
        // The four bytes are consumed even when the level lacks this field; skipping them would
        // shift every later value.
        if (FieldInRange(code, level)) FieldStoreDay(record, contact, code, codec::get_i32(day, 0));
        return true;
    }
    if (code >= 0 && code < kFieldCount) {
        std::string text;
        if (!w.Text(&text)) return false;
        StoreField(record, contact, code, level, text);
        return true;
    }
    if (code == kImportKeyword) {
        std::string text;
        if (!w.Text(&text)) return false;
        // Trimming comes before the cut, so leading blanks do not use up the 16 characters. A
        // keyword of blanks alone is dropped.
        std::string keyword = ImportKeywordText(text).substr(0, kImportKeywordMax);
        if (!keyword.empty()) values->keywords.push_back(std::move(keyword));
        return true;
    }
    if (code <= kImportNotepadFirst) {
        // Code -10 gives 0 and -12 gives 2. A number past the last notepad is still read, to keep
        // the walk in step, and then dropped. A repeated code appends to the same notepad.
        const int notepad = kImportNotepadFirst - code;
        std::string text;
        if (!w.NoteText(&text)) return false;
        if (notepad < cvndb::kNotepads) values->notes[static_cast<size_t>(notepad)] += text;
        return true;
    }
    // Codes above the fields and -3 to -9: a text that is kept nowhere.
    return w.Text(nullptr);
}

}  // namespace

std::string ImportKeywordText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string out(text);
    for (char& c : out) c = static_cast<char>(notes::AnsiToUpper(static_cast<uint8_t>(c)));
    return out;
}

bool ImportReadRecord(const uint8_t* data, size_t size, const std::vector<int16_t>& codes, int level,
                      cvndb::RecordImage* record, cvndb::ContactImage* contact, ImportValues* values) {
    // Cleared before the size check, so even a block that is too short leaves no values of the
    // previous record in the images.
    CLEAR_RECORDBUFFER(record);
    CLEAR_CONTACTBUFFER(contact);
    *values = ImportValues{};
    if (!data || size < ImportRecordLayout::kSize) return false;
    ValueWalk w(data, size, ImportRecordLayout::kSize);
    // The codes alone decide how much is read; bytes after the last value are ignored.
    for (int16_t code : codes)
        if (!ReadValue(w, code, level, record, contact, values)) return false;
    return true;
}

// --- insert --------------------------------------------------------------------------------

bool ImportHooks::StoreEvent(HDB db, const uint8_t* event) { return HistoryStoreWhereKept(db, event); }

std::string ImportHooks::ContactAddedText(std::string_view name) {
    return FillFormat("Added contact %s", {name});
}

bool ImportStoreExtras(HDB db, uint32_t record, cvndb::RecordImage* image, const ImportValues& values,
                       std::string_view importKeyword) {
    bool ok = true;
    const auto add = [&](const std::string& text) {
        cvndb::KeywordImage k{};
        k.owner = static_cast<int32_t>(record);
        std::memcpy(k.text, text.data(), std::min(text.size(), kImportKeywordMax));
        if (!ADD_KEYWORD(db, &k)) ok = false;
    };
    // The import's own keyword goes in first and without a lookup, as the record is new. The
    // lookup below then finds it, and each keyword added before, so duplicates are stored once.
    const std::string own = ImportKeywordText(importKeyword).substr(0, kImportKeywordMax);
    if (!own.empty()) add(own);
    for (const std::string& k : values.keywords)
        if (!FIND_RECORDKEYWORD(db, record, k.c_str())) add(k);
    bool anyHead = false;
    for (int n = 0; n < cvndb::kNotepads; ++n) {
        const std::string& text = values.notes[static_cast<size_t>(n)];
        if (text.empty()) continue;
        int32_t head = notes::kNoBlock;
        if (!MpWriteChain(db, record, text, &head)) {
            ok = false;
            continue;
        }
        // Heads are collected in the image and the record is written once after the loop. The
        // write replaces the whole record, so image must match what was stored.
        image->notepad[n] = head;
        anyHead = true;
    }
    if (anyHead && WRITE_RECORD(db, record, image) != cvndb::kDbOk) ok = false;
    return ok;
}

ImportInsert ImportInsertRecord(ImportHooks& hooks, HDB db, cvndb::RecordImage* record,
                                cvndb::ContactImage* contact, const ImportValues& values,
                                std::string_view importKeyword, std::string_view historyText,
                                ImportInserted* out) {
    *out = ImportInserted{};
    // Emptiness is judged on the fields as read, before stamps are set. Keywords or notepad texts
    // alone do not make a record: such a poke returns kEmpty.
    const bool noContact = FieldIsContactEmpty(*contact);
    if (FieldIsRecordEmpty(*record) && noContact) return ImportInsert::kEmpty;
    const cvndb::DbHeader* hd = db ? LOCK_DBHEADER(db) : nullptr;
    if (!hd) return ImportInsert::kFailed;
    const int level = hd->config.level;
    UNLOCK_DBHEADER(db);

    const cvndb::Stamp now = hooks.StampNow();
    FieldFitImages(record, contact, level);
    record->created = record->modified = now;
    // No chain exists yet, so every head must say so before the record is stored;
    // ImportStoreExtras fills in the real ones.
    for (int32_t& head : record->notepad) head = notes::kNoBlock;
    const uint32_t added = ADD_RECORD(db, record, -1);
    if (!added) return ImportInsert::kFailed;
    // A record is added whole or not at all.
    const auto refuse = [&] {
        // Clearing out along with the delete keeps the caller from using the address of a record
        // that is gone.
        DEL_RECORD(db, added);
        *out = ImportInserted{};
        return ImportInsert::kFailed;
    };
    out->record = added;
    if (!noContact) {
        contact->owner = static_cast<int32_t>(added);
        contact->secondary = 0;
        ContactKeepOrDeriveSurname(contact);
        contact->created = contact->modified = now;
        out->contact = ADD_CONTACT(db, contact);
        if (!out->contact) return refuse();
    }
    if (!ImportStoreExtras(db, added, record, values, importKeyword)) return refuse();
    // A level 0 database gets no events. The record is complete by now, and an event that cannot
    // be stored does not undo it.
    if (level != 0) {
        const auto event = [&](uint32_t contactAddress, uint16_t kind, uint16_t subkind, std::string_view text) {
            HistoryEventBlock e;
            hooks.FillEvent(e);
            // Set after FillEvent, so these values win over anything the hook put in the same
            // fields.
            e.setRecord(static_cast<int32_t>(added));
            e.setContact(static_cast<int32_t>(contactAddress));
            e.setKind(kind);
            e.setSubkind(subkind);
            e.setText(text);
            hooks.StoreEvent(db, e.bytes());
        };
        event(0, kHistoryCreate, kImportCreateSubkind, historyText);
        if (out->contact) event(out->contact, kHistoryModify, 0, hooks.ContactAddedText(contact->slot[kFieldMap[kContactNameField].contactSlot]));
    }
    return ImportInsert::kInserted;
}

}  // namespace contact::automation
