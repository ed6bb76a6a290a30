// Items of the CVNINFO topic: what an item name asks for, and the "address"
// template language, which composes an address from the current record.
//
// Item names are compared without regard to case, in this order: the
// prefixes "fieldinfo", "fieldname", "fieldtype", "cfieldinfo",
// "cfieldname", "address" (the rest of the name is the suffix), then the
// whole names "firstkey", "nextkey", "firsthistory", "nexthistory", the
// prefixes "firstnote" and "notename", then the whole names "nextnote",
// "dbdesc", "dbfile", "dblink", "prorecno", "conrecno", "proid", "conid",
// "ispublictagged", "isusertagged", "isprimary", "dialnumbers", "norecs",
// "status".
//
// Suffixes: a field item's suffix is a role ("company", "name", "phone",
// "fax", "email", "telex", "appointment", matched whole) or a field number
// from 1 (its leading digits; none read 0); empty means all 76 fields. A
// composed text is numbered 1 to 22 (empty: all 22), a notepad of
// "firstnote" 0 to 9 and of "notename" 1 to 10. A number outside its range
// gives the empty answer.
//
// Template: "(" at the start opens it, and it ends at the ")" that closes
// that count (or at the end); other parentheses are ordinary characters.
// "/" starts a new line when something stands on the current one. "<", ">"
// or "|" and a selector (1 address line 1, 2 line 2, C city, S state, P
// postal code, K country, any case) write the pending text, then the
// part's street field ("<"), mail field (">") or the mail field when the
// mail address line 1 has a text, else the street field ("|"). The same
// characters followed by one of "<", ">", "|" give that character. Blanks
// and "_" are a blank, dropped at the start of a line. Other characters are
// pending text, at most 126 characters (127 with a line break); pending text
// left at the end is not written. Nothing written answers a single blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace contact::automation {

constexpr int kInfoFieldCount = 76;
constexpr int kComposedTextCount = 22;
constexpr int kNotepadCount = 10;

enum class InfoItem : uint8_t {
    kUnknown,
    kFieldInfo, kFieldName, kFieldType, kComposedInfo, kComposedName, kAddress,
    kFirstKey, kNextKey, kFirstHistory, kNextHistory,
    kFirstNote, kNoteName, kNextNote,
    kDbDesc, kDbFile, kDbLink, kProRecNo, kConRecNo, kProId, kConId,
    kIsPublicTagged, kIsUserTagged, kIsPrimary, kDialNumbers, kNoRecs, kStatus,
};

// The roles of the database header's special fields, in the order their
// advise items are announced.
enum class FieldRole : uint8_t { kCompany, kName, kPhone, kFax, kEmail, kTelex, kAppointment };
constexpr int kFieldRoleCount = 7;
const char* RoleName(FieldRole role);

struct InfoRequest {
    InfoItem item = InfoItem::kUnknown;
    std::string_view suffix;             // the rest of a prefix item's name
    bool all = false;                    // every field, composed text
    std::optional<FieldRole> role;       // field items named by a role
    // Field index 0-75, composed text 0-21, notepad 0-9; -1 when the
    // number is outside its range.
    int index = -1;
};
InfoRequest ParseInfoItem(std::string_view name);

// The fields of the current record that the template reads.
enum class AddressPart : uint8_t { kLine1, kLine2, kCity, kState, kPostalCode, kCountry };
class AddressFields {
public:
    virtual ~AddressFields() = default;
    // The text of the part's street field (mail = false) or mail field;
    // nothing when the database has no such field.
    virtual std::optional<std::string> Text(AddressPart part, bool mail) const = 0;
};

// The answer text of an "address" template (without its NUL); nothing for
// an empty template.
std::optional<std::string> ComposeAddress(std::string_view tmpl, const AddressFields& fields);

}  // namespace contact::automation
