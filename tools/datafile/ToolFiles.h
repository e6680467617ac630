#pragma once

#include <string>

#include "platform/FileReplacer.h"

// Input and output files of the vmq-datafile commands. Every failure is told
// on standard error as "<path>: <reason>".

// True when `path` is a regular file that can be opened for reading.
bool CheckInputFile(const char* path);
// The whole content of an input file; false (after the message) when it
// cannot be read.
bool ReadInputFile(const char* path, std::string* content);
// Replaces the output file through a temporary file (see FileReplacer);
// false (after the message) when it was not replaced.
bool ReplaceOutputFile(const char* path, const FileReplacer::Filler& fill);
