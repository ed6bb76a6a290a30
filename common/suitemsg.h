// Suite messages: the codes of CVNMESSAGE with their records, and the
// carrier that takes them from one program's frame to another's.
//
// Carrier. No pointer crosses a process. A code with its record travels as
// WM_COPYDATA to a frame of a suite program (found by the window classes of
// kFrameClasses): dwData = the code, the record in lpData, wParam = the
// sender's reply window (a hidden message-only window the carrier makes per
// thread). The receiver's answer is the message result; where a code has
// answer fields in its record, the receiver sends the filled record back
// with Reply() as WM_COPYDATA (dwData = kReplyFlag | code) to the reply
// window while the sender waits. CVNTIMERMESSAGE carries no record: it is
// the registered message itself, wParam = the sending frame.
//
// A received record is the receiver's copy, valid until the handler
// returns (or calls ReplyMessage); a handler that goes on after
// ReplyMessage copies it first. Every record is length-checked by its
// parser before any field is read.
//
// Records (little-endian; window handles travel as 32 bits, so every
// record that holds a window is laid out afresh with u32 window fields, in
// the order of the 16-bit fields they replace):
//   code 0  presence query, 12 bytes: 0 u32 program asked for; 4 u32 frame
//           (answer); 8 u16 1 (answer); 10 u16 ready flag (answer). The
//           program asked for replies with the filled record and returns 1.
//   code 1, 2  ProgramIdentity, 21 bytes: 0 u32 program; 4 char[17] module
//   code 4  free a library, 8 bytes: 0 u64 module handle (honoured only for
//           a library the receiver loaded itself)
//   code 5  history request: 0 u16 kind;
//           kind 8:   2 u32 card window (0 the active card); 6 HistoryEvent
//           kind 150: 2 char[144] database file name; 146 HistoryEvent
//   code 6  a HistoryEvent
//   code 7  4 bytes: 0 u32 program addressed
//   code 8, 9  dock / undock, 12 bytes: 0 u32 program addressed; 4 u32
//           asking window (the window that gets the code-10 answer); 8 u32
//           docking status window or 0
//   code 10 answer to code 8 or 9, 82 bytes: 0 u32 answering program; 4 u32
//           asking window; 8 u32 answering frame; 12 u32 status window;
//           16 u16 result (0 done, 1 failed, 2 not done: the mail library
//           answered 0, as after Cancel, 3 refused: the docking state does
//           not allow it); 18 char[64] text, NUL-terminated. Sent to the
//           asking window.
//   code 11 docking participation query, 8 bytes: 0 u32 program; 4 u32
//           frame (answer: a participant replies with its frame filled in)
//   code 12 docking state changed, 14 bytes: 0 u32 program; 4 u32 asking
//           window; 8 u32 status window; 12 u16 0 = refresh
//   code 13, 14  no record
//   code 15 unread mail, 2 bytes: 0 u16 answer word, 0 from the asker; the
//           mail program replies with 1 while it checks for new mail, else
//           0 (see MailCheckRunning)
//
// HistoryEvent: 63-byte header and data:
//   0 i32 record address; 4 i32 contact address; 8 i32 day number;
//   12 i16 time; 14 char[9] user; 23 u16 kind; 25 u16 subkind;
//   27 30 zero bytes; 57 i32 owning program; 61 u16 data length; 63 data
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "common/programs.h"

