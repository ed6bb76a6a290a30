/*
 * Carries out a macro's numbered built-in functions and variables. A call takes its arguments
 * through Args, which checks or converts them and supplies defaults, works on them itself or hands
 * them to the MacBuiltinHost, and puts a result code and value into the reply. Menus and channels
 * are blocks owned by the macro values that name them; the tables here hold weak references, so an
 * id is free again once its last value is gone. A failed operation still returns true with a code,
 * while false means an unknown number or no menu id left.
 */
#include "macro/run/logic/builtins.h"

#include <algorithm>
#include <cctype>

#include "macro/engine/env.h"
#include "macro/engine/picture.h"

namespace zmacro {

namespace {

constexpr size_t kTextMax = 127;
constexpr size_t kClipboardMax = 8191;
constexpr size_t kFileNameMax = 79;
constexpr size_t kDdeNameMax = 63;
constexpr char kMenuExt[] = ".MMN";

// Takes the call's arguments in order, one per format letter. An omitted
// argument, or one that cannot be taken as the letter's type, leaves the
// default.
class Args {
public:
    Args(MacroEnv& env, const std::vector<MacroValue>& values, const std::vector<bool>& omitted)
        : env_(env), values_(values), omitted_(omitted) {}

    // A text longer than max is cut, not refused, and the default is cut in the same way.
    std::string text(std::string def = {}, size_t max = kTextMax) {
        MacroValue v;
        if (take(mtype::kString, &v)) def = MacValueText(v);
        if (def.size() > max) def.resize(max);
        return def;
    }
    // The value is narrowed to 16 bits, so an argument arrives as -32768 to 32767; the default is
    // returned as given.
    int number(int def) {
        MacroValue v;
        return take(mtype::kNumber, &v) ? static_cast<int16_t>(MacCutToInt(MacValueGetDouble(v))) : def;
    }
    int32_t day(int32_t def) {
        MacroValue v;
        return take(mtype::kDate, &v) ? MacValueGetDay(v) : def;
    }
    int16_t minutes(int16_t def) {
        MacroValue v;
        return take(mtype::kTime, &v) ? MacValueGetMinutes(v) : def;
    }
    uint16_t flag(uint16_t def) {
        MacroValue v;
        return take(mtype::kFlag, &v) ? MacValueGetWord(v) : def;
    }
    // A MENU argument as it is (no conversion); null when absent.
    const MacroValue* handle(MacroTypeCode type) {
        const size_t i = next_++;
        if (i >= values_.size() || (i < omitted_.size() && omitted_[i]) || values_[i].type != type) return nullptr;
        return &values_[i];
    }

private:
    bool take(MacroTypeCode type, MacroValue* out) {
        // next_ advances before any test: with the first argument omitted, the first take leaves
        // the default and the second still reads values_[1]. omitted_ may be shorter than values_;
        // positions beyond its end count as given.
        const size_t i = next_++;
        if (i >= values_.size() || (i < omitted_.size() && omitted_[i])) return false;
        if (values_[i].type == mtype::kNone) return false;
        MacroValue v;
        // Converts a copy, so the macro's own value keeps its type. *out is written only if the
        // copy ends up with the type asked for.
        if (!MacValueCopy(v, values_[i]) || !MacValueConvertTo(env_, v, type) || v.type != type) return false;
        *out = std::move(v);
        return true;
    }

