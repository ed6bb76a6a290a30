// Texts of the mail program that need no window: the eight rotating text
// slots, the description of a view filter and of an item, the line ends of
// a loaded text, the text id of a mail store result, and the lines of the
// window list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct MailItemHeader;
struct MailItemBody;

namespace zmail {

// Loads string `id` into text (size bytes with the NUL); the length, 0 when none.
using TextLoader = std::function<int(unsigned id, char* text, int size)>;

// MailLoadText's slots: slots 1 to 8 each keep the text last loaded into
// them until the slot is loaded again or a slot-0 load frees them all;
// slot 0 loads into the one shared buffer (which MailItemDescription also
// uses); a slot above 8 gives an empty text.
class TextSlots {
public:
    static constexpr int kSlots = 8;
    static constexpr int kTextSize = 255;

    explicit TextSlots(TextLoader loader) : loader_(std::move(loader)) {}
    const char* Load(unsigned id, int slot);
    // The shared buffer (slot 0's text).
    char* shared() { return shared_; }
    bool SlotHolds(int slot) const { return slot >= 1 && slot <= kSlots && slots_[slot - 1] != nullptr; }

private:
    TextLoader loader_;
    std::array<std::unique_ptr<char[]>, kSlots> slots_;
    char shared_[kTextSize] = {};
};

// The view filter record (138 bytes): 0 u16 kind; 2 u32 start day; 6 u32
// end day; 10 char[128] text.
struct ViewFilter {
    uint16_t kind = 0;  // 0 none, 1 sender, 2 recipient, 3 date, 4 subject
    int32_t from = 0;
    int32_t to = 0;
    std::string text;
};
constexpr size_t kViewFilterSize = 138;
ViewFilter ReadViewFilter(const uint8_t* record /*138 bytes*/);
void WriteViewFilter(const ViewFilter& f, uint8_t* record /*138 bytes*/);
// Equal as InboxApplyFilter compares them: the kind, for dates the two
// days, and the text without regard to case.
bool SameViewFilter(const ViewFilter& a, const ViewFilter& b);

// MailFilterDescription: what follows a window title for the filter.
// `text` gives a string-table text, `date` a day as STRDATE style 1 writes it.
std::string FilterDescription(const ViewFilter& f, const std::function<std::string(unsigned)>& text,
                              const std::function<std::string(int32_t)>& date);

// MailItemDescription from the records: the subject of a note, or text 576
// ("Phone Message: from %s\n") with the caller of a phone message; at most
// 254 characters.
std::string ItemDescription(const MailItemHeader* header, const MailItemBody* body, const char* phoneFormat);
// The same from the item form's texts (a subject or, for the phone form, a caller).
std::string ItemDescriptionOfForm(bool phoneForm, std::optional<std::string_view> subjectOrCaller,
                                  const char* phoneFormat);

// MailStripCarriageReturns: removes every CR in place, never splitting a
// double-byte character (isLead tells a lead byte; nullptr: none).
void StripCarriageReturns(char* text, bool (*isLead)(unsigned char) = nullptr);

// MailSendResultText: the text id of a mail store result.
unsigned SendResultText(int result);

// Window-list lines of the setting slots 47-54: "%s %d %d %d %d %d", a
// folder's file name and its five placement words. Read from the end, so
// a file name with blanks stays whole.
struct WindowListLine {
    std::string file;
    std::array<int, 5> place{};
};
std::optional<WindowListLine> ParseWindowListLine(std::string_view line);
std::string FormatWindowListLine(const WindowListLine& l);

}  // namespace zmail