namespace suitemsg {

enum Code : uint32_t {
    kPresence = 0,
    kStarted = 1,
    kEnding = 2,
    kFreeLibrary = 4,
    kHistoryEvent = 5,
    kOpenHistoryItem = 6,
    kDockPreferences = 7,
    kDock = 8,
    kUndock = 9,
    kDockAnswer = 10,
    kDockQuery = 11,
    kDockChanged = 12,
    kRetitle = 13,
    kLiveness = 14,
    kUnreadMail = 15,
};

constexpr char kMessageName[] = "CVNMESSAGE";
constexpr char kTimerMessageName[] = "CVNTIMERMESSAGE";

// Program number 0: the macro manager.
constexpr uint32_t kProgramMacro = 0;
constexpr uint32_t kAnyProgram = 0xFFFFFFFFu;

// The frames of the suite's programs, by window class.
struct FrameClass {
    uint32_t program;
    const char* className;
    const char* module;      // program's module (and DDE service) name
    const char* executable;  // in the program directory
};
inline constexpr FrameClass kFrameClasses[] = {
    {kProgramContact, "CvnCardFrame", "ZCONTACT", "ZCONTACT.EXE"},
    {kProgramTimeManager, "ZTIMEMainClass", "ZTIME", "ZTIME.EXE"},
    {kProgramMail, "ZmailWClass", "ZMAIL", "ZMAIL.EXE"},
    {kProgramMacro, "CvnMacroFrame", "ZMACRO", "ZMACRO.EXE"},
};
// The entry of a program, or nullptr.
const FrameClass* FrameClassOf(uint32_t program);
// The entry of a window class name (compared without regard to case).
const FrameClass* FrameClassByName(std::string_view className);

// Upper bound of a record's size; anything larger is refused.
constexpr size_t kMaxRecord = 65536 + 256;

// --- records ---------------------------------------------------------------

struct ProgramIdentity {
    using Program = codec::Field<0, 4>;
    using Module = codec::Field<4, 17>;
    static constexpr size_t kSize = codec::end_of<Module>;
};
static_assert(ProgramIdentity::kSize == 21);

struct PresenceQuery {
    using Program = codec::Field<0, 4>;
    using Frame = codec::Field<4, 4>;
    using One = codec::Field<8, 2>;
    using Ready = codec::Field<10, 2>;
    static constexpr size_t kSize = codec::end_of<Ready>;
};
static_assert(PresenceQuery::kSize == 12);

struct FreeLibraryRecord {
    using ModuleLow = codec::Field<0, 4>;
    using ModuleHigh = codec::Field<4, 4>;
    static constexpr size_t kSize = codec::end_of<ModuleHigh>;
};
static_assert(FreeLibraryRecord::kSize == 8);

struct AddressedRecord {  // code 7
    using Program = codec::Field<0, 4>;
    static constexpr size_t kSize = codec::end_of<Program>;
};

struct DockRequest {  // codes 8, 9
    using Program = codec::Field<0, 4>;
    using AskingWindow = codec::Field<4, 4>;
    using StatusWindow = codec::Field<8, 4>;
    static constexpr size_t kSize = codec::end_of<StatusWindow>;
};
static_assert(DockRequest::kSize == 12);

struct DockAnswer {  // code 10
    using Program = codec::Field<0, 4>;
    using AskingWindow = codec::Field<4, 4>;
    using Frame = codec::Field<8, 4>;
    using StatusWindow = codec::Field<12, 4>;
    using Result = codec::Field<16, 2>;
    using Text = codec::Field<18, 64>;
    static constexpr size_t kSize = codec::end_of<Text>;
};
static_assert(DockAnswer::kSize == 82);

struct DockQuery {  // code 11
    using Program = codec::Field<0, 4>;
    using Frame = codec::Field<4, 4>;
    static constexpr size_t kSize = codec::end_of<Frame>;
};

struct DockChanged {  // code 12
    using Program = codec::Field<0, 4>;
    using AskingWindow = codec::Field<4, 4>;
    using StatusWindow = codec::Field<8, 4>;
    using Refresh = codec::Field<12, 2>;
    static constexpr size_t kSize = codec::end_of<Refresh>;
};
static_assert(DockChanged::kSize == 14);

struct UnreadMail {  // code 15
    using Answer = codec::Field<0, 2>;
    static constexpr size_t kSize = codec::end_of<Answer>;
};

struct HistoryEventHeader {
    using Record = codec::Field<0, 4>;
    using Contact = codec::Field<4, 4>;
    using Date = codec::Field<8, 4>;
    using Time = codec::Field<12, 2>;
    using User = codec::Field<14, 9>;
    using Kind = codec::Field<23, 2>;
    using Subkind = codec::Field<25, 2>;
    using Zero = codec::Field<27, 30>;
    using Program = codec::Field<57, 4>;
    using DataLength = codec::Field<61, 2>;
    static constexpr size_t kSize = codec::end_of<DataLength>;
};
static_assert(HistoryEventHeader::kSize == 63);

// The whole length of an event whose header is at p (63 + data length).
inline size_t HistoryEventSize(const uint8_t* header) {
    return HistoryEventHeader::kSize + codec::get<HistoryEventHeader::DataLength>(header);
}
// True when bytes hold exactly one whole event.
bool CheckHistoryEvent(const uint8_t* data, size_t size);

enum HistoryRequestKind : uint16_t { kHistoryForCard = 8, kHistoryForDatabase = 150 };

struct HistoryRequestCard {
    using Kind = codec::Field<0, 2>;
    using Card = codec::Field<2, 4>;
    static constexpr size_t kEventOffset = codec::end_of<Card>;  // 6
};
struct HistoryRequestDatabase {
    using Kind = codec::Field<0, 2>;
    using Database = codec::Field<2, 144>;
    static constexpr size_t kEventOffset = codec::end_of<Database>;  // 146
};
static_assert(HistoryRequestDatabase::kEventOffset == 146);

struct HistoryRequest {
    uint16_t kind = 0;
    uint32_t card = 0;         // kind 8
    std::string database;      // kind 150
    const uint8_t* event = nullptr;  // into the parsed bytes
    size_t eventSize = 0;
};
// Builds a code-5 record. False when the event is not whole or the
// database name does not fit (a name is never cut).
bool BuildHistoryForCard(uint32_t card, const uint8_t* event, size_t eventSize,
                         std::vector<uint8_t>* out);
bool BuildHistoryForDatabase(std::string_view database, const uint8_t* event, size_t eventSize,
                             std::vector<uint8_t>* out);
// Parses a code-5 record; false on any damage (unknown kind, short record,
// an event whose data length does not match the bytes received).
bool ParseHistoryRequest(const uint8_t* data, size_t size, HistoryRequest* out);

std::vector<uint8_t> BuildProgramIdentity(uint32_t program, std::string_view module);

}  // namespace suitemsg

