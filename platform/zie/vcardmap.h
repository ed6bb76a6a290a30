// The vCard driver's mapping: cards read into records of the database the
// import block describes, and records written back as cards. Window-free.
//
// Import, card by card (Fitter's rules for whatever does not fit):
//   FN                 contact name (2); without FN the parts of N
//   N                  family name as the surname key (37), prefix "Title"
//   ORG                company (0), its units as the department (13)
//   TITLE              position (12)
//   ADR                work to the street address (3-7, "Country"), home
//                      to the mail address (21-25, "Mail country"); one
//                      without a type takes the first block free
//   TEL                by type, PREF first: work or voice 8, fax 9, cell
//                      10, home 11, pager "Pager", main "Main phone"
//   EMAIL              PREF first: "E-mail", then "Second e-mail"
//   URL                "Web site"
//   BDAY               "Birthday" (a date field takes a date with a year)
//   CATEGORIES         keywords
//   NOTE               notepad 1's text
//   X-CORVANE-FIELD    the field its X-FIELD parameter names ("Field n"
//                      for a field without a name)
//   X-CORVANE-NOTEPAD  the notepad its X-NOTEPAD parameter names
//                      ("Notepad n" for a notepad without a name)
//   PHOTO LOGO SOUND KEY   not stored, reported
//   PRODID REV PROFILE     about the file, left out
//   anything else      notepad 1 as "NAME (TYPES): value"
// A card of an organisation (KIND:org, X-ABShowAs:COMPANY, or an FN that
// only repeats the ORG) leaves the contact name empty.
//
// Export writes 4.0 (3.0 when asked): every field of the level the mapping
// places, and each other field that holds a value as X-CORVANE-FIELD with
// X-FIELD naming it, the keywords as CATEGORIES, notepad 1 as NOTE and the
// other notepads as X-CORVANE-NOTEPAD, so that reading the file back gives
// the same record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/zie/record.h"
#include "platform/zie/text.h"
#include "platform/zie/vcard.h"

namespace zie {

// The version an export writes, named by the second request text: empty
// or "4.0" (also "vcard 4.0", any case) for 4.0, "3.0" for 3.0. False for
// any other text.
bool VcfVersionFromText(std::string_view text2, std::string* version);

// Reads the whole file and fits each card into a record; cards that leave
// nothing in a record are passed over. The second request text is checked
// as for an export. False (no records, nothing reported) with the fault of
// the first bad line (line 0 for the request text).
bool VcfImport(std::string_view file, std::string_view text2, const Database& db, std::vector<Record>* out,
               std::vector<FitReport>* report, Fault* fault);

// One card into a record.
void VcfCardToRecord(const VcfCard& card, const Database& db, Record* record, std::vector<FitReport>* report);

// One record (ANSI texts, day numbers) as a card of the version ("4.0" or
// "3.0").
VcfCard VcfCardOfRecord(const Record& record, const Database& db, std::string_view version = "4.0");

// The records as a file of the version the second request text names;
// false with the fault (line 0) for a text not known.
bool VcfExport(const Database& db, const std::vector<Record>& records, std::string_view text2, std::string* out,
               Fault* fault);

}  // namespace zie
