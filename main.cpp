// korvelix: writes a list of FILTER statements for a QIRO router, for an
// interface and a number of statements given on the command line, in either
// order; "?" anywhere shows the help screen instead.
#include <cstdint>
#include <variant>

#include "generator/command_line.h"
#include "generator/filter_list.h"
#include "generator/help_screen.h"
#include "generator/run_plan.h"
#include "runtime/platform.h"
#include "runtime/program_end.h"
#include "runtime/text_limit.h"

int main(int argc, char** argv)
{
    ignoreBreakAndWriteSignals();
    std::int16_t exitCode = 0;

    // Everything the run needs is in hand before its first byte is written,
    // and nothing is allocated: a memory limit cannot cut a list short.
    static char commandLine[kMaxTextLength];
    const RunPlan plan = planRun(readCommandLine(argc, argv, commandLine));

    if (std::holds_alternative<HelpScreen>(plan)) {
        writeHelpScreen();
        endProgram(exitCode);
    }
    if (const auto* error = std::get_if<CommandLineError>(&plan)) {
        writeCommandLineError(*error);
        exitCode = kExitCommandLineError;
        endProgram(exitCode);
    }
    if (const auto* error = std::get_if<RuntimeError>(&plan))
        raiseRuntimeError(*error);
    // Every other alternative has ended the run: get_if takes the one left
    // without a std::bad_variant_access to escape main.
    const FilterSettings& list = *std::get_if<FilterSettings>(&plan);
    writeFilterList(list.interfaceName, list.filterCount);
    endProgram(exitCode);
}