#ifdef _WIN32
#include <windows.h>

namespace suitemsg {

constexpr ULONG_PTR kReplyFlag = 0x80000000u;

// RegisterWindowMessage of both names; false when either fails.
bool RegisterMessages();
UINT CvnMessage();       // 0 before RegisterMessages
UINT CvnTimerMessage();

// A suite message as a frame received it.
struct Received {
    HWND replyTo = nullptr;  // the sender's reply window
    uint32_t code = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};
// For WM_COPYDATA in a frame's procedure: true when it holds a suite
// message (a reply or an oversized record is not one).
bool Decode(WPARAM wParam, LPARAM lParam, Received* out);
// Sends the filled record back to the waiting sender.
bool Reply(const Received& in, const void* data, size_t size);

struct Answer {
    HWND frame = nullptr;
    LRESULT result = 0;
    bool delivered = false;     // the frame handled the message
    bool replied = false;
    std::vector<uint8_t> reply; // the record the frame sent back
};
// Sends to one window. False when it could not be delivered.
bool Send(HWND target, uint32_t code, const void* record, size_t size, Answer* answer = nullptr);
// The top-level frames of the suite (of one program, or kAnyProgram).
std::vector<HWND> FindFrames(uint32_t program = kAnyProgram);
// Sends to every frame of FindFrames(program) except `except`, one after the
// other; one Answer per frame.
std::vector<Answer> Broadcast(uint32_t code, const void* record, size_t size,
                              uint32_t program = kAnyProgram, HWND except = nullptr);
// Posts CVNTIMERMESSAGE (wParam = sender) to every frame of the suite.
void BroadcastTimerMessage(HWND senderFrame);

// The answers of a code-15 broadcast: true when no frame returned nonzero
// and a reply carried a nonzero answer word (the mail program is checking
// for new mail).
bool MailCheckRunning(const std::vector<Answer>& answers);

// Handles as they travel in records.
inline uint32_t WireWindow(HWND w) { return static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(w)); }
inline HWND WindowFromWire(uint32_t v) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(v)); }

}  // namespace suitemsg
#endif
