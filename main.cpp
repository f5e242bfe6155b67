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

// One way to carry out each alternative of the plan, each ending the run: a
// plan with an alternative of a new kind does not compile until it has its
// own.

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

}  // namespace

int main(int argc, char** argv)
{
    ignoreBreakAndWriteSignals();

    // Everything the run needs is in hand before its first byte is written,
    // and nothing is allocated: a memory limit cannot cut a list short.
    static char commandLine[kMaxTextLength];
    const RunPlan plan = planRun(readCommandLine(argc, argv, commandLine));
    // A plan made once and never assigned always holds an alternative.
    const auto carryOutPlanned = [](const auto& planned) { carryOut(planned); };
    std::visit(carryOutPlanned, plan);  // unreachable: std::visit's branch for a valueless plan
}
