// Whole-file reads and replacing writes for the macro files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads at most `limit` bytes of a file; false when it cannot be opened or
// read.
bool MacReadFile(const std::string& path, size_t limit, std::vector<uint8_t>* out);
// Writes the bytes to a temporary file beside `path` (in pieces of at most
// `piece` bytes), then puts it in the place of `path`. False, with the old
// file as it was, when any step fails.
bool MacReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, size_t piece);
