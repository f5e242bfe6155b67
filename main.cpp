// korvelix: writes a list of FILTER statements for a QIRO router, for an
// interface and a number of statements given on the command line, in either
// order; "?" anywhere shows the help screen instead.
#include <variant>

#include "generator/command_line.h"
#include "generator/filter_list.h"
#include "generator/help_screen.h"
#include "generator/run_plan.h"
#include "runtime/platform.h"
#include "runtime/program_end.h"
#include "runtime/text_limit.h"

namespace {

// One way to carry out each alternative of the plan, each ending the run.

[[noreturn]] void carryOut(HelpScreen /*help*/)
{
    writeHelpScreen();
    endProgram(kExitSuccess);
}

[[noreturn]] void carryOut(CommandLineError error)
{
    writeCommandLineError(error);
    endProgram(kExitCommandLineError);
}

[[noreturn]] void carryOut(RuntimeError error)
{
    raiseRuntimeError(error);
}

[[noreturn]] void carryOut(const FilterSettings& list)
{
    writeFilterList(list.interfaceName, list.filterCount);
    endProgram(kExitSuccess);
}

// An alternative of a new kind in the plan does not compile until it has
// its own carryOut above and its own place in main.
static_assert(std::variant_size_v<RunPlan> == 4);

}  // namespace

int main(int argc, char** argv)
{
    ignoreBreakAndWriteSignals();

    // Everything the run needs is in hand before its first byte is written,
    // and nothing is allocated: a memory limit cannot cut a list short.
    static char commandLine[kMaxTextLength];
    const RunPlan plan = planRun(readCommandLine(argc, argv, commandLine));
    // Each carryOut ends the run, so the alternative the plan holds is
    // carried out and nothing after it runs; the last needs no test.
    if (const auto* help = std::get_if<HelpScreen>(&plan))
        carryOut(*help);
    if (const auto* error = std::get_if<CommandLineError>(&plan))
        carryOut(*error);
    if (const auto* error = std::get_if<RuntimeError>(&plan))
        carryOut(*error);
    carryOut(std::get<FilterSettings>(plan));
}
