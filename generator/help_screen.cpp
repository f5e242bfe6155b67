// The help screen: 19 fixed lines, the first naming the tool's version.
#include "generator/help_screen.h"

#include <array>

namespace {

// Finds a request for help in the command text and prints a fixed table of lines, passing with
// each the two place numbers a refused write reports. The table holds no line ends, because
// printLine adds them. Places follow from a line's position, so inserting a line shifts those of
// the lines after it.
constexpr std::array<std::string_view, 19> kHelpScreen{
    "KORVELIX version " KORVELIX_VERSION,
    "",
    "This is a tool to generate a large list of QIRO filters for testing.",
    "The QIRO router supports a maximum of 1000 filters, which should be",
    "more than enough for everything but the most extreme QIRO application.",
    "",
    "Everything is sent to the standard output and may be redirected to any",
    "file you wish for including in your QIRO.CTL file.",
    "",
    "Syntax: KORVELIX [<interface>] [<number>]",
    "",
    " interface = This is the text name of the QIRO interface that the",
    "             filter will use. Interface names must start with a",
    "             letter, not a number. If no interface name is given,",
    "             the name 'LAN' will be used.",
    "",
    " number    = This is the number of filter statements to create. A",
    "             maximum of 1000 is allowed and is the default if no",
    "             number is given.",
};

// Line 1 writes its text at place 360 and its line end at 364; each line
// after it 15 further on.
constexpr unsigned kFirstTextPlace = 360;
constexpr unsigned kFirstLineEndPlace = 364;
constexpr unsigned kPlaceStep = 15;

}  // namespace

bool helpRequested(std::string_view commandText)
{
    // planRun asks this before it reads any word, so "wan 40000 ?" gives help, not an error.
    return commandText.find('?') != std::string_view::npos;
}

std::span<const std::string_view> helpScreenLines()
{
    return kHelpScreen;
}

LinePlaces helpLinePlaces(int lineNumber)
{
    const auto step = kPlaceStep * static_cast<unsigned>(lineNumber - 1);
    return {kFirstTextPlace + step, kFirstLineEndPlace + step};
}

void writeHelpScreen()
{
    int lineNumber = 0;
    // Counting up before the call gives the first line number 1.
    for (const std::string_view line : kHelpScreen)
        printLine(line, helpLinePlaces(++lineNumber));
}
