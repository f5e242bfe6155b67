// What a run is to do, decided from its command line before anything is
// written: the help screen, a command-line error, a run-time error, or the
// statement list.
#pragma once

#include <optional>
#include <span>
#include <variant>

#include "generator/command_line.h"
#include "runtime/program_end.h"

struct HelpScreen {};

// The list alternative is FilterSettings, whose name fits the comment line.
using RunPlan = std::variant<HelpScreen, CommandLineError, RuntimeError, FilterSettings>;

// The plan for a command line as the platform read it; nothing stands for
// one too long to hold. The line is trimmed and upper-cased in place, and
// the plan's interface name points into it.
RunPlan planRun(std::optional<std::span<char>> commandLine);
