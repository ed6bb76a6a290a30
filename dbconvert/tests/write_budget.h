// A test build's store that fails its writes once a budget of bytes is
// spent, as a disk that fills does: the write that would pass the budget
// puts down what still fits and fails, and so does every write after it.
// Linked in front of the store's file layer with the linker's --wrap of
// store::os::write_at (dbconvert/CMakeLists.txt); the converter's own
// code is the same as in the program.
#pragma once

#include <cstdint>

namespace convtest {

// Bytes still to be written (negative: no limit, as at start).
void SetWriteBudget(int64_t bytes);
int64_t WriteBudget();
// Bytes written since the budget was last set.
uint64_t BytesWritten();

}  // namespace convtest
