// The normal end of a run and the end by a run-time error.
#include "runtime/program_end.h"

#include <algorithm>
#include <charconv>

#include "runtime/platform.h"
#include "runtime/write_all.h"

// Formats an error into a fixed buffer, writes it to standard error and ends the process;
// raiseRuntimeError ends with kExitRuntimeError even when the report could not be written in full.
RuntimeErrorReport::RuntimeErrorReport(RuntimeError error)
{
    char* const first = bytes_.data();
    char* const last = first + bytes_.size();
    char* end = std::ranges::copy(std::string_view("\nError "), first).out;
    end = std::to_chars(end, last, error.errorNumber).ptr;
    end = std::ranges::copy(std::string_view(" at pgm-ctr: "), end).out;
    end = std::to_chars(end, last, error.place).ptr;
    length_ = static_cast<std::size_t>(end - first);
}

void endProgram(std::int16_t exitCode)
{
    // Masking also brings negative codes into 0 to 255: -1 becomes 255.
    endProcess(exitCode & 0xFF);
}

void raiseRuntimeError(RuntimeError error)
{
    const RuntimeErrorReport report(error);
    writeStandardError(report.text());
    endProgram(kExitRuntimeError);
}
