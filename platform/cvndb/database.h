// One open database of the engine, and one generic store file (formats at
// the top of platform/cvndb.h). Internal to CVNDB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/bytecodec.h"
#include "platform/cvndb.h"
#include "platform/cvndb/headerfile.h"
#include "store/contacts.h"
#include "store/env.h"
#include "store/file.h"
#include "store/fixfile.h"
#include "store/index.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/result.h"
#include "store/varfile.h"

namespace cvndb {

// Indexes of the engine's index file (.EIX), all of 32-bit keys.
constexpr int kExtrasIndex = 0;
constexpr int kHistoryIndex = 1;
constexpr int kContactExtrasIndex = 2;
constexpr int kEixIndexes = 3;

constexpr int kStoredContactSlots = 13;  // texts 1-9, numbers 1-4
constexpr int kFirstContactExtraDate = 27;
constexpr int kFirstDateSlot = 41;
constexpr size_t kHistoryMax = kHistoryHead + kHistoryMaxData;
constexpr size_t kItemMax = 2 + kMaxItem;

// Extras record (.XDT): a fixed head, then the slots the stores do not
// keep (texts with their NULs, then 4-byte day numbers).
struct ExtrasLayout {
    using Owner = codec::Field<0, 4>;
    using CreatedDay = codec::Field<4, 4>;
    using CreatedUser = codec::Field<8, 4>;
    using ModifiedDay = codec::Field<12, 4>;
    using ModifiedUser = codec::Field<16, 4>;
    using ActionLast = codec::Field<20, 4>;
    using ActionToDate = codec::Field<24, 4>;
    using ActionTotal = codec::Field<28, 4>;
    static constexpr size_t kHead = codec::end_of<ActionTotal>;
    // The head and at most 16 texts of 255 characters and 4 day numbers.
    static constexpr size_t kMax = kHead + 16 * kSlotSize + 4 * 4;
};
static_assert(ExtrasLayout::kHead == 32);

// Database item (.IDT): the item number, then its bytes.
struct ItemLayout {
    using Number = codec::Field<0, 2>;
    static constexpr size_t kHead = codec::end_of<Number>;
};

// The files of a database by extension, the engine's own ones last; and
// the lock file, which holds no data.
inline constexpr const char* kDataFiles[] = {".CVN", ".MDT", ".RDT", ".RIX", ".NDT", ".CDT", ".CIX",
                                             ".KDT", ".KIX", ".XDT", ".HDT", ".IDT", ".EIX"};
inline constexpr char kLockFile[] = ".LCK";

// The base path of a database named with or without ".CVN".
std::string BaseOf(const char* path);
bool FileExists(const std::string& path);

// A slot's text (up to its NUL, at most 255 characters), and a text into
// a slot (cut to 255 characters, NUL-padded).
std::string SlotText(const char* slot);
void PutSlot(char* slot, const std::string& text);

// The engine's code of a store result: the one mapping between the two.
int DbErrorOf(store::Result r);

// Gives a store environment the engine's settings (SET_DBSETTINGS): the
// language tables of the program directory and the built-in key.
void ApplySettings(store::StoreEnv& env);

// Which of the engine's extras an extras record holds: the slots beyond
// what the store keeps, texts in [text_from, date_from), day numbers in
// [date_from, slots).
struct ExtrasShape {
    int index;  // .EIX index that finds the record
    int text_from;
    int date_from;
    int slots;
};
inline constexpr ExtrasShape kRecordExtras{kExtrasIndex, kStoredRecordSlots, kFirstDateSlot, kRecordSlots};
inline constexpr ExtrasShape kContactExtras{kContactExtrasIndex, kStoredContactSlots, kFirstContactExtraDate,
                                            kContactSlots};

// The extras of one record or contact as they travel to and from .XDT.
struct Extras {
    Stamp created{};
    Stamp modified{};
    int32_t action[3] = {};
};

}  // namespace cvndb

// An open database: what a database handle stands for, one per open.
struct CvnDatabase {
    CvnDatabase();
    ~CvnDatabase();
    CvnDatabase(const CvnDatabase&) = delete;
    CvnDatabase& operator=(const CvnDatabase&) = delete;

    store::StoreEnv env;
    cvndb::DbHeader hdr{};
    cvndb::SetBody1 body1{};
    int set_version = 0;
    std::string base;
    // The normal password as the set file holds it (a converted one may
    // have 17 characters, one more than the header's slot); memory only.
    std::string set_password;
    bool read_only = false;
    bool rebuild = false;  // OPEN_DBREBUILD: data files opened one at a time
    std::unique_ptr<store::CardStore> cards;
    std::unique_ptr<store::NoteStore> notes;
    std::unique_ptr<store::ContactStore> contacts;
    std::unique_ptr<store::KeywordStore> keywords;
    std::unique_ptr<store::RecVarFile> extras, history, items;
    std::unique_ptr<store::IdxHandle> eix;
    store::StoreFile locks;
    std::map<uint32_t, int32_t> held;  // records this handle has locked, and for whom
    uint32_t history_at = 0;  // last event a history walk gave
    uint32_t record_at = 0;   // where the last index read of a record stood
    uint32_t contact_at = 0;  // the same for contacts
    int err = 0;

    // Notes e as the last error and returns it.
    int fail(int e) { return err = e; }
    int fail(store::Result r) { return err = cvndb::DbErrorOf(r); }

    // The key of every store file of the database.
    std::string_view store_key() const { return env.builtin_key; }

    // Extras of a record or contact (shape says which).
    uint32_t extras_of(const cvndb::ExtrasShape& sh, uint32_t owner);
    int read_extras(const cvndb::ExtrasShape& sh, uint32_t owner, cvndb::Extras& x, char (*slot)[cvndb::kSlotSize]);
    int write_extras(const cvndb::ExtrasShape& sh, uint32_t owner, const cvndb::Extras& x,
                     const char (*slot)[cvndb::kSlotSize]);
    int drop_extras(const cvndb::ExtrasShape& sh, uint32_t owner);

    // A card of the store with its extras as an image, and back.
    int to_image(uint32_t addr, const store::StoreCardRecord& r, cvndb::RecordImage& img);
    static cvndb::Extras extras_of_image(const cvndb::RecordImage& img);
    static void from_image(const cvndb::RecordImage& img, store::StoreCardRecord& r);
    // The answer of a record read: the address, or 0 with the error noted.
    uint32_t give(store::Result found, uint32_t addr, const store::StoreCardRecord& r, cvndb::RecordImage* buf);

    int to_contact(uint32_t addr, const store::StoreContactRecord& c, cvndb::ContactImage& img);
    static void from_contact(const cvndb::ContactImage& img, store::StoreContactRecord& c);
    uint32_t give_contact(store::Result found, uint32_t addr, const store::StoreContactRecord& c,
                          cvndb::ContactImage* buf);

    // Deletes every contact (with its extras) or every history event of a
    // record; kDbOk or the first failure.
    int delete_contacts_of(uint32_t record);
    int delete_history_of(uint32_t record);

    // Takes the byte-range lock of a record unless this handle has it;
    // *taken says whether it was taken now.
    bool hold(uint32_t addr, bool* taken);
    void drop(uint32_t addr);
};

// A generic file of the engine (OPEN_FIXFILE and the rest): one record or
// index file with its own store environment.
struct CvnDbFile {
    CvnDbFile();
    store::StoreEnv env;
    std::unique_ptr<store::RecFixFile> fix;
    std::unique_ptr<store::RecVarFile> var;
    std::unique_ptr<store::IdxHandle> idx;
};
