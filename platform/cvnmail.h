// CVNMAIL.DLL: the mail store of the suite: one mailbox per user in the
// post office, mail folders, the records in which a mail item travels, and
// the mail calls of the other programs.
//
// Inner working
// -------------
// Post office. Every world user has a mailbox <PostOffice>\<LOGIN>.MBX
// (GETCVNPOSTOFFICEPATH). While the workstation is undocked (CVNDOCKSTATUS
// -1) the signed-in user's own mailbox is <LocalGroup>\<LOGIN>.MBX, and a
// sent item is queued in its Outbox instead of being delivered. Mailbox and
// folder files are record logs with a rollback journal beside them
// (platform/cvnmail/logfile.h describes the format; the journal is
// common/journal.h). Every call that changes a file takes the file's write
// lock once, journals, and commits once; a reader takes the same lock, so
// it sees whole changes only; the next caller rolls back a change that a
// killed process left. The installation's iSyncWrites (section
// [Installation] of the profile, read when a file is opened; default 0)
// decides flushing: with 1 every commit flushes the journal and then the
// file to the disk (FlushFileBuffers), so a power cut loses nothing that
// was committed; with 0 nothing is flushed, and a killed process still
// loses nothing (the journal reaches the system before the file is
// written), but a power cut may lose the last changes. SET_MAILOPTIONS
// bit 0 switches flushing off for the process whatever the setting.
//
// Handles. A mailbox handle belongs to the user who opened it: while
// another user is signed in, its calls fail (MAIL_ERR_ARGUMENT). The
// library keeps mailbox files open only while the program holds a mailbox
// handle; a call made without one closes what it opened when it ends.
// OPEN_MAILBOX and COUNT_UNREADMAIL read a mailbox's header alone.
//
// Items. An Inbox or Outbox item is named by a key text that stays the same
// while the item lives: "MAIL:" (Inbox), "SENT:" (kept copies) or "CVNWIN:"
// (queued items) and eight hex digits of the item's number in the mailbox.
// A walk (NEXT_INBOXITEM, NEXT_OUTBOXITEM) goes by that number, so it
// resumes after a key that was deleted meanwhile and never skips or repeats
// a live item. Every item carries a 16-byte identity (kept by the store in
// the header); a mailbox holds each identity at most once, and remembers the
// identities of the last 256 items deleted from its Inbox.
//
// Sending. SEND_MAILITEM stamps the signed-in user as sender and gives
// every To, Cc and Bcc addressee, and every member of a named world group
// (kind 0; flags 0x700 list each member alone as the copy's recipient), a
// status-3 copy without the Bcc list. The send is written into the sender's
// mailbox before the first delivery and crossed off after the last; the
// next opening of the sender's mailbox (OPEN_MAILBOX, or CHECK_MAILBOX)
// finishes a send that a killed process left. Addressees that cannot be
// reached are named in a failure notice in the sender's Inbox (result 20).
// Sending a queued item again after a send whose DEL_OUTBOXITEM never ran
// delivers nothing twice: the queued item is marked sent.
//
// Read modes (READ_INBOXITEM): 0 reads; 5 turns status 3 (new) into 5
// (received, unread) and hands out the old status; 1 hands out 5 for an
// item of status 3 or 5 and marks it 4 (read) in the same locked call, so
// exactly one opener sees it unread. COUNT_UNREADMAIL counts statuses 3 and
// 5; the count lives in the mailbox's header and changes in the same
// locked call as the items.
//
// Packed records. PACK_ITEMHEADER / PACK_ITEMBODY turn a record in place
// into the pointer-free form below, UNPACK_* turn it back after checking
// every offset, count and text against the record's size and the buffer.
// CHECKSUM_* answer the CRC-32 of the packed record's bytes 0-3 and 8 to
// its end. Numbers little-endian; offsets count from the record's start
// (address texts from the entry's start), 0 for none; sub-records lie at
// offsets that are multiples of 8.
//   Packed header (fixed part 112 bytes, variable part from 112):
//     0 4 size; 4 4 check; 8 2 type; 10 2 status; 12 2 receipt; 14 4 date;
//     18 2 time; 20 16 identity; 36 2 store flags (1 queued item sent);
//     38 2 0; 40 4 sender entry; 44 2 recipient count; 46 4 first recipient
//     (the others follow, each at the previous one's offset + its size);
//     50 4 subject; 54 2 attachment count; 56 4 body key; 60-111 zero.
//   Packed body (fixed part 96 bytes):
//     0 4 size; 4 4 check; 8 16 identity; 24 2 Bcc count; 26 4 first Bcc;
//     30 2 Cc count; 32 4 first Cc; 36 2 attachment count; 38 4 attachment
//     array; 42 4 text length; 46 4 text part; 50-95 zero.
//   Text part (24 bytes): 0 2 kind (0 note, else phone message); 2 8 0;
//     10 4 note text or phone message; 14-23 zero.
//   Phone message (48 bytes): 0 4 caller; 4 4 company; 8 4 phone number;
//     12 2 x 4 flags (please call, returned, urgent, will call); 20 4 text;
//     24-47 zero.
//   Attachment (48 bytes each): 0 2 kind; 2 2 flags; 4 4 position in the
//     text; 8 4 data size; 12 4 data; 16 4 file name; 20 4 description;
//     24-47 zero.
//   Address entry (32 bytes, then its texts; its size a multiple of 8):
//     0 2 kind (0 group, 1 sender, 2 recipient); 2 2 flags (256, 0x500,
//     0x700); 4 4 size; 8 4 world user id or 0; 12 4 name; 16 4 address;
//     20-31 zero.
//   Packed item (PACK_MAILITEM, message files, history events): 4 "CMI1",
//     4 header size H, 4 body size B, 4 CRC-32 of the rest, the packed
//     header (H bytes), the packed body (B bytes).
// In memory the same records are the structs below, laid out alike: the
// fixed part is MAIL_HEADER_FIXED (MAIL_BODY_FIXED ...) bytes whatever the
// struct's own size, the variable parts at the same offsets.
//
// Folders. A folder is the file <file name>.fml (the file name of its
// MailFolderRecord, a path without extension). It holds the 183-byte
// folder record byte for byte in its header and the packed header and body
// records the program adds, keyed by 32-bit numbers. A private folder is
// shown (FIND_FOLDER) and opened (OPEN_FOLDER) only for its owner, and
// OPEN_FOLDER compares the record's stored password with the folder's
// itself (29 when they differ); READ_FOLDERINFO never hands the stored
// password out. Attachment copies lie beside the folder file.
//
// The mail context (CREATE_MAILCONTEXT, in the mail program) registers the
// DDE service ZMAIL with the topics COMMAND, SYSTEM, FUNCTION, OBJECT,
// VARIABLE and CVNEVENT. A poke of FUNCTION "perform", OBJECT "convert" or
// VARIABLE "value" (a block of common/talk.h in the format CVNTALK) reaches
// the frame as message 1079 with wParam 2, 3 or 4 and lParam a moveable
// global block holding a copy (freed when the frame returns); the frame's
// one reply is advised on that topic's item "return" and answers a request
// of it. While recording, each recorded command is advised on CVNEVENT
// "function" to the clients linked on it. An execute on
// COMMAND reaches the frame as message 1080 (lParam the command text), a
// poke of "activate", "minimize", "restore", "close", "launch", "play",
// "record" or "stop" as message 1078 (lParam the word); the item "status"
// of either topic answers the text of SET_SERVERSTATUS.
//
// COMPOSE_MAILITEM (frame, 0, kind 1, 2 or 4) executes "[NewNoteItem()]",
// "[NewPhoneItem()]" or "[MergeSendNote()]" on a running ZMAIL; when none
// answers it keeps the string in the user's mailbox for GET_STARTCOMMAND,
// which hands it out once, and launches program 4.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    MAIL_HEADER_BUFFER = 8192,
    // A body holds a message text of 32 KB and pictures: what a message
    // file carries (a packed item below 64 KB) fits it.
    MAIL_BODY_BUFFER = 0xFFFF,
    MAIL_HEADER_FIXED = 112,
    MAIL_BODY_FIXED = 96,
    MAIL_TEXTPART_FIXED = 24,
    MAIL_PHONE_FIXED = 48,
    MAIL_ATTACHMENT_FIXED = 48,
    MAIL_ADDRESS_FIXED = 32,
    MAIL_IDENTITY_SIZE = 16,
    MAIL_KEY_MAX = 127,
    MAIL_FOLDERRECORD_SIZE = 183,
    MAIL_FILTER_SIZE = 138,
    MAIL_SENDSTATUS_SIZE = 93,
    // The most data one attachment may hold: a body with nothing else.
    MAIL_ATTACHDATA_MAX = MAIL_BODY_BUFFER - MAIL_BODY_FIXED - MAIL_TEXTPART_FIXED - MAIL_ATTACHMENT_FIXED,
    MAIL_NAME_MAX = 8,
};

