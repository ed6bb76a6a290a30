// The vCard reader and writer of the vCard driver: cards of versions 2.1,
// 3.0 and 4.0 read into properties, cards written as 4.0 (or 3.0).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zie/text.h"

namespace zie {

constexpr size_t kVcfMaxLineBytes = size_t{1} << 20;  // one unfolded line

struct VcfParam {
    std::string name;  // upper case; a bare 2.1 parameter is TYPE (or ENCODING)
    std::vector<std::string> values;
};

struct VcfProperty {
    std::string group;  // "item1" of item1.EMAIL, else empty
    std::string name;   // upper case
    std::vector<VcfParam> params;
    // As UTF-8: quoted-printable decoded and its CHARSET read; escapes
    // kept (VcfText, VcfComponents); base64 left as written.
    std::string value;
    size_t line = 0;

    // The values of a parameter, and whether TYPE holds a word (any case).
    const VcfParam* Param(std::string_view name) const;
    bool HasType(std::string_view type) const;
};

struct VcfCard {
    std::string version;  // "2.1", "3.0" or "4.0"; empty when the card gave none
    std::vector<VcfProperty> properties;  // BEGIN, END and VERSION left out
    size_t line = 0;  // of its BEGIN
};

// Reads the whole file; false (and no cards) with the fault of the first
// line that breaks a rule, so nothing is handed on from a bad file.
bool VcfRead(std::string_view file, std::vector<VcfCard>* cards, Fault* fault);

// A text value with its escapes read (\n \N \\ \, \;).
std::string VcfText(std::string_view value);
// The parts of a structured value (N, ADR) apart at each unescaped ';',
// or of a list (CATEGORIES) at each unescaped ',', escapes read.
std::vector<std::string> VcfComponents(std::string_view value, char separator = ';');
// A text escaped for a value: \\ \n, and ',' and ';' too.
std::string VcfEscape(std::string_view text);

// The cards with CR LF line ends, folded at 75 octets and never inside a
// UTF-8 character. Each property's value is written as it is (escaped by
// the caller); a parameter value holding ':', ';' or ',' is quoted.
std::string VcfWrite(const std::vector<VcfCard>& cards, std::string_view version = "4.0");

}  // namespace zie
