// CVNDB: the contact database engine on the version-6 store.
//
// A database is a base path <base> and these files:
//   <base>.CVN  set file: the database header (below)
//   <base>.RDT, <base>.RIX  main records and their 18 indexes (store/records.h)
//   <base>.NDT  note blocks (store/notes.h)
//   <base>.MDT  field menus (store/setlayout.h; created empty, not read here)
//   <base>.XRM  extras of the main records (stamps, action times), found
//               by the record's address (platform/cvndb/extrasmap.h)
//   <base>.XCM  the same for the contacts
//   <base>.XDT  further slots of records and contacts (what the stores and
//               the maps do not keep), a variable-length record file of
//               the store, named by the map
//   <base>.HDT  history events, a variable-length record file of the store
//   <base>.IDT  database items, a variable-length record file of the store
//   <base>.EIX  the engine's index file, one index of 32-bit keys: record
//               address -> each of its history events (equal keys by
//               event address)
//   <base>.LCK  record locks (no data; byte ranges only)
//   <base>.JNL  the rollback journal (common/journal.h; store/txn.h): empty
//               between changes; one byte of it at 2^40 is the
//               database's write lock
// A database the converter wrote has only .CVN, .MDT, .RDT, .RIX and .NDT
// (and the contact and keyword files); the engine's own files are made on
// the first open for writing, each under a passing name and then renamed
// into place. Every file but .LCK and .JNL carries the store header; every
// store file (.RDT, .RIX, .NDT, .CDT, .CIX, .KDT, .KIX and the engine's
// .XRM, .XCM, .XDT, .HDT, .IDT, .EIX) is keyed with the store's built-in
// key (common/storekey.h, or the key SET_DBSETTINGS gives) as its
// password, as the converter creates them, and so is the menu file's
// slot. Databases whose stores were keyed otherwise are not read.
//
// Changes: every call that changes a database takes its write lock, makes
// all its changes of the store files in memory, and commits them once
// through the journal (store/txn.h): a call is whole or not at all, also
// when the program is killed in it. The next opener or writer, or a
// reader, rolls back a change whose writer died before it reads; a journal
// that does not check leaves the database refused as damaged. The store
// files keep their header locks and change stamps as the converter and
// other programs reading them expect. With SET_DBSYNCWRITES(1) each commit
// flushes the journal and then the files before the call returns.
//
// Set file, two versions, both read; WRITE_DBHEADER and CREATE_DB write 2.0:
//   "Z6SET Vers 1.0" (store/setlayout.h): 78-byte header, 1,705-byte body;
//     the password as typed. Read as level 0: field names 0-36, notepad
//     names and their flag words (body 1661), description; the 28 records
//     at body 777 as search-window layouts (record r for index r: card
//     indexes 0-16 = fields 0, 7, 14-16, 25-36, then contact indexes 1-8 =
//     fields 2, 37, 12, 13, 17-20; six {field counted from 1, 0 none;
//     width}); fields 0, 2, 7, 12-20 and 37 indexed, fields 25-36 indexed
//     by the body's index flags.
//   "ZWSET Vers 2.0", version 0x0200: the same 78-byte header (password
//     slot upper-cased), then a body of 11,756 bytes scrambled as one unit:
//       0      11,737  bytes 20-11,756 of the DbHeader table, each field at
//                      its table offset less 20, little-endian
//       11,737 17      restricted password, scrambled with the built-in key
//       11,754 2       its length
// The normal and restricted passwords live only in the set file: the
// normal one in the header's slot, the restricted one in the 2.0 body.
// OPEN_DB takes no password; the caller checks an entered one with
// CHECK_DBPASSWORD, and WRITE_DBHEADER stores changed ones (nothing needs
// re-keying). In memory the DbHeader holds both passwords upper-cased in
// the clear (the card compares them); nothing else writes or logs them.
// The scrambling is obfuscation, not encryption.
//
// Further slots (.XDT), one record per record or contact that has any:
//   0 4 owner address (record or contact); then the slots the stores do
//   not keep: records 25-40 as texts with their NULs and 41-44 (dates) as
//   4-byte day numbers; contacts 13-26 texts, 27-30 day numbers.
// Records: slots 0-24 are the card store's texts 1-25. Contacts: slots 0-8
//   are the contact store's texts 1-9, slots 9-12 its numbers 1-4 (dates),
//   the primary flag its contact number (0 primary, so index 0 gives the
//   primary first).
// History event (.HDT): the HistoryEvent bytes as given (63-byte head and
//   its data); at most 63 + 4,096 bytes.
// Database item (.IDT): 0 2 item number; 2 n the item's bytes, at most
//   16,384.
// Packed record (PACK_RECORD), little-endian: version word 1; slots 0-40
//   as texts with their NULs; slots 41-44 as 4-byte day numbers; tag word;
//   ten 4-byte chain heads; creation and modification stamps (4 + 4 each);
//   identity, and the three action times, 4 bytes each. At most 10,586
//   bytes.
// Packed contact (PACK_CONTACT): version word 1; slots 0-8 texts, 9-12
//   day numbers, 13-26 texts, 27-30 day numbers; owner (4); primary flag
//   word; the two stamps; identity (4).
// Permanent identities = addresses (a record, contact or keyword keeps its
//   address while it lives).
//
// Record locks: LOCK_RECORD takes an exclusive byte-range lock of one byte
// at the record's address in <base>.LCK (between handles and processes;
// the operating system drops it when the holder ends) and writes the
// user's identity into the record's claim field. A lock that another
// handle holds is refused; the record's claim then names the holder. A
// claim without its byte-range lock is stale and is taken over. Writes and
// deletes of a record, and changes to its contacts and keywords, are
// refused (kDbHeldByOther) while another handle holds its lock; a failed
// operation never leaves a lock it took.
//
// Up to nine databases open at once in one process, each with its own
// store environment, files and state.
//
// Handles: an HDB or HDBFILE is a number the engine hands out once and
// looks up in its table of live handles at every call; nothing behind it
// is dereferenced. A handle that was closed, never handed out, or handed
// out for something else (a rebuild handle, a file handle) is refused:
// calls answer kDbBadArgument, 0 or null and change nothing. A rebuild
// handle serves only the calls its comment below names.
//
// Arguments that calls take and ignore (kept for their callers): COPY_DB's
// zero and flag, WRITE_DBHEADER's flag, ADD_RECORD's where,
// READ_HISTORYPART's flag, PACK_RECORD's and PACK_CONTACT's extended and
// packed, UNPACK_RECORD's and UNPACK_CONTACT's flag. UNLOCK_DBHEADER,
// FREE_RECORDBUFFER, UNLOCK_RECORDBUFFER, FREE_CONTACTBUFFER and
// UNLOCK_CONTACTBUFFER do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define CVNDB_CALL __stdcall
#else
#define CVNDB_CALL
#endif

