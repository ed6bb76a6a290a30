// Blocks of lines, without windows: the block of a document, copying it
// into a block store (a small macro document of its own), pasting a block
// store into a document, deleting a block and its text listing.
//
// A block store holds only what its lines name: copies of the source's
// tables with the counts of the copied lines alone, the entries nothing
// names removed, and its labels' lines relative to the block. Pasting
// merges its tables into the target (macro/engine/reftables.h) and puts
// its lines in with their ids translated. Copy and paste are whole or
// nothing: when the store or a table cannot take everything, the target is
// left as it was and text 6001 shows.
#pragma once

#include "macro/engine/document.h"
#include "platform/cvntools.h"

namespace zmacro {

// The block: the selected lines min(anchor, current) .. max - 1, else the
// current line alone; false when there is none (the position after the
// last line without a selection, or an empty selection).
bool MacBlockRange(const MacroDocument& doc, int* lo, int* hi);

// Copies lines lo .. hi - 1 of the source into the target, which is reset
// first. 1, or 0 (target reset) when a line could not be copied.
int MacBlockCopy(const MacroDocument& source, int lo, int hi, MacroDocument& target);
// Pastes all lines of the block store at the target's current line, which
// stays on the first pasted line. The labels the target had at or below it
// move down by the block's length. 1, or 0 with the target unchanged.
int MacBlockPaste(MacroDocument& target, const MacroDocument& source);
// Deletes lines lo .. hi - 1 with their references, moving the labels below
// up; the selection is dropped and lo becomes the current line. The result
// of the last deletion.
int MacBlockDeleteLines(MacroDocument& doc, int lo, int hi);

// The text listing of lines lo .. hi - 1: for each line "%.4d:\t" (1-based),
// "{label}\t" or a lone tab, the statement as the stream renderer writes it,
// CR LF. 1 when anything was written.
int MacBlockListing(MacroDocument& doc, int lo, int hi, HMEMBUF buf);

}  // namespace zmacro
