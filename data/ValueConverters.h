#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Converters from the field text of a referred data line to the bytes of one
// image field, most significant byte first, followed by one zero byte.
// digits is twice the field's size; no converter writes more than room bytes
// at destination. reason receives the cause of a failure (may be null).

// Type N: a decimal number; too large for the field gives all FF, a negative
// number its two's complement. Returns digits.
int NumberTextToBytes(const char* text, std::uint8_t* destination, int digits, std::size_t room,
                      std::string* reason = nullptr);

// Type A: the text's bytes, count of them, padded with zero bytes. Returns count.
int TextToBytes(const char* text, std::uint8_t* destination, int count, std::size_t room,
                std::string* reason = nullptr);

// Type C: a branch expression, a parenthesised arithmetic expression or a
// number. Returns digits, or -1 when the expression is malformed or the
// chosen branch value is longer than a branch holds.
int ExpressionTextToBytes(const char* text, std::uint8_t* destination, int digits, std::size_t room,
                          std::string* reason = nullptr);

// The converters by line type (0 N, 1 A, 2 C).
using ValueConverter = int (*)(const char*, std::uint8_t*, int, std::size_t, std::string*);
extern const ValueConverter kValueConverters[3];
