// The macro function table, argument readers, inserts and variable answers
// (macrocall.h).
#include "timemgr/automation/logic/macrocall.h"

#include <algorithm>
#include <cstring>

#include "common/programs.h"
#include "common/suitemsg.h"
#include "platform/cvnappdb.h"
#include "timemgr/automation/logic/execnames.h"
#include "timemgr/views/resource.h"

namespace timemgr::automation {

namespace {

using M = MacroAction;
// The kShow rows carry these in their value field and Run hands them to ShowWindow unchanged, so
// they must stay equal to SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED and SW_RESTORE.
constexpr int16_t kShowMaximized = 3, kShowMinimized = 2, kRestore = 9;  // SW_ values

// Rows must stand in strictly ascending number order. What value means depends on the action: a
// signed step for the moves (1003 carries -7, a week back), a command id for kMenu, a show value
// for kShow. A number in a gap, such as 1062, has no row and so ends as a bad call.
constexpr MacroFunction kFunctions[] = {
    {1000, M::kMoveDays, 1, 0},
    {1001, M::kMoveDays, -1, 0},
    {1002, M::kMoveDays, 7, 0},
    {1003, M::kMoveDays, -7, 0},
    {1004, M::kMoveMonths, 1, 0},
    {1005, M::kMoveMonths, -1, 0},
    {1006, M::kMoveYears, 1, 0},
    {1007, M::kMoveYears, -1, 0},
    {1050, M::kNewCalendar, 0, 0},
    {1051, M::kOpenCalendar, 0, 0},
    {1052, M::kReindex, 0, 0},
    {1053, M::kMenu, CMD_PRINT, 0},
    {1054, M::kNothing, 0, 0},
    {1055, M::kNothing, 0, 0},
    {1056, M::kNothing, 0, 0},
    {1057, M::kNothing, 0, 0},
    {1058, M::kNothing, 0, 0},
    {1059, M::kNothing, 0, 0},
    {1060, M::kConvert, 0, 0},
    {1061, M::kMerge, 0, 0},
    {1100, M::kMenu, CMD_INSERT, 0},
    {1101, M::kInsertAppointment, 0, kPlain},
    {1102, M::kInsertAppointment, 0, kTentative},
    {1103, M::kInsertTask, 0, kPlain},
    {1104, M::kInsertTask, 0, kTentative},
    {1105, M::kMenu, CMD_EDIT, 0},
    {1106, M::kMenu, CMD_DELETE, 0},
    {1107, M::kMenu, CMD_DELETE_RANGE, 0},
    {1108, M::kDeleteAppRange, 0, 0},
    {1109, M::kDeleteTaskRange, 0, 0},
    {1110, M::kReschedule, 0, 0},
    {1111, M::kMenu, CMD_RESCHEDULE, 0},
    {1112, M::kDelegate, 0, 0},
    {1113, M::kMenu, CMD_DELEGATE, 0},
    {1114, M::kSetAlarm, 0, 0},
    {1115, M::kMenu, CMD_ALARM, 0},
    {1116, M::kMenu, CMD_CANCEL_ITEM, 0},
    {1117, M::kMenu, CMD_DONE, 0},
    {1118, M::kNothing, 0, 0},
    {1119, M::kMenu, CMD_TYPES, 0},
    {1120, M::kEditType, 0, 0},
    {1121, M::kMenu, CMD_HOLIDAYS, 0},
    {1122, M::kEditHoliday, 0, 0},
    {1123, M::kMenu, CMD_CUT, 0},
    {1124, M::kMenu, CMD_COPY, 0},
    {1125, M::kMenu, CMD_PASTE, 0},
    {1126, M::kDrag, 0, kPlain},
    {1127, M::kDrag, 0, kCopy},
    {1128, M::kResize, 0, 0},
    {1129, M::kInsertAppointment, 0, kLinked},
    {1130, M::kInsertTask, 0, kLinked},
    {1131, M::kMenu, CMD_REPEATING, 0},
    {1132, M::kMenu, CMD_NOTES, 0},
    {1133, M::kDayNotesClear, 0, 0},
    {1134, M::kDayNotesSet, 0, 0},
    {1135, M::kDayNotesAppend, 0, 0},
    {1136, M::kDayNotesGet, 0, 0},
    {1150, M::kMenu, CMD_SEARCH_TEXT, 0},
    {1151, M::kSearchAppointments, 0, 0},
    {1152, M::kSearchTasks, 0, 0},
    {1153, M::kFindFreeTime, 0, 0},
    {1154, M::kMenu, CMD_SEARCH_FREE, 0},
    {1200, M::kMenu, CMD_VIEW_DAILY, 0},
    {1201, M::kMenu, CMD_VIEW_MONTHLY, 0},
    {1202, M::kMenu, CMD_VIEW_YEARLY, 0},
    {1203, M::kMenu, CMD_VIEW_TASKS, 0},
    {1204, M::kMenu, CMD_VIEW_FREE, 0},
    {1205, M::kAnotherUser, 0, 0},
    {1206, M::kMenu, CMD_TODAY, 0},
    {1207, M::kSetDate, 0, 0},
    {1208, M::kMenu, CMD_SORT_DATE, 0},
    {1209, M::kMenu, CMD_SORT_PRIORITY, 0},
    {1210, M::kMenu, CMD_VIEW_WEEKLY, 0},
    {1211, M::kMenu, CMD_VIEW_PEOPLE, 0},
    {1212, M::kMenu, CMD_LINKED_CONTACT, 0},
    {1213, M::kMenu, CMD_SELECT_USERS, 0},
    {1250, M::kMenu, CMD_WINDOW_NEW, 0},
    {1251, M::kMenu, CMD_CASCADE, 0},
    {1252, M::kMenu, CMD_TILE_VERTICAL, 0},
    {1253, M::kMenu, CMD_TILE_HORIZONTAL, 0},
    {1254, M::kMenu, CMD_ARRANGE, 0},
    {1255, M::kActivate, 0, 0},
    {1256, M::kShow, kShowMaximized, 0},
    {1257, M::kShow, kShowMinimized, 0},
    {1258, M::kShow, kRestore, 0},
    {1259, M::kToolbar, 0, 0},
    {1300, M::kMenu, CMD_HELP_CONTENTS, 0},
};

// Compares each row with the one before it. Because the test is >=, a repeated number fails just
// as a misplaced one does.
constexpr bool Ascending() {
    for (size_t i = 1; i < std::size(kFunctions); ++i)
        if (kFunctions[i - 1].number >= kFunctions[i].number) return false;
    return true;
}
// Stops the build when a new row is out of place; otherwise the binary search in MacroFindFunction
// could miss numbers that are in the table.
static_assert(Ascending(), "the function table is looked up by halves");

// Copies at most kNameSize - 1 bytes and writes no NUL, so the field must be at least kNameSize
// wide and already zeroed. The builders below meet this by starting from zero-filled buffers; over
// an older, longer name the tail of that name would remain.
void PutName(uint8_t* field, std::string_view name) {
    const size_t n = std::min(name.size(), cvnappdb::kNameSize - 1);
    std::memcpy(field, name.data(), n);
}

}  // namespace

const MacroFunction* MacroFindFunction(uint32_t number) {
    // Row numbers are 16 bits wide, so nothing larger can match.
    if (number > 0xFFFFu) return nullptr;
    auto it = std::lower_bound(std::begin(kFunctions), std::end(kFunctions), number,
                               [](const MacroFunction& f, uint32_t n) { return f.number < n; });
    // The search gives the first row not below the number, hence the test for equality: 1062 lands
    // on row 1100 and gives nullptr, 1301 lands on the end. A row found lives in the static table,
    // so callers may keep the pointer.
    return it != std::end(kFunctions) && it->number == number ? &*it : nullptr;
}

// The pointer leads into call.args and is good only as long as they are. Callers pass a nullptr
// straight on, since each reader below turns it into its default.
const talk::Value* MacroArgAt(const talk::CallView& call, size_t n) {
    return n < call.args.size() ? &call.args[n] : nullptr;
}

int16_t MacroArgInt(const talk::Value* arg, int16_t fallback) {
    // A NUMBER is an 8-byte double; a left-out argument has no bytes and stops here. The fallback
    // also serves when NumberToInt16 yields no value.
    if (!arg || arg->data.size() < 8) return fallback;
    return talk::NumberToInt16(talk::ReadDouble(arg->data.data())).value_or(fallback);
}

uint32_t MacroArgLong(const talk::Value* arg, uint32_t fallback) {
    // Only a missing or short value takes the fallback; a date given as 0 stays 0. Bytes after the
    // fourth are ignored.
    return arg && arg->data.size() >= 4 ? codec::get_u32(arg->data.data(), 0) : fallback;
}

uint16_t MacroArgWord(const talk::Value* arg, uint16_t fallback) {
    return arg && arg->data.size() >= 2 ? codec::get_u16(arg->data.data(), 0) : fallback;
}

// The value need not contain a NUL; without one all its bytes count. Text over the limit is cut,
// not refused: 12 bytes with a NUL at index 5 and maxChars 80 give 5 characters.
std::string MacroArgText(const talk::Value* arg, size_t maxChars) {
    if (!arg) return {};
    const auto* p = reinterpret_cast<const char*>(arg->data.data());
    const size_t size = arg->data.size();
    // An empty value may have a null data pointer, which memchr must not be given even for a
    // length of 0.
    const void* nul = size ? std::memchr(p, 0, size) : nullptr;
    const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : size;
    return std::string(p, std::min(n, maxChars));
}

std::optional<AppImage> BuildInsertedAppointment(const ItemInsert& in, std::string_view owner,
                                                 std::string_view setBy, const InsertSettings& settings) {
    // Checked before anything is built, so the casts to 16 bits below cannot wrap the start or the
    // end.
    if (in.start < 0 || in.start > kLastMinute) return std::nullopt;
    // 600 + 90 ends at 690, while 1400 + 60 is held at 1439, so an appointment does not run past
    // midnight. A start of 0 ends at 0 whatever the length.
    const int32_t end = in.start == 0 ? 0 : std::clamp(in.start + in.length, int32_t{0}, kLastMinute);
    // Only the low 8 bits of the type survive: 258 is stored as 2. Callers that need a range check
    // must make it before this.
    uint16_t flags = static_cast<uint16_t>((in.type & 0xFF) << cvnappdb::kFlagTypeShift);
    if (in.variant == kTentative) flags |= cvnappdb::kFlagTentative;
    if (in.variant == kLinked) flags |= cvnappdb::kFlagLinked;
    if (settings.alarmNew) flags |= cvnappdb::kFlagAlarm;
    // Zero-filled because PutName relies on it for the closing NUL, and because fields not set
    // below are to read as 0.
    AppImage r{};
    using R = cvnappdb::AppRecord;
    codec::put<R::Date>(r.data(), in.date);
    // An inserted appointment covers a single day, so both dates are the same.
    codec::put<R::EndDate>(r.data(), in.date);
    codec::put<R::Start>(r.data(), static_cast<uint16_t>(in.start));
    codec::put<R::End>(r.data(), static_cast<uint16_t>(end));
    codec::put<R::Flags>(r.data(), flags);
    // The lead is stored even when the alarm flag is off.
    codec::put<R::AlarmLead>(r.data(), static_cast<uint16_t>(settings.alarmLead));
    PutName(r.data() + R::Owner::offset, owner);
    PutName(r.data() + R::SetBy::offset, setBy);
    return r;
}

AppImage BuildInsertedTask(const ItemInsert& in, std::string_view owner, std::string_view setBy) {
    // A priority of 0, which a macro call without that argument passes, becomes 1; 9 becomes 4.
    const int32_t priority = std::clamp(in.priority, int32_t{1}, int32_t{4});
    // Type and priority share one word. Priority is stored less one, so type 2 with priority 3
    // puts 2 in the high byte and 2 in the lowest bits.
    uint16_t flags = static_cast<uint16_t>(((in.type & 0xFF) << cvnappdb::kFlagTypeShift) | (priority - 1));
    if (in.variant == kTentative) flags |= cvnappdb::kFlagTentative;
    if (in.variant == kLinked) flags |= cvnappdb::kFlagLinked;
    AppImage r{};
    using T = cvnappdb::TaskRecord;
    codec::put<T::Commence>(r.data(), in.date);
    codec::put<T::Due>(r.data(), in.completion);
    codec::put<T::Flags>(r.data(), flags);
    PutName(r.data() + T::Owner::offset, owner);
    PutName(r.data() + T::SetBy::offset, setBy);
    return r;
}

std::vector<uint8_t> BuildLinkedHistoryEvent(const LinkedContact& contact, uint16_t kind, uint32_t date,
                                             int16_t start, std::string_view user, std::string_view oneLineText) {
    using H = suitemsg::HistoryEventHeader;
    // The length field is 16 bits and counts the NUL too: 65,534 characters plus 1 is 65,535, the
    // most it can hold. Longer text is cut.
    const std::string_view text = oneLineText.substr(0, 0xFFFEu);
    // The extra zero byte is the text's NUL, which the memcpy at the end leaves alone. A text of 5
    // characters makes 63 + 5 + 1 = 69 bytes.
    std::vector<uint8_t> e(H::kSize + text.size() + 1, 0);
    codec::put<H::Record>(e.data(), static_cast<uint32_t>(contact.recordNumber));
    codec::put<H::Contact>(e.data(), static_cast<uint32_t>(contact.contactNumber));
    codec::put<H::Date>(e.data(), date);
    codec::put<H::Time>(e.data(), static_cast<uint16_t>(start));
    PutName(e.data() + H::User::offset, user);
    codec::put<H::Kind>(e.data(), kind);
    codec::put<H::Program>(e.data(), kProgramTimeManager);
    // Must agree with the bytes that follow the header, NUL included.
    codec::put<H::DataLength>(e.data(), static_cast<uint16_t>(text.size() + 1));
    std::memcpy(e.data() + H::kSize, text.data(), text.size());
    return e;
}

std::array<uint8_t, ContactLinkBlock::kSize> BuildLinkedItemLink(const LinkedContact& contact, uint16_t itemKind,
                                                                 uint32_t itemNumber, std::string_view owner,
                                                                 uint32_t date, int16_t start) {
    using L = ContactLinkBlock;
    std::array<uint8_t, L::kSize> b{};
    // Cut to one less than the field's width, which leaves room for a NUL.
    codec::put_text<L::Database>(b.data(), std::string_view(contact.database).substr(0, L::Database::width - 1));
    // The block carries two pairs of numbers for the contact: proid and conid here, recordNumber
    // and contactNumber at the end. The history event takes only the second pair, so the two must
    // not be swapped.
    codec::put<L::RecordId>(b.data(), static_cast<uint32_t>(contact.proid));
    codec::put<L::ContactId>(b.data(), static_cast<uint32_t>(contact.conid));
    codec::put<L::ItemKind>(b.data(), itemKind);
    codec::put<L::ItemNumber>(b.data(), itemNumber);
    PutName(b.data() + L::ItemOwner::offset, owner);
    codec::put<L::ItemDate>(b.data(), date);
    codec::put<L::ItemStart>(b.data(), static_cast<uint16_t>(start));
    codec::put<L::RecordNumber>(b.data(), static_cast<uint32_t>(contact.recordNumber));
    codec::put<L::ContactNumber>(b.data(), static_cast<uint32_t>(contact.contactNumber));
    return b;
}

std::vector<uint8_t> MacroVariableReply(std::span<const uint8_t> request, const VariableFacts* facts) {
    const std::optional<talk::VariableView> v = talk::ReadVariable(request);
    // A request that cannot be read still gets an answer, under whatever call id CallIdOf finds in
    // its raw bytes.
    const uint16_t callId = v ? v->callId : talk::CallIdOf(request);
    if (!v || !facts) return talk::WriteReply(callId, talk::kBadCall);
    // Stays empty for an unknown variable, and also when WriteReply cannot write the value; both
    // then end as kBadCall in the last line.
    std::optional<std::vector<uint8_t>> reply;
    switch (v->variable) {
    case 100: reply = talk::WriteReply(callId, talk::kDone, talk::TypedValue::String(facts->fileName)); break;
    case 101: reply = talk::WriteReply(callId, talk::kDone, talk::TypedValue::String(facts->description)); break;
    case 102: reply = talk::WriteReply(callId, talk::kDone, talk::TypedValue::Date(facts->date)); break;
    case 103: reply = talk::WriteReply(callId, talk::kDone, talk::TypedValue::Number(facts->viewKind)); break;
    default: break;
    }
    return reply ? std::move(*reply) : talk::WriteReply(callId, talk::kBadCall);
}

}  // namespace timemgr::automation