// Item status words.
enum {
    MAIL_STATUS_QUEUED = 1,
    MAIL_STATUS_SENT = 2,
    MAIL_STATUS_NEW = 3,
    MAIL_STATUS_READ = 4,
    MAIL_STATUS_UNREAD = 5,
};

// Address kinds and flags.
enum {
    MAIL_ADDR_GROUP = 0,
    MAIL_ADDR_SENDER = 1,
    MAIL_ADDR_RECIPIENT = 2,
    MAIL_ADDRFLAG_USER = 0x100,
    MAIL_ADDRFLAG_GROUP = 0x500,
    MAIL_ADDRFLAG_SEPARATELY = 0x700,
};

// Views of NEXT_INBOXITEM and NEXT_OUTBOXITEM.
enum {
    MAIL_VIEW_ALL = 0,
    MAIL_VIEW_READ = 1,
    MAIL_VIEW_UNREAD = 2,
    MAIL_VIEW_SENT = 3,
    MAIL_VIEW_UNSENT = 4,
};

// Results and error codes (GET_MAILERROR, GET_MAILERRORTEXT).
enum {
    MAIL_OK = 1,
    MAIL_ERR_FAILED = 2,        // the store could not be read or written, or no memory
    MAIL_ERR_NOWORLD = 3,       // nobody is signed in
    MAIL_ERR_DAMAGED = 4,       // a file or record is damaged
    MAIL_ERR_BUSY = 5,          // another program kept the mailbox locked
    MAIL_ERR_NOTFOUND = 6,      // no such item, folder or key
    MAIL_ERR_ARGUMENT = 7,      // a bad handle, buffer or record
    MAIL_ERR_NORIGHT = 8,       // the user may not send mail
    MAIL_ERR_EXISTS = 9,        // a folder of that name exists
    MAIL_ERR_NOTOWNER = 10,     // a private folder of another user
    MAIL_ERR_TOOLARGE = 11,     // a record does not fit its buffer
    MAIL_ERR_DOCKING = 12,      // the docking state does not allow it
    MAIL_ERR_PARTIAL = 20,      // some addressees were not reached; see the Inbox
    MAIL_ERR_PASSWORD = 29,     // the folder's password differs
    MAIL_ERR_NOADDRESSEE = 32,  // the item has no addressee
    MAIL_ERR_COPY = 33,         // an attachment file could not be copied
};

