// What the editor's lists hold, without windows: the entries of a variable
// list by the document's saved filters, the labels of the label list and
// their two orders, and the modules and functions of the select-function
// dialog with the texts that describe a function.
//
// Item data of a variable entry (32 bits): a macro variable's id in the low
// word, or a system variable's catalogue number in the high word: the value
// holder of macro/engine/reftables.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "macro/engine/catalogue.h"
#include "macro/engine/document.h"

namespace zmacro {

struct MacListEntry {
    std::string name;
    uint32_t data = 0;
    bool operator==(const MacListEntry&) const = default;
};

// The entries of a variable list in the order they are added (the list box
// sorts them): the catalogue's system variables when `listSystem`, passing
// the type filter and the document's only-from-module, only-variable-type
// and only-unreferenced flags (the last hides them all); else, when
// `offerWritable`, the two writable ones (990, 991) whatever the filters
// say; then the macro's variables through the type filter, the
// only-variable-type and the only-unreferenced flags. System variables read
// "[name]".
std::vector<MacListEntry> MacVariableEntries(const MacroDocument& doc, MacroTypeCode typeFilter, bool listSystem,
                                             bool offerWritable);

// The label list: the ids in table order (only the unreferenced ones when
// the document's flag says so).
std::vector<int16_t> MacLabelEntries(const MacroDocument& doc);
// The label list's order: 0 by name (exact comparison), 1 by line and on one
// line by name; labels whose records cannot be read compare equal.
int MacLabelOrder(const MacroDocument& doc, int16_t a, int16_t b, uint16_t sort);

// Select function: the modules with at least one function (title, number)
// and the module to preselect: the remembered function's, else the macro
// manager's own (service CVNMACRO).
std::vector<MacListEntry> MacFunctionModules(const MacroCatalogue& cat);
uint16_t MacFunctionModuleToSelect(const MacroCatalogue& cat, uint32_t remembered);
// The functions of a module by position; data: key in the low word, module
// number in the high word (the dialog's answer).
std::vector<MacListEntry> MacFunctionsOf(const MacroCatalogue& cat, uint16_t module);

// The three texts after "Function:", "Returns:" and "Flags:"; an empty
// result text reads `nothing` (string 121), empty flags `none` (122).
struct MacFunctionTexts {
    std::string function, returns, flags;
};
bool MacFunctionDescribe(const MacroCatalogue& cat, uint32_t function, const std::string& nothing,
                         const std::string& none, MacFunctionTexts* out);

// The title of a type: a built-in type by its declaring object type, an
// object type by its own; empty when the catalogue has none.
std::string MacTypeTitle(const MacroCatalogue& cat, MacroTypeCode type);
// The catalogue's types by title with their codes (the type boxes).
std::vector<MacListEntry> MacTypeEntries(const MacroCatalogue& cat);

}  // namespace zmacro