namespace cvndb {

constexpr int kMaxOpen = 9;
constexpr int kFields = 76;
constexpr int kNotepads = 10;
constexpr int kRecordSlots = 45;
constexpr int kContactSlots = 31;
constexpr int kSlotSize = 256;  // a text slot: 255 characters and NUL
constexpr int kStoredRecordSlots = 25;  // slots 0-24 go to the card store

// FieldDef::options bits.
constexpr uint8_t kFieldNoMenu = 0x01;
constexpr uint8_t kFieldAutoMenu = 0x02;
constexpr uint8_t kFieldNoMenuEdit = 0x04;
constexpr uint8_t kFieldMenuOnly = 0x08;
constexpr uint8_t kFieldIndexed = 0x10;
constexpr uint8_t kFieldNumericIndex = 0x20;
constexpr uint8_t kFieldInexactIndex = 0x40;

struct FieldDef {
    char name[21];
    char help[41];
    char short_text[13];
    uint16_t capitalisation;
    uint8_t attributes;
    uint8_t options;
    uint16_t zero;
    uint8_t extra[30];  // field 37: action options at extra offsets 6, 10, 12
};

struct NotepadDef {
    char name[21];
    char tab[6];
    uint16_t flags;
    uint8_t unused[24];
};

struct SearchSlot {
    int16_t field;  // -1 empty
    int16_t length;
};

enum SpecialField {
    kCompany, kContactName, kTitle, kPhone, kFax, kAppointment, kStreet1, kMail1, kStreet2, kMail2,
    kStreetCity, kMailCity, kStreetState, kMailState, kStreetPostal, kMailPostal, kStreetCountry,
    kMailCountry, kEmail, kTelex, kSpecialFields
};

// Bytes 20-11,756 of the header: what the configuration dialog copies.
struct DbConfig {
    uint8_t engine20[17];
    uint8_t level;      // 0, 1 or 2 (history)
    uint8_t charset;    // 0 OEM, nonzero ANSI
    uint8_t read_only;  // nonzero: open read-only
    uint8_t engine40;
    FieldDef fields[kFields];
    NotepadDef notepads[kNotepads];
    uint8_t engine9007[96];
    SearchSlot search[kFields][6];
    uint8_t engine10927[24];
    char composed[22][32];
    int16_t special[kSpecialFields];
    uint8_t engine11695[12];
    uint16_t history_mask;
    uint8_t options[6];
    int32_t bookmark_record;
    int32_t bookmark_contact;
    uint8_t engine11723[34];
};

struct DbHeader {
    uint8_t engine0[20];
    DbConfig config;
    char path[81];  // set file as opened (memory only)
    char description[41];
    uint8_t engine11879[17];
    char password[17];  // upper case, memory only
    uint16_t password_length;
    char restricted[17];
    uint16_t restricted_length;
    uint8_t flag;  // CREATE_DB's flag (bit 0: no merge history from this
                   // database); memory only, 0 on OPEN_DB
};

struct Stamp {
    int32_t day;
    int32_t user;
};

// A main record. Slots hold NUL-terminated texts; date slots (41-44) a
// day number in their first four bytes.
struct RecordImage {
    char slot[kRecordSlots][kSlotSize];
    uint16_t tag;
    int32_t notepad[kNotepads];  // first block of each chain, -1 empty
    Stamp created;
    Stamp modified;
    int32_t id;
    int32_t action_last;
    int32_t action_to_date;
    int32_t action_total;
    int32_t holder;   // user holding the engine's lock
    uint32_t address;  // engine's: where it was read
};

struct ContactImage {
    char slot[kContactSlots][kSlotSize];
    int32_t owner;
    uint16_t secondary;  // 0 on the primary contact
    Stamp created;
    Stamp modified;
    int32_t id;
    uint32_t address;  // engine's
};

// A keyword of a record: its text upper case, at most 16 characters.
struct KeywordImage {
    int32_t owner;
    char text[17];
    uint32_t id;  // engine's: where it was read
};

// HistoryEvent head, 63 bytes, then its data.
constexpr size_t kHistoryHead = 63;
constexpr size_t kHistoryMaxData = 4096;
struct HistoryHead {  // offsets of the head's fields
    static constexpr size_t kRecord = 0, kContact = 4, kDate = 8, kTime = 12, kUser = 14, kKind = 23,
                            kSubkind = 25, kProgram = 57, kLength = 61;
};

constexpr size_t kNoteBlock = 270;
constexpr size_t kMaxItem = 16384;

// Results: 0 done.
enum DbError {
    kDbOk = 0,
    kDbNotFound = 1,
    kDbNoMemory = 2,
    kDbIo = 3,
    kDbBadFile = 4,
    kDbBadPassword = 5,
    kDbLocked = 6,
    kDbReadOnly = 7,
    kDbTooLong = 8,
    kDbDamaged = 9,
    kDbBadArgument = 10,
    kDbHeldByOther = 11,
    kDbTooMany = 12,
    kDbAbsent = 13,  // the database has no such file (contacts, keywords)
};

// What a password entered for a database grants (CHECK_DBPASSWORD).
enum DbAccess { kDbRefused = 0, kDbFullAccess = 1, kDbRestrictedAccess = 2 };

}  // namespace cvndb

