// How the unit tests compare the run-time values, and how a failure shows
// them: by their fields, where GoogleTest would otherwise dump their bytes.
// Test code only: the tool itself compares none of them, and writes no
// streams.
#pragma once

#include <ostream>

#include "runtime/program_end.h"

inline bool operator==(const RuntimeError& a, const RuntimeError& b)
{
    return a.errorNumber == b.errorNumber && a.place == b.place;
}

inline void PrintTo(const RuntimeError& error, std::ostream* os)
{
    *os << "RuntimeError{error " << error.errorNumber << ", place " << error.place << '}';
}
