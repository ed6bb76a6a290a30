#include "contact/records/logic/impexphost.h"

#include <algorithm>
#include <cstring>

#include "common/bytecodec.h"
#include "contact/card/logic/fieldmap.h"

namespace contact {

namespace {

using P = zie::ImpExpParams;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A NUL-terminated text of at most width - 1 bytes out of a fixed field of
// the header.
std::string_view Bounded(const char* text, size_t width) {
    return std::string_view(text, strnlen(text, width));
}

void PutCut(uint8_t* block, size_t offset, size_t width, std::string_view text) {
    codec::put_text(block, offset, width, text.substr(0, width - 1));
}

}  // namespace

bool ImpExpDriverNameValid(std::string_view name) {
    if (name.size() <= 4 || name.size() > kDriverNameMax || !SameNoCase(name.substr(0, 4), "zie_")) return false;
    return std::all_of(name.begin() + 4, name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string ImpExpDriverNameOfFile(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || !SameNoCase(fileName.substr(dot), ".dll")) return {};
    std::string name(fileName.substr(0, dot));
    if (!ImpExpDriverNameValid(name)) return {};
    std::transform(name.begin(), name.end(), name.begin(), Lower);
    return name;
}

void ImpExpFillFromHeader(const cvndb::DbHeader& header, uint8_t* block) {
    std::memset(block, 0, P::kSize);
    const cvndb::DbConfig& c = header.config;
    PutCut(block, P::DbFile::offset, P::DbFile::width, Bounded(header.path, sizeof header.path));
    PutCut(block, P::DbDescription::offset, P::DbDescription::width,
           Bounded(header.description, sizeof header.description));
    codec::put<P::DbLevel>(block, c.level);
    for (int f = 0; f < cvndb::kFields; ++f) {
        const size_t at = P::Fields::offset + static_cast<size_t>(f) * P::kFieldEntry;
        codec::put_u16(block, at, FieldIsDate(f) ? 1 : 0);
        PutCut(block, at + 2, P::kFieldNameWidth, Bounded(c.fields[f].name, sizeof c.fields[f].name));
    }
    for (size_t i = 0; i < P::kContactNames; ++i)
        PutCut(block, P::ContactNames::offset + i * P::kContactNameWidth, P::kContactNameWidth,
               Bounded(c.composed[i], sizeof c.composed[i]));
    for (size_t n = 0; n < P::kNotepadNames; ++n)
        PutCut(block, P::NotepadNames::offset + n * P::kNotepadNameWidth, P::kNotepadNameWidth,
               Bounded(c.notepads[n].name, sizeof c.notepads[n].name));
    for (size_t i = 0; i < std::size(zie::kDriverHelpContexts); ++i)
        codec::put_u16(block, P::HelpContexts::offset + 2 * i, zie::kDriverHelpContexts[i]);
}

void ImpExpSetTexts(uint8_t* block, std::string_view text1, std::string_view text2) {
    PutCut(block, P::Text1::offset, P::Text1::width, text1);
    PutCut(block, P::Text2::offset, P::Text2::width, text2);
}

bool ImpExpSetImportTexts(uint8_t* block, std::string_view keyword, std::string_view definition) {
    if (!codec::put_text<P::Definition>(block, definition)) return false;
    PutCut(block, P::Keyword::offset, P::Keyword::width, keyword);
    return true;
}

void ImpExpSetAskMarks(uint8_t* block) {
    block[P::Keyword::offset] = P::kAskMark;
    block[P::Definition::offset] = P::kAskMark;
}

std::string ImpExpListText(std::string_view description, std::string_view name) {
    const size_t n = std::min(description.find('\0'), std::min(description.size(), zie::kDescriptionSize - 1));
    std::string text(description.substr(0, n));
    text += " (";
    text += name;
    text += ")";
    return text;
}

std::string ImpExpNameOfListText(std::string_view text) {
    const size_t open = text.rfind('(');
    if (open == std::string_view::npos) return {};
    std::string_view rest = text.substr(open + 1);
    rest = rest.substr(0, std::min(rest.find(')'), kDriverNameMax));
    return std::string(rest);
}

}  // namespace contact