struct CvnDatabase;
typedef CvnDatabase* HDB;
struct CvnDbFile;
typedef CvnDbFile* HDBFILE;
// Comparison of a key type 5 index: below, equal or above 0.
typedef int (CVNDB_CALL* CvnDbKeyCompare)(const void* a, int a_len, const void* b, int b_len);
typedef int (*CvnDbProgress)(uint32_t total, uint32_t done, void* owner);  // 0 stops

extern "C" {
// Settings of every database opened afterwards: the folder of CORVANE.LNG
// (the language tables the indexes sort by; the DLL sets its own folder
// when it is loaded) and the built-in key (null or empty: the default of
// common/storekey.h; at most 15 characters), which scrambles the stored
// passwords and keys every store file.
int CVNDB_CALL SET_DBSETTINGS(const char* program_dir, const char* store_key);
// Whether the databases opened afterwards flush each change to the disk
// (the installation's iSyncWrites, 0 or 1; 0 when not given): with 1 the
// journal and then the changed files are flushed (FlushFileBuffers) before
// a call that changes a database returns, so a change that returned
// survives a power cut or a crash of the system; with 0 a killed program
// loses nothing, but a power cut may lose the last changes. kDbOk, or
// kDbBadArgument for another value.
int CVNDB_CALL SET_DBSYNCWRITES(int on);

// Databases. path: the base path, with or without ".cvn". OPEN_DB asks no
// password (CHECK_DBPASSWORD is the caller's check). CREATE_DB's
// config_file is a set file or a standard configuration (a set file
// under the extension .SUP) of either version, named whole, or the base
// path of a database; the new database takes its configuration, not its
// passwords or description.
HDB CVNDB_CALL OPEN_DB(const char* path);
HDB CVNDB_CALL CREATE_DB(const char* path, const char* password, const char* description, const char* config_file,
                         int level, int flag);
int CVNDB_CALL CLOSE_DB(HDB db);
// Closes the database and removes its files.
int CVNDB_CALL DISCARD_DB(HDB db);
int CVNDB_CALL COPY_DB(const char* dest, const char* source, CvnDbProgress progress, int zero, void* owner, int flag);
uint32_t CVNDB_CALL SIZE_DB(const char* path);
// Bytes of one file: which 1 records, 3 contacts, 5 keywords, 7 notes.
uint32_t CVNDB_CALL SIZE_DBFILE(HDB db, int which);
int CVNDB_CALL DB_EXISTS(const char* path);
// Writes the header into the set file (its normal and restricted
// passwords too): kDbOk; kDbIo when the set file could not be written,
// which leaves the old one as it was.
int CVNDB_CALL WRITE_DBHEADER(HDB db, int flag);
cvndb::DbHeader* CVNDB_CALL LOCK_DBHEADER(HDB db);
void CVNDB_CALL UNLOCK_DBHEADER(HDB db);
int CVNDB_CALL DB_LASTERROR(HDB db);
// The check of an entered password against the header's (compared
// without regard to case, ASCII rules): kDbFullAccess for the normal
// password, and for any entry when the database has none;
// kDbRestrictedAccess for the restricted password when there is one;
// kDbRefused otherwise, and for a handle that is not live.
int CVNDB_CALL CHECK_DBPASSWORD(HDB db, const char* entry);

// Records. Indexes 0-16 by the texts of record slots 0, 5-8, 13-24
// (5-16 only where their fields are indexed), 17 the tagged records; the
// key of FIND_RECORD on index 17 is an int32_t address to start from.
uint32_t CVNDB_CALL FIRST_RECORD(HDB db, cvndb::RecordImage* buf);
// NEXT_*: the neighbour in file order of current (0 at the end).
uint32_t CVNDB_CALL NEXT_RECORD(HDB db, cvndb::RecordImage* buf, uint32_t current, int direction);
uint32_t CVNDB_CALL FIND_RECORD(HDB db, cvndb::RecordImage* buf, const char* key, int index);
uint32_t CVNDB_CALL FIND_NEXTRECORD(HDB db, cvndb::RecordImage* buf, int index, int forward);
int CVNDB_CALL READ_RECORD(HDB db, cvndb::RecordImage* buf, uint32_t addr, int index);
int CVNDB_CALL GET_RECORD(HDB db, cvndb::RecordImage* buf, uint32_t addr);
int CVNDB_CALL SEEK_RECORD(HDB db, cvndb::RecordImage* buf, uint32_t addr, int index);
int CVNDB_CALL WRITE_RECORD(HDB db, uint32_t addr, cvndb::RecordImage* buf);
uint32_t CVNDB_CALL ADD_RECORD(HDB db, cvndb::RecordImage* buf, int where);
int CVNDB_CALL DEL_RECORD(HDB db, uint32_t addr);
uint32_t CVNDB_CALL COUNT_RECORDS(HDB db);
int CVNDB_CALL LOCK_RECORD(HDB db, cvndb::RecordImage* buf, uint32_t addr, int32_t user);
int CVNDB_CALL UNLOCK_RECORD(HDB db, cvndb::RecordImage* buf, uint32_t addr);
uint32_t CVNDB_CALL RECORD_ADDRESS(HDB db, int32_t id);
int32_t CVNDB_CALL RECORD_ID(HDB db, uint32_t addr);

// Record buffers.
void CVNDB_CALL CLEAR_RECORDBUFFER(cvndb::RecordImage* buf);
void CVNDB_CALL COPY_RECORDBUFFER(cvndb::RecordImage* to, const cvndb::RecordImage* from);
void CVNDB_CALL FREE_RECORDBUFFER(cvndb::RecordImage* buf);
void CVNDB_CALL LOCK_RECORDBUFFER(cvndb::RecordImage* buf, char* slots[cvndb::kRecordSlots]);
void CVNDB_CALL UNLOCK_RECORDBUFFER(cvndb::RecordImage* buf);
int CVNDB_CALL PUT_RECORDFIELD(cvndb::RecordImage* buf, int slot, const char* text);
int CVNDB_CALL COLLATE_STRINGS(const char* a, const char* b);

// Contacts. Slots 0-8 and 9-12 (dates) go to the contact store, slots
// 13-30 to the extras. Index 0 orders by owner and primary flag, 1 name,
// 2 surname key, 3 position, 4 department, 5-8 the dates; FIND_CONTACT's
// key is a text for 1-4, an int32_t for 0 (owner) and 5-8.
uint32_t CVNDB_CALL FIRST_RECORDCONTACT(HDB db, cvndb::ContactImage* buf, uint32_t record);
uint32_t CVNDB_CALL NEXT_RECORDCONTACT(HDB db, cvndb::ContactImage* buf, uint32_t record, int direction);
uint32_t CVNDB_CALL READ_PRIMARYCONTACT(HDB db, cvndb::ContactImage* buf, uint32_t record);
uint32_t CVNDB_CALL ADD_CONTACT(HDB db, cvndb::ContactImage* buf);
int CVNDB_CALL WRITE_CONTACT(HDB db, uint32_t addr, cvndb::ContactImage* buf);
int CVNDB_CALL DEL_CONTACT(HDB db, uint32_t addr);
int CVNDB_CALL DEL_RECORDCONTACTS(HDB db, uint32_t record);
uint32_t CVNDB_CALL COUNT_CONTACTS(HDB db);
uint32_t CVNDB_CALL FIRST_CONTACT(HDB db, cvndb::ContactImage* buf);
uint32_t CVNDB_CALL NEXT_CONTACT(HDB db, cvndb::ContactImage* buf, uint32_t current, int direction);
int CVNDB_CALL GET_CONTACT(HDB db, cvndb::ContactImage* buf, uint32_t addr);
int CVNDB_CALL READ_CONTACT(HDB db, cvndb::ContactImage* buf, uint32_t addr, int index);
int CVNDB_CALL SEEK_CONTACT(HDB db, cvndb::ContactImage* buf, uint32_t addr, int index);
uint32_t CVNDB_CALL FIND_CONTACT(HDB db, cvndb::ContactImage* buf, const void* key, int index);
uint32_t CVNDB_CALL FIND_NEXTCONTACT(HDB db, cvndb::ContactImage* buf, int index, int forward);
uint32_t CVNDB_CALL CONTACT_ADDRESS(HDB db, int32_t id);
int32_t CVNDB_CALL CONTACT_ID(HDB db, uint32_t addr);
void CVNDB_CALL CLEAR_CONTACTBUFFER(cvndb::ContactImage* buf);
void CVNDB_CALL COPY_CONTACTBUFFER(cvndb::ContactImage* to, const cvndb::ContactImage* from);
void CVNDB_CALL FREE_CONTACTBUFFER(cvndb::ContactImage* buf);
void CVNDB_CALL LOCK_CONTACTBUFFER(cvndb::ContactImage* buf, char* slots[cvndb::kContactSlots]);
void CVNDB_CALL UNLOCK_CONTACTBUFFER(cvndb::ContactImage* buf);
int CVNDB_CALL PUT_CONTACTFIELD(cvndb::ContactImage* buf, int slot, const char* text);

// Keywords; the id is the keyword's slot address. Index 0 orders by
// record, then text; index 1 by text.
uint32_t CVNDB_CALL FIND_RECORDKEYWORD(HDB db, uint32_t record, const char* text);
uint32_t CVNDB_CALL ADD_KEYWORD(HDB db, cvndb::KeywordImage* buf);
int CVNDB_CALL WRITE_KEYWORD(HDB db, uint32_t id, cvndb::KeywordImage* buf);
int CVNDB_CALL DEL_KEYWORD(HDB db, uint32_t id);
int CVNDB_CALL DEL_RECORDKEYWORDS(HDB db, uint32_t record);
uint32_t CVNDB_CALL FIRST_RECORDKEYWORD(HDB db, cvndb::KeywordImage* buf, uint32_t record);
uint32_t CVNDB_CALL NEXT_RECORDKEYWORD(HDB db, cvndb::KeywordImage* buf, uint32_t record, int direction);
uint32_t CVNDB_CALL FIRST_KEYWORD(HDB db, cvndb::KeywordImage* buf);
uint32_t CVNDB_CALL NEXT_KEYWORD(HDB db, cvndb::KeywordImage* buf, uint32_t current, int direction);
uint32_t CVNDB_CALL FIND_KEYWORD(HDB db, cvndb::KeywordImage* buf, const cvndb::KeywordImage* key, int index);
uint32_t CVNDB_CALL FIND_NEXTKEYWORD(HDB db, cvndb::KeywordImage* buf, int index, int forward);
int CVNDB_CALL READ_KEYWORD(HDB db, cvndb::KeywordImage* buf, uint32_t id, int index);
uint32_t CVNDB_CALL COUNT_KEYWORDS(HDB db);

// Notes: one whole 270-byte block.
int CVNDB_CALL READ_NOTEBLOCK(HDB db, uint8_t* block, uint32_t addr);
int CVNDB_CALL WRITE_NOTEBLOCK(HDB db, uint8_t* block, uint32_t addr);
uint32_t CVNDB_CALL ADD_NOTEBLOCK(HDB db);
int CVNDB_CALL DEL_NOTEBLOCK(HDB db, uint32_t addr);
int CVNDB_CALL SEARCH_NOTEPAD(HDB db, uint32_t first, const char* text);  // 1 found

// History. buf: a HistoryEvent; size: bytes the buffer holds (a walk
// gives 0 at an event that does not fit: walk with room for 63 + 4,096).
// ADD_HISTORY answers 0 when the event is stored (the walks give its
// address), a DbError when not.
int CVNDB_CALL ADD_HISTORY(HDB db, const uint8_t* event);
uint32_t CVNDB_CALL FIRST_HISTORY(HDB db, uint8_t* buf, uint32_t record, size_t size);
uint32_t CVNDB_CALL NEXT_HISTORY(HDB db, uint8_t* buf, uint32_t record, size_t size, int forward);
int CVNDB_CALL READ_HISTORYPART(HDB db, uint8_t* buf, uint32_t entry, size_t max_data, int flag);
int CVNDB_CALL READ_HISTORYHEAD(HDB db, uint8_t* head, uint32_t entry);
int CVNDB_CALL DEL_HISTORY(HDB db, uint32_t entry);
int CVNDB_CALL DEL_RECORDHISTORY(HDB db, uint32_t record);
uint32_t CVNDB_CALL COUNT_HISTORY(HDB db, uint32_t record);

// Database items. READ_DBITEM gives the item's position (0 none) and its
// length in *length (0 when it does not fit max); WRITE_DBITEM takes the
// position back (0 for a new item) and gives the new position, 0 failure.
uint32_t CVNDB_CALL READ_DBITEM(HDB db, int item, size_t max, size_t* length, uint8_t* buf);
uint32_t CVNDB_CALL WRITE_DBITEM(HDB db, uint32_t position, int item, size_t length, const uint8_t* buf);

// Generic store files (work tables, the calendar's re-index). Each handle
// is one file with its own store environment.
HDBFILE CVNDB_CALL OPEN_FIXFILE(const char* name, const char* password);
HDBFILE CVNDB_CALL CREATE_FIXFILE(const char* name, int record_length, const char* password);
int CVNDB_CALL CLOSE_FIXFILE(HDBFILE f);
uint32_t CVNDB_CALL COUNT_FIXRECORDS(HDBFILE f);
uint32_t CVNDB_CALL FIRST_FIXRECORD(HDBFILE f);
uint32_t CVNDB_CALL NEXT_FIXRECORD(HDBFILE f, uint32_t addr);
int CVNDB_CALL READ_FIXRECORD(HDBFILE f, uint32_t addr, void* buf);
int CVNDB_CALL WRITE_FIXRECORD(HDBFILE f, uint32_t addr, const void* buf);
uint32_t CVNDB_CALL ADD_FIXRECORD(HDBFILE f, const void* buf);
int CVNDB_CALL DEL_FIXRECORD(HDBFILE f, uint32_t addr);
HDBFILE CVNDB_CALL OPEN_VARFILE(const char* name, const char* password);
HDBFILE CVNDB_CALL CREATE_VARFILE(const char* name, const char* password);
int CVNDB_CALL CLOSE_VARFILE(HDBFILE f);
uint32_t CVNDB_CALL SIZE_VARRECORD(HDBFILE f, uint32_t addr);  // 0: no such record
int CVNDB_CALL READ_VARRECORD(HDBFILE f, uint32_t addr, void* buf, uint32_t size);
uint32_t CVNDB_CALL ADD_VARRECORD(HDBFILE f, const void* buf, uint32_t len);
int CVNDB_CALL WRITE_VARRECORD(HDBFILE f, uint32_t addr, const void* buf, uint32_t len);
int CVNDB_CALL DEL_VARRECORD(HDBFILE f, uint32_t addr);
uint32_t CVNDB_CALL FIRST_VARRECORD(HDBFILE f);
uint32_t CVNDB_CALL NEXT_VARRECORD(HDBFILE f, uint32_t addr);
uint32_t CVNDB_CALL COUNT_VARRECORDS(HDBFILE f);
HDBFILE CVNDB_CALL CREATE_INDEXFILE(const char* name, const char* password);
HDBFILE CVNDB_CALL OPEN_INDEXFILE(const char* name, const char* password);
int CVNDB_CALL CLOSE_INDEXFILE(HDBFILE f);
int CVNDB_CALL ADD_INDEX(HDBFILE f, int key_type);  // the new index's number, -1 failure
int CVNDB_CALL SET_INDEXCOMPARE(HDBFILE f, int index, CvnDbKeyCompare compare);
int CVNDB_CALL INSERT_INDEXKEY(HDBFILE f, int index, const void* key, int len, uint32_t rec, int unique);
int CVNDB_CALL DELETE_INDEXKEY(HDBFILE f, int index, const void* key, int len, uint32_t rec);
// The first key not below key; out gets up to 128 bytes.
int CVNDB_CALL FIND_INDEXKEY(HDBFILE f, int index, const void* key, int len, void* out, int* out_len, uint32_t* rec);
int CVNDB_CALL FIRST_INDEXKEY(HDBFILE f, int index, void* out, int* out_len, uint32_t* rec);
int CVNDB_CALL NEXT_INDEXKEY(HDBFILE f, int index, int forward, void* out, int* out_len, uint32_t* rec);

// Neighbours in an index of the record (contact) that the last index read
// stood on; 0 where there is none.
void CVNDB_CALL GET_RECORDRANGE(HDB db, int index, uint32_t* next, uint32_t* prev);
void CVNDB_CALL GET_CONTACTRANGE(HDB db, int index, uint32_t* next, uint32_t* prev);
// Packed forms (clipboard, transfer files): the byte count, -1 when it
// does not fit size.
int32_t CVNDB_CALL PACK_RECORD(const cvndb::RecordImage* buf, uint8_t* out, size_t size, int extended, int packed);
int CVNDB_CALL UNPACK_RECORD(cvndb::RecordImage* buf, const uint8_t* in, size_t len, int flag);
int32_t CVNDB_CALL PACK_CONTACT(const cvndb::ContactImage* buf, uint8_t* out, size_t size, int extended, int packed);
int CVNDB_CALL UNPACK_CONTACT(cvndb::ContactImage* buf, const uint8_t* in, size_t len, int flag);
uint32_t CVNDB_CALL LOOKUP_KEYWORD(HDB db, cvndb::KeywordImage* buf, const cvndb::KeywordImage* key, int index);
int CVNDB_CALL SEEK_KEYWORD(HDB db, cvndb::KeywordImage* buf, uint32_t id, int index);
uint32_t CVNDB_CALL NEXTID_KEYWORD(HDB db, int index, int forward);
// Removes the files of a database that is not open.
int CVNDB_CALL DEL_DB(const char* path);
// Creates target empty with source's configuration and passwords; 1 done.
int CVNDB_CALL CLONE_DB(const char* target, const char* source);
// Puts the database at replacement (closed) in the place of target
// (closed, or missing): target's files are moved aside first and come back
// when a file cannot be moved in, so target is afterwards either the
// replacement whole or as it was. 1 done; 0 when replacement is missing,
// both name one base or a move failed.
int CVNDB_CALL REPLACE_DB(const char* target, const char* replacement);
int CVNDB_CALL COLLATE_CHARS(int a, int b);
// Sets the day of the record's modification stamp.
int CVNDB_CALL STAMP_RECORD(HDB db, uint32_t addr, int32_t day);
int CVNDB_CALL READ_HISTORY(HDB db, uint8_t* buf, uint32_t entry, size_t size);
// The record's first event dated from_day or later.
uint32_t CVNDB_CALL FIND_HISTORY(HDB db, uint8_t* buf, uint32_t record, int32_t from_day, size_t size);

// Rebuild: a handle with the set file only. CREATE_*INDEX makes an empty
// index file in place of the old one; OPEN_*FILE opens that data file over
// it, after which FIRST_/NEXT_RECORD, _CONTACT and _KEYWORD, the COUNT_
// calls, SIZE_DBFILE and INDEX_* (one entry each) work. LOCK_DBHEADER,
// DB_LASTERROR, CHECK_DBPASSWORD and CLOSE_DB take it as well; every other
// call refuses it.
HDB CVNDB_CALL OPEN_DBREBUILD(const char* path);
int CVNDB_CALL CLOSE_DBREBUILD(HDB db);
int CVNDB_CALL CREATE_RECORDINDEX(HDB db);
int CVNDB_CALL CREATE_CONTACTINDEX(HDB db);
int CVNDB_CALL CREATE_KEYWORDINDEX(HDB db);
int CVNDB_CALL OPEN_RECORDFILE(HDB db);
int CVNDB_CALL OPEN_CONTACTFILE(HDB db);
int CVNDB_CALL OPEN_KEYWORDFILE(HDB db);
int CVNDB_CALL CLOSE_RECORDFILE(HDB db);
int CVNDB_CALL CLOSE_CONTACTFILE(HDB db);
int CVNDB_CALL CLOSE_KEYWORDFILE(HDB db);
int CVNDB_CALL INDEX_RECORD(HDB db, uint32_t addr);
int CVNDB_CALL INDEX_CONTACT(HDB db, uint32_t addr);
int CVNDB_CALL INDEX_KEYWORD(HDB db, uint32_t id);
// Field indexes. attributes: FieldDef bytes 77-80 as one value (0x1000
// indexed). Only fields 25-36 have switchable indexes (card indexes
// 5-16); UNINDEX_* gives 0 while it removed an entry. Contact fields are
// always indexed by the contact store: nothing is removed or added.
int CVNDB_CALL SET_RECORDFIELDINDEX(HDB db, int field, uint32_t attributes);
int CVNDB_CALL UNINDEX_RECORDFIELD(HDB db, int field);
int CVNDB_CALL INDEX_RECORDFIELD(HDB db, uint32_t addr, int field);
int CVNDB_CALL SET_CONTACTFIELDINDEX(HDB db, int field, uint32_t attributes);
int CVNDB_CALL UNINDEX_CONTACTFIELD(HDB db, int field);
int CVNDB_CALL INDEX_CONTACTFIELD(HDB db, uint32_t addr, int field);

// Fit an image to a level-0 database: texts cut to their level-0 lengths,
// the slots of levels 1 and 2 emptied.
void CVNDB_CALL DOWNGRADE_RECORD(cvndb::RecordImage* buf);
void CVNDB_CALL DOWNGRADE_CONTACT(cvndb::ContactImage* buf);
}
