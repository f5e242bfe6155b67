// The whole decision of a run, and that making it allocates nothing.
#include "generator/run_plan.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generator/filter_list.h"
#include "generator/test_lines.h"
#include "generator/test_printers.h"
#include "runtime/text_limit.h"

namespace {

// Allocations made while `counting` is set. Replacing the global operator
// new is the one way to see an allocation made anywhere, the C++ library's
// own included.
bool counting = false;
int allocations = 0;

}  // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory);
}

namespace {

TEST(PlanRun, EachWayARunCanGo)
{
    const std::string longestName(longestNameFor(1000), 'N');
    const std::string longestNameOfNoStatements(longestNameFor(0), 'N');
    struct Case {
        int line;
        std::string typed;
        RunPlan plan;
    };
    const Case kCases[] = {
        // The name and the count, in either order, either alone or neither.
        {__LINE__, "", FilterSettings{kDefaultName, 1000}},
        {__LINE__, "WAN", FilterSettings{"WAN", 1000}},
        {__LINE__, "5", FilterSettings{kDefaultName, 5}},
        {__LINE__, "0", FilterSettings{kDefaultName, 0}},
        {__LINE__, "WAN 5", FilterSettings{"WAN", 5}},
        {__LINE__, "5 WAN", FilterSettings{"WAN", 5}},
        {__LINE__, "  wan   5 ", FilterSettings{"WAN", 5}},
        {__LINE__, "WAN\t5", FilterSettings{"WAN\t5", 1000}},  // a tab is no blank
        {__LINE__, std::string("A\0B 3", 5), FilterSettings{std::string_view("A\0B", 3), 3}},
        // A name is any word that does not begin with a digit.
        {__LINE__, "-5", FilterSettings{"-5", 1000}},
        {__LINE__, "-5 7", FilterSettings{"-5", 7}},
        {__LINE__, "7 -5", FilterSettings{"-5", 7}},
        // Numbers read leniently, above 1000 lowered to 1000.
        {__LINE__, "5X", FilterSettings{kDefaultName, 5}},
        {__LINE__, "1E-1 X", FilterSettings{"X", 0}},
        {__LINE__, "1000", FilterSettings{kDefaultName, 1000}},
        {__LINE__, "1001", FilterSettings{kDefaultName, 1000}},
        {__LINE__, "32767", FilterSettings{kDefaultName, 1000}},
        {__LINE__, "4000 wan", FilterSettings{"WAN", 1000}},
        // The byte after the digits is the number word's own: the name keeps
        // its UTF-8 capital.
        {__LINE__, "\xC3\xA4 1\x84", FilterSettings{"\xC3\x84", 1}},
        {__LINE__, "?", HelpScreen{}},
        {__LINE__, "wan 40000 ?", HelpScreen{}},  // help wins over every error
        // The errors, and the order of their tests: three words are counted
        // before any is read, and the first word is read before the second
        // is seen.
        {__LINE__, "1 2 3", CommandLineError::tooManyParameters},
        {__LINE__, "A B C", CommandLineError::tooManyParameters},
        {__LINE__, "40000 5 6", CommandLineError::tooManyParameters},
        {__LINE__, "5 6", CommandLineError::twoNumbers},
        {__LINE__, "5 6X", CommandLineError::twoNumbers},
        {__LINE__, "5 40000", CommandLineError::twoNumbers},
        {__LINE__, "wan lan", CommandLineError::noNumber},
        {__LINE__, "-5 +5", CommandLineError::noNumber},
        {__LINE__, "40000", RuntimeError{6, 1170}},
        {__LINE__, "1E5000", RuntimeError{6, 1170}},
        {__LINE__, "40000 wan", RuntimeError{6, 889}},
        {__LINE__, "40000 5", RuntimeError{6, 889}},
        {__LINE__, "wan 40000", RuntimeError{6, 1047}},
        // The longest name whose comment line fits, for 1000 and for none.
        {__LINE__, longestName + " 1000", FilterSettings{longestName, 1000}},
        {__LINE__, longestName + "N 1000", RuntimeError{15, 1252}},
        {__LINE__, longestNameOfNoStatements + " 0", FilterSettings{longestNameOfNoStatements, 0}},
        {__LINE__, longestNameOfNoStatements + "N 0", RuntimeError{15, 1252}},
    };
    for (const Case& c : kCases) {
        const testing::ScopedTrace trace(__FILE__, c.line,
                                         testing::PrintToString(c.typed.substr(0, 40)));
        // The plan's name points into the line: it lives as long as the line.
        std::string commandLine = c.typed;
        EXPECT_EQ(planRun(std::span<char>(commandLine)), c.plan);
    }
}

TEST(PlanRun, CommandLineTooLongToHoldIsError15At100)
{
    EXPECT_EQ(planRun(std::nullopt), (RunPlan{RuntimeError{15, 100}}));
}

TEST(PlanRun, NameIsAViewIntoTheCommandLine)
{
    std::string commandLine = "wan 5";
    const RunPlan plan = planRun(std::span<char>(commandLine));
    EXPECT_EQ(std::get<FilterSettings>(plan).interfaceName.data(), commandLine.data());
}

// A run that allocates nothing cannot run out of memory once it has
// started: planning it and building its lines must not allocate, for the
// longest command line, name and list.
TEST(PlanRun, PlanningAndBuildingTheLinesAllocateNothing)
{
    const std::pair<int, std::string> kCommandLines[] = {
        {__LINE__, std::string(longestNameFor(1000), 'n') + " 1000"},
        {__LINE__, std::string(32750, 'A')},
        {__LINE__, "7 lan"},
        {__LINE__, " wan ?"},
        {__LINE__, "1 2 3"},
        {__LINE__, "40000"},
    };
    for (const auto& [row, typed] : kCommandLines) {
        const testing::ScopedTrace trace(__FILE__, row,
                                         testing::PrintToString(typed.substr(0, 40)));
        std::string commandLine = typed;
        std::vector<char> comment(kMaxLineLength);
        std::vector<char> statement(kMaxLineLength);
        counting = true;
        allocations = 0;
        const RunPlan plan = planRun(std::span<char>(commandLine));
        if (const auto* list = std::get_if<FilterSettings>(&plan)) {
            static_cast<void>(buildCommentLine(comment, list->interfaceName, list->filterCount));
            StatementLine line(statement, list->interfaceName);
            line.countUp();
        }
        static_cast<void>(RuntimeErrorReport(RuntimeError{241, 4294967295U}));
        counting = false;
        EXPECT_EQ(allocations, 0);
    }
}

}  // namespace
