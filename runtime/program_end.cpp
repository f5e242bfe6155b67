// The normal end of a run and the end by a run-time error.
#include "runtime/program_end.h"

#include <cstdlib>

#include "runtime/platform.h"

std::string runtimeErrorReport(RuntimeError error)
{
    return "\nError " + std::to_string(error.errorNumber) +
           " at pgm-ctr: " + std::to_string(error.place);
}

// std::exit rather than _exit: nothing is buffered, so it adds no output,
// and it lets coverage builds write their data.
void endProgram(std::int16_t exitCode)
{
    std::exit(exitCode & 0xFF);
}

void raiseRuntimeError(RuntimeError error)
{
    const std::string report = runtimeErrorReport(error);
    writeScreen(report.data(), report.size());
    std::exit(kExitRuntimeError);
}