// An address entry; its texts follow the fixed part inside `size` bytes.
struct MailAddress {
    uint16_t kind;
    uint16_t flags;
    uint32_t size;
    int32_t user;
    char* name;
    char* address;
};

struct MailPhoneMessage {
    char* caller;
    char* company;
    char* phone;
    uint16_t pleaseCall;
    uint16_t returned;
    uint16_t urgent;
    uint16_t willCall;
    char* text;
};

struct MailTextPart {
    uint16_t kind;  // 0 note: `text` is the note text; else a MailPhoneMessage
    void* text;
};

struct MailAttachment {
    uint16_t kind;
    uint16_t flags;
    uint32_t position;
    uint32_t dataSize;
    void* data;
    char* fileName;
    char* description;
};

struct MailItemHeader {
    uint32_t size;
    uint32_t check;
    uint16_t type;      // 0 note, 1 phone message
    uint16_t status;
    uint16_t receipt;
    int32_t date;
    int16_t time;
    uint8_t identity[MAIL_IDENTITY_SIZE];
    uint16_t storeFlags;
    MailAddress* sender;
    uint16_t recipientCount;
    MailAddress* recipients;
    char* subject;
    uint16_t attachmentCount;
    uint32_t bodyKey;
};

struct MailItemBody {
    uint32_t size;
    uint32_t check;
    uint8_t identity[MAIL_IDENTITY_SIZE];
    uint16_t bccCount;
    MailAddress* bcc;
    uint16_t ccCount;
    MailAddress* cc;
    uint16_t attachmentCount;
    MailAttachment* attachments;
    uint32_t textLength;
    MailTextPart* text;
};

#ifdef __cplusplus
static_assert(sizeof(MailItemHeader) <= MAIL_HEADER_FIXED, "header fixed part");
static_assert(sizeof(MailItemBody) <= MAIL_BODY_FIXED, "body fixed part");
static_assert(sizeof(MailTextPart) <= MAIL_TEXTPART_FIXED, "text part");
static_assert(sizeof(MailPhoneMessage) <= MAIL_PHONE_FIXED, "phone message");
static_assert(sizeof(MailAttachment) <= MAIL_ATTACHMENT_FIXED, "attachment");
static_assert(sizeof(MailAddress) <= MAIL_ADDRESS_FIXED, "address entry");
#endif

// MailViewFilter (138 bytes) and MailFolderRecord (183 bytes) travel as
// bytes in their fixed layouts (MailFolderLayout below):
//   view filter: 0 2 kind (0 none, 1 sender, 2 recipient, 3 date, 4 subject);
//     2 4 start day; 6 4 end day (0 the start day alone); 10 128 text.
//   folder record: 0 8 zero; 8 2 private flag; 10 9 owner; 19 64
//     description; 83 2 password length; 85 17 stored password; 102 81 file
//     name without extension.
//   send status entry (93 bytes): 0 2 result (preset 20; 1 when the
//     addressee was reached); 2 2 list (0 To, 1 Cc, 2 Bcc); 4 89 name.

#ifdef __cplusplus
#include "common/bytecodec.h"

// The 183-byte MailFolderRecord, field by field.
struct MailFolderLayout {
    using Reserved = codec::Field<0, 8>;
    using Private = codec::Field<8, 2>;
    using Owner = codec::Field<10, 9>;
    using Description = codec::Field<19, 64>;
    using PasswordLength = codec::Field<83, 2>;
    using Password = codec::Field<85, 17>;
    using FileName = codec::Field<102, 81>;
    static constexpr size_t kSize = codec::end_of<FileName>;
};
static_assert(MailFolderLayout::kSize == MAIL_FOLDERRECORD_SIZE, "folder record");

// The 395-byte MailContactRecord of a contact fetch: the card's record and
// contact ids, the conversation while the fetch runs and its waiting flag.
struct MailContactRecordLayout {
    using RecordId = codec::Field<0, 4>;
    using ContactId = codec::Field<4, 4>;
    using Conversation = codec::Field<16, 4>;
    using Waiting = codec::Field<34, 2>;
    using Reserved = codec::Field<36, 359>;
    static constexpr size_t kSize = codec::end_of<Reserved>;
};
static_assert(MailContactRecordLayout::kSize == 395, "contact record");
#endif

#ifdef _WIN32
#include <windows.h>

#include "platform/cvntools.h"

typedef uint32_t HMAILBOX;
typedef uint32_t HMAILFOLDER;
typedef uint32_t HMAILCONTEXT;

