// How a failed unit test shows the run-time values it compares: by their
// fields, where GoogleTest would otherwise dump their bytes. Test code only:
// the tool itself writes no streams.
#pragma once

#include <ostream>

#include "runtime/program_end.h"

inline void PrintTo(const RuntimeError& error, std::ostream* os)
{
    *os << "RuntimeError{error " << error.errorNumber << ", place " << error.place << '}';
}
