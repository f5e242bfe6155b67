// The help screen, shown when the command text holds a "?".
#pragma once

#include <span>
#include <string_view>

#include "runtime/console_output.h"

// Whether the command text asks for help: a "?" anywhere in it.
bool helpRequested(std::string_view commandText);

// The help screen's lines, line 1 first, without their line ends.
std::span<const std::string_view> helpScreenLines();

// The place numbers of help screen line `lineNumber` (1 to 19).
LinePlaces helpLinePlaces(int lineNumber);

// Writes the help screen on standard output.
void writeHelpScreen();
