// The five reference tables of a macro document.
//
// Code lines hold small ids, never names: ids of module references (the
// modules whose functions the lines call), of system-variable references
// (negative ids), of the macro's variables and of its labels; object-type
// references exist for the other tables. Each entry counts the references
// the lines and the other tables hold to it:
//   - an object-type entry holds one reference to its module;
//   - a system-variable entry one to its object type (when its type is one)
//     and one to the module that owns it;
//   - a variable one to its type when that is an object type.
// Module, object-type and system-variable entries disappear when their
// count falls from 1 to 0 (module and object entries by moving the last
// entry into the freed place, system variables by shifting the later ones
// down); variables and labels stay until they are deleted. New ids: the
// smallest free positive number, for system variables the free negative
// number nearest to zero.
//
// Value holder: a 32-bit name of a value: a variable id in the low word
// (high word 0), or a system variable's catalogue number in the high word.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "macro/engine/document.h"

// Type (a variable) or line (a label) and name, as they travel together.
struct MacDescriptor {
    int16_t type_or_line = 0;
    std::string name;
};

using MacHolder = uint32_t;
inline MacHolder MacHolderOfSysVar(uint16_t catalogue_number) { return MacHolder{catalogue_number} << 16; }

// Modules: add answers the entry's id (0 on failure); release 1, or -1 for
// an id that names no entry.
int16_t MacRefAddModule(MacroDocument& doc, uint16_t module, int delta);
int MacRefReleaseModule(MacroDocument& doc, int16_t id);
int16_t MacRefModuleId(const MacroDocument& doc, uint16_t module);
uint16_t MacRefModuleOfId(const MacroDocument& doc, int16_t id);
int MacRefModuleIndex(const MacroDocument& doc, int16_t id);          // -1 when absent
int MacRefModuleIndexOf(const MacroDocument& doc, uint16_t module);   // -1 when absent

// Object types: negative (built-in) types pass through unchanged.
int16_t MacRefAddObject(MacroDocument& doc, MacroTypeCode type, int delta);
int MacRefReleaseObject(MacroDocument& doc, int16_t id);
int16_t MacRefObjectId(const MacroDocument& doc, MacroTypeCode type);
MacroTypeCode MacRefObjectOfId(const MacroDocument& doc, int16_t id);

// System variables by catalogue number; release answers 1, or 0.
int16_t MacRefAddSysVar(MacroDocument& doc, uint16_t sysvar, int delta);
int MacRefReleaseSysVar(MacroDocument& doc, int16_t id);
MacHolder MacRefSysVarHolder(const MacroDocument& doc, int16_t id);   // 0 when absent
MacDescriptor MacRefSysVarDescriptor(const MacroDocument& doc, uint16_t sysvar);

// Variables.
int16_t MacVarAdd(MacroDocument& doc, const MacDescriptor& d);
int MacVarAmend(MacroDocument& doc, int16_t id, const MacDescriptor& d);
int MacVarDelete(MacroDocument& doc, int16_t id);
int16_t MacVarFindByName(const MacroDocument& doc, const std::string& name);
int MacVarNameTaken(const MacroDocument& doc, int16_t id, const std::string& name);
int MacVarDescriptor(const MacroDocument& doc, MacHolder holder, MacDescriptor* out);
int MacVarDescriptorAt(const MacroDocument& doc, size_t index, MacDescriptor* out, int16_t* id);
MacroTypeCode MacVarType(const MacroDocument& doc, MacHolder holder);
int16_t MacVarAddRef(MacroDocument& doc, MacHolder holder, int delta);
int MacVarRelease(MacroDocument& doc, int16_t id);
MacHolder MacVarHolderOfId(const MacroDocument& doc, int16_t id);
int MacVarIsReferenced(const MacroDocument& doc, int16_t id);
MacVariable* MacVarEntry(MacroDocument& doc, int16_t id);
// Fresh empty values of each variable's type at a run's start; freed at its end.
int MacVarInitValues(MacroDocument& doc);
void MacVarFreeValues(MacroDocument& doc);
// A macro variable's value slot, or a system variable through the server.
int MacVarGetValue(MacroDocument& doc, MacHolder holder, MacroValue& out);
int MacVarSetValue(MacroDocument& doc, MacHolder holder, const MacroValue& value);

// Labels.
int16_t MacLabelAdd(MacroDocument& doc, const MacDescriptor& d);
int MacLabelSet(MacroDocument& doc, int16_t id, const MacDescriptor& d);
int MacLabelDelete(MacroDocument& doc, int16_t id);
int16_t MacLabelFindByName(const MacroDocument& doc, const std::string& name);
int MacLabelNameTaken(const MacroDocument& doc, int16_t id, const std::string& name);
int MacLabelDescriptor(const MacroDocument& doc, int16_t id, MacDescriptor* out);
int MacLabelDescriptorAt(const MacroDocument& doc, size_t index, MacDescriptor* out, int16_t* id);
int16_t MacLabelAtLine(MacroDocument& doc, int line, MacDescriptor* out);
int MacLabelAddRef(MacroDocument& doc, int16_t id, int delta);
int MacLabelRelease(MacroDocument& doc, int16_t id);
int MacLabelIsReferenced(const MacroDocument& doc, int16_t id);
void MacLabelsLineInserted(MacroDocument& doc, int line);
void MacLabelsLineDeleted(MacroDocument& doc, int line);
void MacLabelsShift(MacroDocument& doc, int line, int distance);

// Merge of one document's tables into another's (pasting a block).
struct MacroMergeTables {
    std::vector<std::pair<int16_t, int16_t>> modules;
    std::vector<std::pair<int16_t, int16_t>> labels;
    std::vector<std::pair<int16_t, int16_t>> variables;   // variables, then system variables
};
MacroMergeTables MacRefMergeCreate(const MacroDocCounts& source);
// Adds the source's entries and counts to the destination (labels the
// merge adds lie at the destination's current line plus their line).
int MacRefMerge(MacroDocument& destination, const MacroDocument& source, MacroMergeTables& tables);
int16_t MacRefTranslateModule(const MacroMergeTables& t, int16_t old_id);
int16_t MacRefTranslateLabel(const MacroMergeTables& t, int16_t old_id);
int16_t MacRefTranslateVariable(const MacroMergeTables& t, int16_t old_id);
