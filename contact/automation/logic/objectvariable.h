// The answers of the OBJECT and VARIABLE topics to a stored request, as
// TalkReplyBlocks. The program answers two variables and one conversion:
//
//   variable 100   "NUMBER": the number of open ordinary cards
//   variable 101   "DBCARD": the frame's active child (0 without one)
//   any other      code 1, also every number above 65,535
//   "DBCARD" to "STRING"   the card's database description (at most 127
//                  characters); a value that names no card with a
//                  database answers code 2 with an empty "STRING"
//   any other pair code 1
//
// A request too short for its fixed part answers code 1 without value,
// with the call id when the block holds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace contact::automation {

constexpr uint32_t kVariableCardCount = 100;
constexpr uint32_t kVariableActiveCard = 101;
// The value room of the OBJECT reply area holds the text and its NUL.
constexpr size_t kDescriptionChars = 127;

std::vector<uint8_t> AnswerVariable(std::span<const uint8_t> request, int cardCount, uint16_t activeCard);

// describe: the database description of the card a wire value names, or
// nothing when it names no card with a database.
using DescribeCard = std::function<std::optional<std::string>(uint16_t card)>;
std::vector<uint8_t> AnswerConvert(std::span<const uint8_t> request, const DescribeCard& describe);

}  // namespace contact::automation