    MacroEnv& env_;
    const std::vector<MacroValue>& values_;
    const std::vector<bool>& omitted_;
    size_t next_ = 0;
};

std::string Lower(std::string s) {
    // tolower is defined only for EOF and the values of unsigned char; a plain char above 127 can
    // be negative, hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void Reply(MacBuiltinReply* r, uint16_t code, MacroValue value = {}) {
    r->code = code;
    r->value = std::move(value);
}

}  // namespace

std::string MacTextLeft(const std::string& text, int n) {
    // A negative n must be caught here, since as size_t it would be huge and give the whole text,
    // as an n beyond the end does.
    if (n <= 0) return {};
    return text.substr(0, static_cast<size_t>(n));
}

std::string MacTextRight(const std::string& text, int n) {
    if (n <= 0) return {};
    // The minimum keeps the subtraction from wrapping: "macro" with n = 2 starts at 5 - 2 = 3 and
    // gives "ro", with n = 9 it starts at 0.
    const size_t k = std::min(text.size(), static_cast<size_t>(n));
    return text.substr(text.size() - k);
}

// start counts from 1, and anything lower means the first character; a count of 0 means up to the
// end. "macro" with 2 and 3 starts at index 1 and gives "acr", with 2 and 0 it gives "acro".
std::string MacTextMid(const std::string& text, int start, int count) {
    if (count < 0) return {};
    const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
    if (from >= text.size()) return {};
    return count == 0 ? text.substr(from) : text.substr(from, static_cast<size_t>(count));
}

namespace {

// A new block in a table of MENU or DDE values and the value naming it; ids
// go round 1 .. 65535, skipping those still in use. No type when all are.
template <class Block>
MacroValue NewValue(std::map<uint16_t, std::weak_ptr<Block>>& table, uint16_t& next, MacroTypeCode type,
                    std::shared_ptr<Block> block) {
    for (int tries = 0; tries < 65535; ++tries) {
        // After 65535 comes 1: 0 is not handed out and can stand for no channel, as in the failed
        // reply of 9060. Searching on from the last id also delays the reuse of one just freed.
        next = static_cast<uint16_t>(next == 65535 ? 1 : next + 1);
        auto it = table.find(next);
        if (it != table.end() && !it->second.expired()) continue;
        table[next] = block;
        MacroValue v = MacValueWord(type, next);
        v.block = std::move(block);
        return v;
    }
    return {};
}

// The block a value of the type names: its id in the table, naming the
// value's own block.
template <class Block>
std::shared_ptr<Block> BlockOf(const std::map<uint16_t, std::weak_ptr<Block>>& table, MacroTypeCode type,
                               const MacroValue& v) {
    if (v.type != type) return nullptr;
    auto it = table.find(MacValueGetWord(v));
    if (it == table.end()) return nullptr;
    std::shared_ptr<Block> block = it->second.lock();
    // The id alone is not enough, because ids are reused: the value must also hold the very block
    // that the table lists under it. The lock gives the caller a share, so the block lives while
    // it is used.
    return block && block == v.block ? block : nullptr;
}

}  // namespace

MacroValue MacBuiltins::new_menu() {
    return NewValue(menus_, next_menu_, mtype::kMenu, std::make_shared<MacroMenu>());
}

std::shared_ptr<MacroMenu> MacBuiltins::menu_of(const MacroValue& v) const {
    return BlockOf(menus_, mtype::kMenu, v);
}

MacroValue MacBuiltins::new_channel(const std::string& service, const std::string& topic) {
    auto channel = std::make_shared<MacroDdeChannel>();
    channel->service = service;
    channel->topic = topic;
    return NewValue(channels_, next_channel_, mtype::kDde, std::move(channel));
}

std::shared_ptr<MacroDdeChannel> MacBuiltins::channel_of(const MacroValue& v) const {
    return BlockOf(channels_, mtype::kDde, v);
}

bool MacBuiltins::call(MacroEnv& env, uint32_t number, const std::vector<MacroValue>& values,
                       const std::vector<bool>& omitted, MacBuiltinHost& host, MacBuiltinReply* r) {
    // Args hands out arguments in the order of reading, so each case reads them in the order in
    // which the macro lists them. A case that does not call Reply leaves the freshly reset reply
    // as its answer.
    Args a(env, values, omitted);
    *r = MacBuiltinReply{};
    switch (number) {
    case 9000: {
        // Read in a statement of its own: C++ leaves open the order in which a call's arguments
        // are evaluated, so two reads inside one call could swap caption and text.
        const std::string caption = a.text(env.text(116));
        host.box(MacBox::kMessage, caption, a.text());
        return true;
    }
    case 9001: host.beep(); return true;
    case 9002: {
        const std::string caption = a.text(env.text(117));
        switch (host.box(MacBox::kYesNoCancel, caption, a.text())) {
        case MacBoxAnswer::kYes: Reply(r, kResultYes); break;
        case MacBoxAnswer::kNo: Reply(r, kResultNo); break;
        case MacBoxAnswer::kCancel: Reply(r, kResultCancelNo); break;
        default: break;
        }
        return true;
    }
    case 9003: {
        const std::string caption = a.text(env.text(117));
        if (host.box(MacBox::kOkCancel, caption, a.text()) == MacBoxAnswer::kCancel) Reply(r, kResultCancelled);
        return true;
    }
    case 9004: {
        const std::string caption = a.text(env.text(118));
        std::string typed;
        const bool ok = host.input_text(caption, a.text(), &typed);
        if (typed.size() > kTextMax) typed.resize(kTextMax);
        Reply(r, ok ? kResultOk : kResultCancelled, MacValueString(ok ? typed : std::string()));
        return true;
    }
    case 9005: {
        const std::string caption = a.text(env.text(119));
        int32_t day = 0;
        const bool ok = host.input_date(caption, a.text(), &day);
        Reply(r, ok ? kResultOk : kResultCancelled, MacValueDay(ok ? day : 0));
        return true;
    }
    case 9006: {
        const std::string caption = a.text(env.text(126));
        int16_t minutes = 0;
        const bool ok = host.input_time(caption, a.text(), &minutes);
        Reply(r, ok ? kResultOk : kResultCancelled, MacValueMinutes(ok ? minutes : 0));
        return true;
    }
    case 9010: {
        const std::string t = a.text();
        Reply(r, kResultOk, MacValueString(MacTextLeft(t, a.number(0))));
        return true;
    }
    case 9011: {
        const std::string t = a.text();
        Reply(r, kResultOk, MacValueString(MacTextRight(t, a.number(0))));
        return true;
    }
    case 9012: {
        const std::string t = a.text();
        // With both numbers omitted, start 1 and count 0 give the whole text.
        const int start = a.number(1);
        Reply(r, kResultOk, MacValueString(MacTextMid(t, start, a.number(0))));
        return true;
    }
    case 9013: Reply(r, kResultOk, MacValueDouble(mtype::kNumber, static_cast<double>(a.text().size()))); return true;
    case 9014: Reply(r, kResultOk, MacValueString(Lower(a.text()))); return true;
    case 9015: Reply(r, kResultOk, MacValueString(Upper(a.text()))); return true;
    case 9018: {
        const int32_t day = a.day(host.today());
        Reply(r, kResultOk, MacValueString(MacWriteDate(MacReadDatePicture(a.text()), day)));
        return true;
    }
    case 9019: {
        const int16_t minutes = a.minutes(host.now());
        Reply(r, kResultOk, MacValueString(MacWriteTime(MacReadTimePicture(a.text()), minutes)));
        return true;
    }
    case 9020: {
        MacroValue v = new_menu();
        if (v.type != mtype::kMenu) return false;
        Reply(r, kResultOk, std::move(v));
        return true;
    }
    case 9021: {
        const MacroValue* h = a.handle(mtype::kMenu);
        std::shared_ptr<MacroMenu> menu = h ? menu_of(*h) : nullptr;
        const std::string text = a.text(), value = a.text();
        if (!menu) Reply(r, kResultNoMenu, MacValueDouble(mtype::kNumber, 0.0));
        else if (!MacMenuAdd(*menu, text, value)) Reply(r, kResultFailed);
        return true;
    }
    case 9022: {
        const MacroValue* h = a.handle(mtype::kMenu);
        std::shared_ptr<MacroMenu> menu = h ? menu_of(*h) : nullptr;
        const std::string caption = a.text();
        // The macro counts items from 1, the menu dialog from 0: the default 1 becomes index 0.
        const int first = a.number(1) - 1;
        if (!menu || menu->items.empty()) {
            Reply(r, kResultNoMenu, MacValueString(""));
            return true;
        }
        const int chosen = host.menu_show(caption, *menu, first);
        // -2 has to be tested before the general negative case, or a menu that could not be shown
        // would pass for a cancelled one.
        if (chosen == -2) Reply(r, kResultBadCall);
        else if (chosen < 0) Reply(r, kResultCancelled, MacValueString(""));
        else Reply(r, kResultOk, MacValueString(MacMenuResult(*menu, static_cast<size_t>(chosen))));
        return true;
    }
    case 9023:
    case 9024: {
        const MacroValue* h = a.handle(mtype::kMenu);
        std::shared_ptr<MacroMenu> menu = h ? menu_of(*h) : nullptr;
        const std::string name = a.text();
        if (!menu || name.empty()) {
            Reply(r, kResultNoMenu);
            return true;
        }
        const std::string file = name + kMenuExt;
        // The extension is added for both directions, so the macro names the file without it.
        // Reading works on the shared block, so each value naming this menu sees the change.
        if (number == 9024) {
            if (!host.write_file(file, MacMenuWriteFile(*menu))) Reply(r, kResultFailed);
            return true;
        }
        std::vector<uint8_t> bytes;
        if (!host.read_file(file, &bytes) ||
            MacMenuReadFile(bytes.data(), bytes.size(), *menu) != MacMenuReadError::kNone)
            Reply(r, kResultFailed);
        return true;
    }
    case 9030: {
        const MacroValue* bar = a.handle(mtype::kToolbar);
        const std::string name = a.text({}, kFileNameMax);
        // Word 0 leaves the choice to the host; the desktop host then takes the toolbar that
        // started the macro.
        if (!name.empty()) host.toolbar_load(bar ? MacValueGetWord(*bar) : 0, name + ".tlb");
        return true;
    }
    case 9040: {
        const std::string file = a.text({}, kFileNameMax), section = a.text(), key = a.text();
        std::string value = host.profile_read(file, section, key);
        if (value.size() > kTextMax) value.resize(kTextMax);
        // An empty value is reported as failed, so the macro cannot tell a missing key from one
        // without a value.
        Reply(r, value.empty() ? kResultFailed : kResultOk, MacValueString(value));
        return true;
    }
    case 9041: {
        const std::string file = a.text({}, kFileNameMax), section = a.text(), key = a.text(), value = a.text();
        if (!host.profile_write(file, section, key, value)) Reply(r, kResultFailed);
        return true;
    }
    case 9042:
        if (host.clipboard_put(a.text({}, kClipboardMax)) != MacClipboard::kOk) Reply(r, kResultBadCall);
        return true;
    case 9043: {
        std::string text;
        const MacClipboard got = host.clipboard_get(&text);
        if (got == MacClipboard::kCannotOpen) {
            Reply(r, kResultBadCall);
            return true;
        }
        if (text.size() > kClipboardMax) text.resize(kClipboardMax);
        Reply(r, got == MacClipboard::kNoText ? kResultFailed : kResultOk,
              MacValueString(got == MacClipboard::kNoText ? std::string() : text));
        return true;
    }
    case 9044: {
        const std::string name = a.text({}, kFileNameMax);
        // Omitted, the flag means append; only a zero starts the file anew.
        const uint16_t append = a.flag(1);
        const std::string text = a.text();
        if (name.empty() || !host.file_append_line(name, append != 0, text)) Reply(r, kResultFailed);
        return true;
    }
    case 9050:
        if (!host.progress_open(a.flag(0) != 0)) Reply(r, kResultFailed);
        return true;
    case 9051:
        if (!host.progress_close()) Reply(r, kResultFailed);
        return true;
    case 9052:
        if (!host.progress_text(a.text())) Reply(r, kResultFailed);
        return true;
    case 9053:
        if (!host.progress_percent(a.number(0))) Reply(r, kResultFailed);
        return true;
    case 9054: {
        const int cancelled = host.progress_cancelled();
        if (cancelled < 0) Reply(r, kResultFailed);
        else Reply(r, cancelled ? kResultCancelled : kResultOk, MacValueWord(mtype::kFlag, cancelled ? 4 : 0));
        return true;
    }
    case 9060: {
        const std::string service = a.text({}, kDdeNameMax), topic = a.text({}, kDdeNameMax);
        // The channel is made only if a server answers now. The reply with word 0 below also
        // covers the case that all ids are in use.
        MacroValue v = host.dde_test(service, topic) ? new_channel(service, topic) : MacroValue{};
        if (v.type == mtype::kDde) Reply(r, kResultOk, std::move(v));
        else Reply(r, kResultFailed, MacValueWord(mtype::kDde, 0));
        return true;
    }
    case 9061: {
        const MacroValue* h = a.handle(mtype::kDde);
        std::shared_ptr<MacroDdeChannel> channel = h ? channel_of(*h) : nullptr;
        if (!channel || !host.dde_test(channel->service, channel->topic)) {
            Reply(r, kResultFailed);
        } else {
            // Cleared names mark the channel as closed for every value that shares the block; 9062
            // to 9064 test the service name for it. If the server does not answer, the names stay
            // and those calls can still use the channel.
            channel->service.clear();
            channel->topic.clear();
        }
        return true;
    }
    case 9062:
    case 9063:
    case 9064: {
        const MacroValue* h = a.handle(mtype::kDde);
        std::shared_ptr<MacroDdeChannel> channel = h ? channel_of(*h) : nullptr;
        const std::string first = a.text(), second = a.text();
        const bool open = channel && !channel->service.empty();
        std::string data;
        bool ok = false;
        if (open && number == 9062) ok = host.dde_execute(channel->service, channel->topic, first);
        if (open && number == 9063) ok = host.dde_poke(channel->service, channel->topic, first, second);
        if (open && number == 9064) ok = host.dde_request(channel->service, channel->topic, first, &data);
        // A request answers with a text in either case; the other two set a reply only on failure.
        if (number == 9064) Reply(r, ok ? kResultOk : kResultFailed, MacValueString(ok ? data : ""));
        else if (!ok) Reply(r, kResultFailed);
        return true;
    }
    // Omitted gives 6 decimals; 12 becomes 9 and -3 becomes 0. The setting is stored in env and so
    // outlasts this call.
    case 9070: env.number_decimals = static_cast<int16_t>(std::clamp(a.number(6), 0, 9)); return true;
    case 9990:
        if (!host.launch(a.text())) Reply(r, kResultFailed);
        return true;
    case 9999:
        // The desktop host comes back on Escape or when the wait has ended; the reply is marked as
        // unanswered in both cases.
        r->answered = false;
        host.wait_for_user();
        return true;
    default: return false;
    }
}

bool MacBuiltins::variable(uint32_t number, MacBuiltinHost& host, bool error, bool cancel, bool yes, bool no,
                           MacroValue* out) {
    // An unknown number gives false and leaves *out alone. The four result flags are passed in by
    // the caller and only turned into 0 or 1 here.
    switch (number) {
    case 900: *out = MacValueDay(host.today()); return true;
    case 901: *out = MacValueMinutes(host.now()); return true;
    case 902: *out = MacValueWord(mtype::kFlag, error ? 1 : 0); return true;
    case 903: *out = MacValueWord(mtype::kFlag, cancel ? 1 : 0); return true;
    case 904: *out = MacValueWord(mtype::kFlag, yes ? 1 : 0); return true;
    case 905: *out = MacValueWord(mtype::kFlag, no ? 1 : 0); return true;
    case 906: *out = MacValueString(host.user(0)); return true;
    case 907: *out = MacValueString(host.user(1)); return true;
    case 920: *out = MacValueString(""); return true;
    default: return false;
    }
}

}  // namespace zmacro