#ifdef __cplusplus
extern "C" {
#endif

// Post office.
HMAILBOX WINAPI OPEN_MAILBOX(HWND window);
void WINAPI CLOSE_MAILBOX(HMAILBOX mailbox);
int WINAPI COUNT_UNREADMAIL(HMAILBOX mailbox);  // -1 on an error
LPCSTR WINAPI GET_MAILUSER(void);               // 0 when nobody is signed in
int WINAPI GET_MAILERROR(void);
LPCSTR WINAPI GET_MAILERRORTEXT(int code);      // 0: the last error
void WINAPI SET_SERVERSTATUS(LPCSTR text);
// Slots 0-255. Text slots: 9, 10, 40-54, 57, 58, 67 (at most 255
// characters); the others hold 32-bit numbers. With a buffer the slot's
// text (a number as decimal) is copied and its length answered; without,
// the slot's number (a text slot's leading number) is answered.
LONG WINAPI GET_MAILSETTING(int slot, LPSTR buffer, int maximum);
BOOL WINAPI SET_MAILSETTING(int slot, LPARAM value);  // a number or an LPCSTR
int WINAPI CHECK_MAILBOX(HMAILBOX mailbox);             // 98: finishes left sends; their count
BOOL WINAPI COMPACT_MAILBOX(HMAILBOX mailbox);          // 99: drops the space of deleted items
BOOL WINAPI SET_MAILPROGRAM(int flag);                  // 146
BOOL WINAPI SET_MAILOPTIONS(UINT options, UINT reserved);  // 148: bit 0 never flushes (see iSyncWrites)

// Address entries.
UINT WINAPI MAKE_ADDRESS(UINT kind, UINT flags, LPCSTR name, LPCSTR address, MailAddress* out, UINT room);
UINT WINAPI GET_ADDRESSSIZE(const MailAddress* entry);
MailAddress* WINAPI NEXT_ADDRESS(MailAddress* entry);
BOOL WINAPI PACK_ADDRESS(MailAddress* entry);
BOOL WINAPI UNPACK_ADDRESS(MailAddress* entry, UINT capacity);
UINT WINAPI GET_SENDERSIZE(void);
UINT WINAPI GET_SENDER(MailAddress* out, UINT room);  // the signed-in user as sender entry

// Records.
BOOL WINAPI PACK_ITEMHEADER(MailItemHeader* header);
BOOL WINAPI UNPACK_ITEMHEADER(MailItemHeader* header, UINT capacity);
BOOL WINAPI PACK_ITEMBODY(MailItemBody* body);
BOOL WINAPI UNPACK_ITEMBODY(MailItemBody* body, UINT capacity);
DWORD WINAPI CHECKSUM_ITEMHEADER(const MailItemHeader* packed);
DWORD WINAPI CHECKSUM_ITEMBODY(const MailItemBody* packed);
DWORD WINAPI GET_PACKEDSIZE(const MailItemHeader* header, const MailItemBody* body);
DWORD WINAPI PACK_MAILITEM(const MailItemHeader* header, const MailItemBody* body, void* out, DWORD room);
BOOL WINAPI UNPACK_MAILITEM(const void* packed, DWORD size, MailItemHeader** header, MailItemBody** body);
void WINAPI FREE_UNPACKEDMAIL(const void* packed);
BOOL WINAPI MATCH_VIEWFILTER(const MailItemHeader* header, const void* filter);

// Inbox and Outbox. Keys handed out stay valid until the next call of the
// same mailbox that hands out a key.
LPCSTR WINAPI NEXT_INBOXITEM(HMAILBOX mailbox, LPCSTR previous, UINT view, const void* filter);
LPCSTR WINAPI NEXT_OUTBOXITEM(HMAILBOX mailbox, LPCSTR previous, UINT view, const void* filter);
BOOL WINAPI READ_INBOXITEM(HMAILBOX mailbox, LPCSTR key, UINT mode, MailItemHeader* header, UINT headerSize,
                           MailItemBody* body, UINT bodySize);
BOOL WINAPI READ_OUTBOXITEM(HMAILBOX mailbox, LPCSTR key, UINT mode, MailItemHeader* header, UINT headerSize,
                            MailItemBody* body, UINT bodySize);
BOOL WINAPI DEL_INBOXITEM(HMAILBOX mailbox, LPCSTR key);
BOOL WINAPI DEL_OUTBOXITEM(HMAILBOX mailbox, LPCSTR key);
int WINAPI SEND_MAILITEM(HMAILBOX mailbox, MailItemHeader* header, UINT headerSize, const MailItemBody* body,
                         UINT bodySize, void* status, DWORD reserved);
int WINAPI SEND_NOTICE(HMAILBOX mailbox, MailItemHeader* header, UINT headerSize, const MailItemBody* body,
                       UINT bodySize, void* status, DWORD reserved);
LPCSTR WINAPI SAVE_SENTITEM(HMAILBOX mailbox, const MailItemHeader* header, UINT headerSize,
                            const MailItemBody* body, UINT bodySize);
LPCSTR WINAPI ADD_OUTBOXITEM(HMAILBOX mailbox, const MailItemHeader* header, UINT headerSize,
                             const MailItemBody* body, UINT bodySize, void* status);
int WINAPI DOCK_MAIL(HMAILBOX mailbox, UINT option, BOOL inbox, BOOL outbox);
int WINAPI UNDOCK_MAIL(HMAILBOX mailbox, UINT option, BOOL inbox, BOOL outbox);
int WINAPI COUNT_INTERFACES(HMAILBOX mailbox);
int WINAPI COUNT_SENDINTERFACES(HMAILBOX mailbox);
// Transport interfaces. This store sends through one interface of its
// own, the post office (send interface 0, on for the Inbox and the Outbox
// alike, and it cannot be turned off), and has no transport interface with
// a menu of its own: NEXT_INTERFACE answers -1 at once.
int WINAPI NEXT_INTERFACE(HMAILBOX mailbox, int previous);       // -1 at the end
HGLOBAL WINAPI GET_INTERFACEMENU(HMAILBOX mailbox, int position); // the menu description, 0 none
int WINAPI DO_INTERFACEMENU(HMAILBOX mailbox, int position, int item);  // a command id to record, 0
int WINAPI DO_INTERFACEMACRO(HMAILBOX mailbox, UINT type, UINT command, const void* block);
int WINAPI NEXT_SENDINTERFACE(HMAILBOX mailbox, int previous);   // -1 at the end
LPCSTR WINAPI GET_SENDINTERFACENAME(HMAILBOX mailbox, int position);
// view: 1 the Inbox, 2 the Outbox.
BOOL WINAPI GET_INTERFACECHECK(HMAILBOX mailbox, int position, UINT view);
BOOL WINAPI SET_INTERFACECHECK(HMAILBOX mailbox, int position, UINT view, BOOL on);  // 1 when changed

// Folders. `record` is a 183-byte MailFolderRecord.
HMAILFOLDER WINAPI CREATE_FOLDER(void* record, UINT reserved);
int WINAPI READ_FOLDERINFO(void* record);  // 1 private, 0 public, -1 error
BOOL WINAPI WRITE_FOLDERINFO(HMAILFOLDER folder, void* record, UINT fillBack);
HMAILFOLDER WINAPI OPEN_FOLDER(void* record, UINT reserved);
BOOL WINAPI FIND_FOLDER(LPCSTR name, LPCSTR user, LPSTR description, int maximum);
DWORD WINAPI NEXT_FOLDERITEM(HMAILFOLDER folder, UINT part, DWORD previous);
BOOL WINAPI READ_FOLDERITEM(HMAILFOLDER folder, UINT part, DWORD key, void* buffer, UINT size);
DWORD WINAPI ADD_FOLDERITEM(HMAILFOLDER folder, UINT part, const void* record, UINT size);
BOOL WINAPI DEL_FOLDERITEM(HMAILFOLDER folder, UINT part, DWORD key);
void WINAPI CLOSE_FOLDER(HMAILFOLDER folder);
BOOL WINAPI DELETE_FOLDER(HMAILFOLDER folder, UINT reserved);  // also releases the handle
// One mail item into a folder in one change: the header and body (struct
// form, left as they are) are packed and checked and both records are
// added, the body's key written into the header. With a directory (the
// folder's own) every file attachment is first copied beside the folder
// (named <folder>~<8 hex digits> with the file's extension) and the stored
// body names the copies. A process
// killed on the way leaves neither records nor copies: the next writer of
// the folder removes copies that no item names. Answers the header's key,
// 0 on failure (GET_MAILERROR: MAIL_ERR_COPY when a file could not be
// copied, else the store's error).
DWORD WINAPI WRITE_FOLDERITEM(HMAILFOLDER folder, const MailItemHeader* header, UINT headerSize,
                              const MailItemBody* body, UINT bodySize, LPCSTR directory);
// Deletes an item's header and body records in one change.
BOOL WINAPI DEL_FOLDERITEMPAIR(HMAILFOLDER folder, DWORD headerKey, DWORD bodyKey);

// Attachment files of bodies written into folders.
int WINAPI COUNT_ATTACHFILES(const MailAttachment* attachments, UINT count);
BOOL WINAPI COPY_ATTACHFILES(const MailItemBody* body, void* block, UINT size, UINT r1, UINT r2, LPCSTR directory);
BOOL WINAPI DEL_ATTACHCOPIES(void* block, UINT size);
BOOL WINAPI DEL_ATTACHFILES(const MailAttachment* attachments, UINT count, UINT reserved);
int WINAPI SET_ATTACHDIR(LPCSTR directory, MailAttachment* attachments, UINT count);

// File dialogs: filter text of `count` pairs of this library's text ids
// (662-685, 707, 708), valid until FREE_FILEFILTER; the help callback of
// the dialog blocks (help data: a help stack of CVNTOOLS).
LPCSTR WINAPI MAKE_FILEFILTER(UINT count, const UINT* ids);
void WINAPI FREE_FILEFILTER(void);
BOOL CALLBACK MAIL_DLGHOOK(DWORD helpData);

// ----------------------------------------------------------- item form
// The address lists of an item form: class CvnEditList, registered by this
// library. A list shows its rows as their names separated by "; " and
// takes typed names: before its rows are read, the text is split at ';'
// and ',' into names; a name that equals a row's (without regard to case)
// keeps that row, any other becomes a recipient row (a world group's name
// a group row). Rows are address-list row records: MAIL_LISTROW_PREFIX
// zero bytes, then an address entry in packed form (PACK_ADDRESS; the
// prefix leaves it unaligned, so a reader copies it out and unpacks it),
// at most MAIL_LISTROW_MAX bytes in all.
#define MAIL_EDITLIST_CLASS "CvnEditList"
enum {
    MAIL_LISTROW_PREFIX = 89,
    MAIL_LISTROW_MAX = 1024,
    // wParam the row record's size, lParam the record: adds a row; 1 or 0.
    EDITLIST_ADDROW = WM_USER + 1,
    // wParam 0 (the first row) or the previous row's handle, lParam a
    // buffer of MAIL_LISTROW_MAX bytes that receives the row record; the
    // row's handle, 0 after the last row.
    EDITLIST_NEXTROW = WM_USER + 2,
    EDITLIST_RESET = WM_USER + 4,        // removes every row
    EDITLIST_ADDNAME = WM_USER + 5,      // wParam 1, lParam a name: adds it as typed
    EDITLIST_SETREADONLY = WM_USER + 31, // wParam nonzero: read only
};

// The windows of an item form the store reads (0 where the form has none).
// Lives only in the mail program: a struct.
struct MailFormRecord {
    uint16_t itemType;  // 0 note, 1 phone message
    HWND to, cc, bcc;   // CvnEditList
    HWND subject, caller, company, phone;
    HWND pleaseCall, returned, urgent, willCall;
    HWND text;          // CvnEditBox
    HWND receipt;
    HMEMLIST attachments;
};
// Flags of the builders: MAIL_BUILD_SEND for sending (status 3), else for
// saving (status 4, a read item).
enum { MAIL_BUILD_SAVE = 0, MAIL_BUILD_SEND = 1 };
// The body (Cc, Bcc, attachments, the note text or the phone message) and
// the header (sender, To, subject, receipt flag, date and time) from the
// form; the used length, 0 when it does not fit or a window is not the
// form's.
UINT WINAPI BUILD_ITEMBODY(const MailFormRecord* form, MailItemBody* body, UINT size, UINT flag);
UINT WINAPI BUILD_ITEMHEADER(const MailFormRecord* form, MailItemHeader* header, UINT size, UINT flag);
// A zeroed moveable block of one MAIL_SENDSTATUS_SIZE entry per To, Cc
// and Bcc row, each with its result word preset to 20, its list and name.
HGLOBAL WINAPI ALLOC_SENDSTATUS(const MailFormRecord* form, UINT flag);

// ----------------------------------------------------------- addresses
// The addressing dialog: the world's users and groups and the signed-in
// user's address book (kept in `directory`, the post office when empty)
// beside the three lists; OK puts the chosen names into the lists, after
// every typed name was found among them. mergeNote 1: a merge note, whose
// To list is the merge's (only Cc and Bcc are offered). 1 OK, 0 cancelled.
int WINAPI CHOOSE_ADDRESSES(HWND owner, HANDLE helpStack, DWORD helpId, UINT reserved, HWND to, HWND cc,
                            HWND bcc, LPCSTR directory, DWORD mergeNote, HMAILCONTEXT context);
// The signed-in user's address book, <directory>\<LOGIN>.ADB: a record
// log of entries {name, address, transport}. OPEN_ADDRESSBOOK shows it
// for adding and removing names; ADD_ADDRESSBOOK adds an entry unless one
// of that address is there (1 added or there, 0 failed).
BOOL WINAPI OPEN_ADDRESSBOOK(HWND owner, LPCSTR directory);
BOOL WINAPI ADD_ADDRESSBOOK(const MailAddress* entry, UINT reserved, LPCSTR transport, LPCSTR directory);

// ----------------------------------------------------------- attachments
// One node of an item's attachment list (a memory list of CVNTOOLS made by
// the mail window): kind 0 a file, 3 a contact, 4 an appointment, 11 a
// bitmap, 12 a packed DIB, 14 an enhanced metafile; `id` names the node in
// the message text's embedded items and in MailAttachContext.value.
struct MailAttachNode {
    uint16_t kind;
    uint16_t flags;
    uint16_t id;
    uint32_t position;        // character position in the message text
    HANDLE picture;           // kinds 11 and 14: the bitmap or metafile
    HGLOBAL data;             // kinds 3, 4, 12: the data; 0 for a file
    uint32_t dataSize;
    char fileName[MAX_PATH];
    char description[81];
};
// What the store's attachment calls need of a mail window (built by the
// program for each call).
struct MailAttachContext {
    HWND frame;
    HANDLE helpStack;
    BOOL(CALLBACK* hook)(DWORD);
    HMEMLIST list;
    HWND text;                // the message text
    uint16_t formKind;        // 1 composed, 2 stored, 3 merge note
    HFONT font;
    uint16_t local;           // 1: a folder item or a new one, or an Inbox item
    uint16_t inbox;           // 1: an Inbox item
    uint16_t value;           // the caller's value: a node id
    HMAILCONTEXT context;
};
// The body's attachments into the list, their positions moved on by
// `shift` (the text put in front of the message); the number loaded.
int WINAPI LOAD_ATTACHLIST(const MailAttachContext* ctx, const MailItemBody* body, UINT shift);
// Empties the list and frees what its nodes hold.
void WINAPI FREE_ATTACHLIST(const MailAttachContext* ctx);
// The attachments dialog: lists them, opens or saves one as a file and,
// for a composed item (form kind 1 or 3), adds files and removes; 1 when
// the list changed, else 0.
int WINAPI SHOW_ATTACHMENTS(const MailAttachContext* ctx);
// Removes the node ctx->value (an embedded item the user deleted); 1 done.
int WINAPI REMOVE_ATTACHMENT(const MailAttachContext* ctx);
// Adds an attachment at a text position: a file (kind 0, `name` its path),
// a contact (kind 3, `name` its text) or an appointment clip file (kind 4,
// its bytes kept, at most 32768); 499 done, 524 when the file cannot be
// read or the kind is another, 512 memory.
int WINAPI ADD_ATTACHMENT(HMEMLIST list, UINT kind, LPCSTR name, LPCSTR description, UINT position, HWND text);
// Adds a picture at a text position: kind 12 a packed DIB (header, colours
// and bits, copied), kind 14 the bits of an enhanced metafile; the new
// node's id, 0 when the picture is not whole or memory runs out.
UINT WINAPI MAKE_PICTUREATTACH(HMEMLIST list, UINT kind, const void* bits, UINT size, UINT position);
// Printing a body's text: the attachment embedded at text `position` that
// follows `previous` in the body's array (0: the first), 0 when there is no
// more or the array does not lie within the body.
const MailAttachment* WINAPI FIND_TEXTATTACHMENT(const MailItemBody* body, UINT position,
                                                 const MailAttachment* previous);
// The store's icon of an attachment type (1 a file, 2 a contact, 3 an
// appointment): its size in pixels, and a new monochrome bitmap of it that
// the caller deletes; FALSE and 0 for another type.
enum { MAIL_ICON_FILE = 1, MAIL_ICON_CONTACT = 2, MAIL_ICON_APPOINT = 3 };
BOOL WINAPI GET_ATTACHICONSIZE(UINT type, SIZE* size);
HBITMAP WINAPI GET_ATTACHICON(UINT type);
// The list's attachments by index (0 the first, in list order): their
// number; the id of one (0 none); its kind (-1 none); its description, or
// the file's name without one, copied into out (its length, -1 none).
// DETACH_FILE writes attachment `id` into a file: 499 done, 524 when it is
// not there or the file cannot be written.
int WINAPI COUNT_ATTACHMENTS(HMEMLIST list);
UINT WINAPI GET_ATTACHMENT(HMEMLIST list, UINT index);
int WINAPI GET_ATTACHMENTTYPE(HMEMLIST list, UINT index);
int WINAPI GET_ATTACHMENTDESC(HMEMLIST list, UINT index, LPSTR out, UINT room);
int WINAPI DETACH_FILE(HMEMLIST list, UINT id, LPCSTR target);

// Contacts and appointments travel between the mail program and the other
// programs of the suite over their DDE services.
// FETCH_CONTACT asks the contact program's CVNINFO topic for the current
// card: its field names and values become the text of a contact
// attachment (see platform/cvnmail/contacttext.h) in `text` (room bytes,
// at most 512 used). Nonzero record and contact ids must be those of the
// current card. The record is the caller's 395-byte MailContactRecord:
// the card's ids are left in it. 499 done; 518 when the contact program
// does not answer; 524 when the card is another or has no filled field,
// or a buffer is missing.
// DETACH_CONTACT puts contact attachment `id` (kind 3) of `list` into the
// contact program's current database as a new record through its IMPORT
// topic: the lines of the text whose names are fields of that database
// (date fields left out) become the record's values. The record gets the
// keyword and runs the merge/purge definition file when they are not
// empty; `ask` bit 0 lets the user pick the keyword, bit 1 choose the
// definition instead. `record` is a MailContactRecord that holds the
// conversation and the waiting flag while the contact program answers.
// 499 done; 518 when the contact program does not answer; 524 when the
// attachment is not a contact, no line names a field, or the record was
// refused (also when the user cancelled a question).
// DETACH_APPOINT hands appointment attachment `id` (kind 4, the clip
// file's bytes) of ctx->list to the time manager: the bytes go to a
// clip file in the temporary folder (deleted when the library unloads)
// and "[FileMerge("file")]" is executed on ZTIME's COMMAND topic; with
// `activate` nonzero the time manager is then brought forward. 499 done;
// 518 when the time manager does not answer; 524 when the attachment is
// not an appointment or the file cannot be written.
enum { MAIL_CONTACTRECORD_SIZE = 395 };
int WINAPI FETCH_CONTACT(HWND window, HGLOBAL record, LPSTR text, UINT room, UINT recordId, UINT contactId);
int WINAPI DETACH_CONTACT(HWND window, HGLOBAL record, HMEMLIST list, UINT id, UINT ask, LPCSTR keyword,
                          LPCSTR mergePurge);
int WINAPI DETACH_APPOINT(UINT activate, UINT id, const MailAttachContext* ctx);

// The mail program's context and the other programs' calls.
HMAILCONTEXT WINAPI CREATE_MAILCONTEXT(HINSTANCE instance, HWND frame);
void WINAPI DESTROY_MAILCONTEXT(HMAILCONTEXT context);
LPCSTR WINAPI GET_STARTCOMMAND(void);
BOOL WINAPI COMPOSE_MAILITEM(HWND frame, UINT reserved, UINT kind);
BOOL WINAPI SET_MACRORECORDING(BOOL on);
BOOL WINAPI SET_MACROPLAYING(BOOL on);
BOOL WINAPI GET_MACRORECORDING(void);
// Macro recording and replies of the mail program (blocks of common/talk.h).
// While recording is on, MACRO_RECORDCOMMAND keeps the TalkEventBlock of a
// command the user ran, in order (at most 256 wait; the oldest goes first).
// A reply becomes the TalkReplyBlock of its request id (status: 0 done,
// 2 failed; the two refusals answer 1, a bad call). For a request that came
// over DDE it is advised on its topic's "return"; any other is kept until
// MACRO_TAKEREPLY takes it, and a second reply to an id not yet taken is
// refused. A window travels as an 8-byte number of its handle, typed FOLDER
// (RETURNFOLDER, OBJECTWINDOW) or MAILITEM (RETURNMAILITEM, QUERYNUMBER);
// QUERYFAIL answers no value.
BOOL WINAPI MACRO_RECORDCOMMAND(HMAILCONTEXT context, HWND window, const void* event, UINT size);
BOOL WINAPI MACRO_RETURNSTATUS(HMAILCONTEXT context, UINT request, UINT status);
BOOL WINAPI MACRO_RETURNSTRING(HMAILCONTEXT context, UINT request, LPCSTR text, UINT status);
BOOL WINAPI MACRO_RETURNNUMBER(HMAILCONTEXT context, UINT request, LONG value, UINT status);
BOOL WINAPI MACRO_OBJECTNUMBER(HMAILCONTEXT context, UINT request, double value, UINT status);
BOOL WINAPI MACRO_BADCOMMAND(HMAILCONTEXT context, UINT request);
BOOL WINAPI MACRO_OBJECTUNKNOWN(HMAILCONTEXT context, UINT request);
BOOL WINAPI MACRO_RETURNFOLDER(HMAILCONTEXT context, UINT request, HWND window, UINT status);
BOOL WINAPI MACRO_RETURNMAILITEM(HMAILCONTEXT context, UINT request, HWND window, UINT status);
BOOL WINAPI MACRO_OBJECTWINDOW(HMAILCONTEXT context, UINT request, HWND window, UINT status);
BOOL WINAPI MACRO_QUERYNUMBER(HMAILCONTEXT context, UINT request, double value, UINT status);
BOOL WINAPI MACRO_QUERYFAIL(HMAILCONTEXT context, UINT request, UINT status);
// The conversation's side: the oldest recorded event, or the reply of a
// request, copied into out and dropped; its size, 0 when there is none or
// it does not fit room (then it stays).
UINT WINAPI MACRO_TAKEEVENT(HMAILCONTEXT context, void* out, UINT room);
UINT WINAPI MACRO_TAKEREPLY(HMAILCONTEXT context, UINT request, void* out, UINT room);
// The link to the contact program: one conversation per context with the
// CVNINFO topic of ZCONTACT. OPEN_CONTACTLINK answers it (0 when the
// contact program does not answer or the context already has a link);
// ADVISE_CONTACTLINK starts (on nonzero) or stops the advise of field 0
// FIELDINFONAME, 1 FIELDINFOCOMPANY or 2 FIELDINFOPHONE (CF_TEXT), TRUE
// when done; CLOSE_CONTACTLINK ends the conversation. Advised data of the
// context's client conversations, and their end, reach the frame as
// message 1072 with lParam a MailDdeRecord valid for the call.
enum { MAIL_DDE_DATA = 1, MAIL_DDE_ENDED = 2 };
struct MailDdeRecord {
    uint16_t kind;  // MAIL_DDE_DATA or MAIL_DDE_ENDED
    uint32_t conversation;
    const char* topic;
    const char* item;
    const char* data;  // NUL-terminated (empty when ended)
    uint32_t length;   // bytes of data before its NUL
};
uint32_t WINAPI OPEN_CONTACTLINK(HMAILCONTEXT context);
BOOL WINAPI ADVISE_CONTACTLINK(HMAILCONTEXT context, UINT field, BOOL on);
void WINAPI CLOSE_CONTACTLINK(HMAILCONTEXT context);

// Merge send over ZCONTACT's RECSEL topic, one merge per context at a time.
// CONNECT_MERGE opens the conversation and advises its "return" in CVNTALK
// (the conversation; 0 when no contact program answers or a merge runs).
// BEGIN_MERGE has the contact program make a working card on the
// selection of its active card (the card's value, 0 on failure).
// CHECK_MERGE 0: the conversation stands, 1: the working card was made.
// FIRST_MERGERECORD / NEXT_MERGERECORD walk the selection and copy the
// 24-byte reply of the step (the bytes copied, 0 when none came).
// GET_MERGEADDRESS copies the current record's e-mail address (item
// "fieldinfoemail"; its length, 0 without one). END_MERGE destroys the
// working card, DISCONNECT_MERGE ends the conversation. The replies come
// as advised data through message 1072; the frame's windows hand the
// merge conversation's records to MERGE_RETURNDATA (TRUE when taken).
// While a reply is awaited the calls dispatch messages, 30 seconds at most.
uint32_t WINAPI CONNECT_MERGE(HMAILCONTEXT context);
UINT WINAPI BEGIN_MERGE(HMAILCONTEXT context);
BOOL WINAPI CHECK_MERGE(HMAILCONTEXT context, UINT which);
UINT WINAPI FIRST_MERGERECORD(HMAILCONTEXT context, void* reply, UINT room);
UINT WINAPI NEXT_MERGERECORD(HMAILCONTEXT context, void* reply, UINT room);
UINT WINAPI GET_MERGEADDRESS(HMAILCONTEXT context, LPSTR out, UINT room);
void WINAPI END_MERGE(HMAILCONTEXT context);
void WINAPI DISCONNECT_MERGE(HMAILCONTEXT context);
BOOL WINAPI MERGE_RETURNDATA(HMAILCONTEXT context, const MailDdeRecord* record);

// Ordinal 64: names separated by NUL and ended by an empty name; a note
// from the signed-in user to each; 1 when every name was reached.
int WINAPI SEND_NOTELIST(LPCSTR names, LPCSTR subject, LPCSTR body);
typedef int(WINAPI* MailNoteListProc)(LPCSTR names, LPCSTR subject, LPCSTR body);

#ifdef __cplusplus
}
#endif
#endif  // _WIN32
