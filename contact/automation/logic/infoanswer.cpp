// CVNINFO answers (see infoanswer.h).
#include "contact/automation/logic/infoanswer.h"

#include <algorithm>
#include <cstdio>

#include "common/bytecodec.h"
#include "platform/cvndb.h"

namespace contact::automation {

namespace {

// An empty span gives a bare length of 0, which the callers use as the answer when there is
// nothing to send.
Answer LengthAnswer(std::span<const uint8_t> bytes) {
    Answer a(LengthAnswerLayout::kSize + bytes.size());
    codec::put<LengthAnswerLayout::Length>(a.data(), static_cast<uint16_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), a.begin() + LengthAnswerLayout::kSize);
    return a;
}

// Indexed by the number of a FieldRole, so the order here must follow that enum.
constexpr cvndb::SpecialField kRoleSpecial[kFieldRoleCount] = {
    cvndb::kCompany, cvndb::kContactName, cvndb::kPhone, cvndb::kFax,
    cvndb::kEmail,   cvndb::kTelex,       cvndb::kAppointment,
};

// Maps a special field to its field number; a null table or a number outside the field range gives
// -1, which callers take as "no such field".
int FieldOf(const int16_t* special, int which) {
    int f = special ? special[which] : -1;
    return f >= 0 && f < kInfoFieldCount ? f : -1;
}

}  // namespace

Answer TextAnswer(std::string_view text) {
    Answer a(text.begin(), text.end());
    a.push_back(0);
    return a;
}

Answer NumberAnswer(int32_t value) {
    // The longest value, "-2147483648", needs 12 bytes with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return TextAnswer(text);
}

Answer CountsAnswer(int32_t records, int32_t contacts) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld,%ld", static_cast<long>(records), static_cast<long>(contacts));
    return TextAnswer(text);
}

// With all set, each text ends in a NUL and one more closes the list: "A" and "B" become A 0 B 0
// 0, and an empty list is a single 0. Otherwise text is called just for an index within the count.
Answer ListAnswer(bool all, int index, int count, const std::function<std::string(int)>& text) {
    if (!all) return index >= 0 && index < count ? TextAnswer(text(index)) : EmptyAnswer();
    Answer a;
    for (int i = 0; i < count; ++i) {
        std::string t = text(i);
        a.insert(a.end(), t.begin(), t.end());
        a.push_back(0);
    }
    a.push_back(0);
    return a;
}

std::string DateText(int32_t day, int year, int month, int dayOfMonth) {
    if (day == 0) return {};
    char text[32];
    // Zero padding keeps the width fixed: 2026, 3, 5 gives "20260305".
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, dayOfMonth);
    return text;
}

Answer HistoryAnswer(std::optional<std::span<const uint8_t>> read) {
    if (!read || read->size() < HistoryHeadLayout::kSize) return LengthAnswer({});
    size_t length = HistoryHeadLayout::kSize + codec::get<HistoryHeadLayout::DataLength>(read->data());
    // The stored data length may exceed what was read, so the answer stops at the bytes at hand.
    return LengthAnswer(read->first(std::min(length, read->size())));
}

NoteStep NoteBlockStep(std::optional<std::span<const uint8_t, NoteBlockLayout::kSize>> block, int32_t record) {
    using B = NoteBlockLayout;
    NoteStep step;
    // A block owned by another record ends the walk with an empty answer, so a chain cannot lead
    // into foreign notes.
    if (!block || static_cast<int32_t>(codec::get<B::Owner>(block->data())) != record) {
        step.answer = LengthAnswer({});
        return step;
    }
    // Capped at the text field's width, since the stored length could otherwise reach past the
    // block.
    size_t length = std::min<size_t>(codec::get<B::Length>(block->data()), B::Text::width);
    step.answer = LengthAnswer(block->subspan(B::Text::offset, length));
    step.next = static_cast<int32_t>(codec::get<B::Next>(block->data()));
    return step;
}

int RoleField(const int16_t* special, FieldRole role) {
    return FieldOf(special, kRoleSpecial[static_cast<int>(role)]);
}

std::optional<std::string> RecordAddress::Text(AddressPart part, bool mail) const {
    // The street and mail fields of a part stand side by side in the header.
    int which = cvndb::kStreet1 + 2 * static_cast<int>(part) + (mail ? 1 : 0);
    // No field assigned gives nullopt, which differs from an assigned field whose text is empty.
    int field = FieldOf(special_, which);
    if (field < 0) return std::nullopt;
    return value_(field);
}

}  // namespace contact::automation
