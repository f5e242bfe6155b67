// The whole decision of a run, and that making it allocates nothing.
#include "generator/run_plan.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generator/filter_list.h"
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
    const std::string longestName(32712, 'N');
    const std::string longestNameOfNoStatements = longestName + "NNN";
    const std::pair<std::string, RunPlan> kCases[] = {
        // The name and the count, in either order, either alone or neither.
        {"", FilterSettings{kDefaultName, 1000}},
        {"WAN", FilterSettings{"WAN", 1000}},
        {"5", FilterSettings{kDefaultName, 5}},
        {"0", FilterSettings{kDefaultName, 0}},
        {"WAN 5", FilterSettings{"WAN", 5}},
        {"5 WAN", FilterSettings{"WAN", 5}},
        {"  wan   5 ", FilterSettings{"WAN", 5}},
        {"WAN\t5", FilterSettings{"WAN\t5", 1000}},  // a tab is no blank
        {std::string("A\0B 3", 5), FilterSettings{std::string_view("A\0B", 3), 3}},
        // A name is any word that does not begin with a digit.
        {"-5", FilterSettings{"-5", 1000}},
        {"-5 7", FilterSettings{"-5", 7}},
        {"7 -5", FilterSettings{"-5", 7}},
        // Numbers read leniently, above 1000 lowered to 1000.
        {"5X", FilterSettings{kDefaultName, 5}},
        {"1E-1 X", FilterSettings{"X", 0}},
        {"1000", FilterSettings{kDefaultName, 1000}},
        {"1001", FilterSettings{kDefaultName, 1000}},
        {"32767", FilterSettings{kDefaultName, 1000}},
        {"4000 wan", FilterSettings{"WAN", 1000}},
        // The byte after the digits is the number word's own: the name keeps
        // its UTF-8 capital.
        {"\xC3\xA4 1\x84", FilterSettings{"\xC3\x84", 1}},
        {"?", HelpScreen{}},
        {"wan 40000 ?", HelpScreen{}},  // help wins over every error
        // The errors, and the order of their tests: three words are counted
        // before any is read, and the first word is read before the second
        // is seen.
        {"1 2 3", CommandLineError::tooManyParameters},
        {"A B C", CommandLineError::tooManyParameters},
        {"40000 5 6", CommandLineError::tooManyParameters},
        {"5 6", CommandLineError::twoNumbers},
        {"5 6X", CommandLineError::twoNumbers},
        {"5 40000", CommandLineError::twoNumbers},
        {"wan lan", CommandLineError::noNumber},
        {"-5 +5", CommandLineError::noNumber},
        {"40000", RuntimeError{6, 1170}},
        {"1E5000", RuntimeError{6, 1170}},
        {"40000 wan", RuntimeError{6, 889}},
        {"40000 5", RuntimeError{6, 889}},
        {"wan 40000", RuntimeError{6, 1047}},
        // The comment line of a 32,712-byte name is the longest that fits.
        {longestName + " 1000", FilterSettings{longestName, 1000}},
        {longestName + "N 1000", RuntimeError{15, 1252}},
        {longestName + "NNN 0", FilterSettings{longestNameOfNoStatements, 0}},
        {longestName + "NNNN 0", RuntimeError{15, 1252}},
    };
    for (const auto& [typed, plan] : kCases) {
        // The plan's name points into the line: it lives as long as the line.
        std::string commandLine = typed;
        EXPECT_EQ(planRun(std::span<char>(commandLine)), plan)
            << testing::PrintToString(typed.substr(0, 40));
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
    for (std::string commandLine :
         {std::string(32712, 'n') + " 1000", std::string(32750, 'A'), std::string("7 lan"),
          std::string(" wan ?"), std::string("1 2 3"), std::string("40000")}) {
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
        EXPECT_EQ(allocations, 0) << commandLine.substr(0, 40);
    }
}

}  // namespace
