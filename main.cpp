// korvelix: writes a list of FILTER statements for a QIRO router, for an
// interface and a number of statements given on the command line, in either
// order; "?" anywhere shows the help screen instead.
#include <cstdint>
#include <string>
#include <variant>

#include "generator/command_line.h"
#include "generator/filter_list.h"
#include "generator/help_screen.h"
#include "runtime/platform.h"
#include "runtime/program_end.h"

int main(int argc, char** argv)
{
    ignoreBreakRequests();
    std::int16_t exitCode = 0;

    const auto formed = formCommandText(platformCommandLine(argc, argv));
    if (const auto* error = std::get_if<RuntimeError>(&formed))
        raiseRuntimeError(*error);
    // Here and below, every other alternative has ended the run: get_if
    // takes the one left without a std::bad_variant_access to escape main.
    const std::string& commandText = *std::get_if<std::string>(&formed);

    if (helpRequested(commandText)) {
        writeHelpScreen();
        endProgram(exitCode);
    }

    const auto interpreted = interpretCommandText(commandText);
    if (const auto* error = std::get_if<CommandLineError>(&interpreted)) {
        writeCommandLineError(*error);
        exitCode = kExitCommandLineError;
        endProgram(exitCode);
    }
    if (const auto* error = std::get_if<RuntimeError>(&interpreted))
        raiseRuntimeError(*error);
    const FilterSettings& settings = *std::get_if<FilterSettings>(&interpreted);

    writeFilterList(settings.interfaceName, settings.filterCount);
    endProgram(exitCode);
}
