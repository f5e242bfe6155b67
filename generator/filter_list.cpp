// The statement list, the tool's product: a comment line saying what follows,
// then filterCount FILTER statements numbered from 1000 up.
#include "generator/filter_list.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "runtime/text_limit.h"

namespace {

// Statement i carries the number 1000 + i.
constexpr std::string_view kFirstPortDigits = "1000";

constexpr LinePlaces kStatementLinePlaces{1332, 1336};

constexpr std::string_view kCommentStart = "; Creating ";
constexpr std::string_view kCommentMiddle = " filters for interface ";
constexpr std::string_view kStatementStart = "FILTER ";
constexpr std::string_view kStatementRule = " PERMIT OUT * * *:";

// A count of 0 to 1000 has at most four digits.
constexpr std::size_t kCountDigits = 4;

// Puts the texts one after another at `out`; the end of what was put.
char* put(char* out, std::initializer_list<std::string_view> texts)
{
    for (const std::string_view text : texts)
        out = std::ranges::copy(text, out).out;
    return out;
}

}  // namespace

std::size_t commentLineLength(std::string_view interfaceName, std::int16_t filterCount)
{
    char digits[kCountDigits + 1];
    const std::size_t countLength = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, filterCount).ptr - digits);
    return kCommentStart.size() + countLength + kCommentMiddle.size() + interfaceName.size();
}

std::string_view buildCommentLine(std::span<char> storage, std::string_view interfaceName,
                                  std::int16_t filterCount)
{
    char* const first = storage.data();
    char* end = put(first, {kCommentStart});
    end = std::to_chars(end, first + storage.size(), filterCount).ptr;
    end = put(end, {kCommentMiddle, interfaceName, kLineEnd});
    return {first, static_cast<std::size_t>(end - first)};
}

StatementLine::StatementLine(std::span<char> storage, std::string_view interfaceName)
    : line_(storage.data())
{
    char* const numberEnd =
        put(line_, {kStatementStart, interfaceName, kStatementRule, kFirstPortDigits});
    numberEnd_ = static_cast<std::size_t>(numberEnd - line_);
    length_ = static_cast<std::size_t>(put(numberEnd, {kLineEnd}) - line_);
}

void StatementLine::countUp()
{
    // Decimal counting on the number's digits: 1009 becomes 1010.
    for (char* digit = line_ + numberEnd_ - 1; ++*digit > '9'; --digit)
        *digit = '0';
}

void writeFilterList(std::string_view interfaceName, std::int16_t filterCount)
{
    static char commentStorage[kMaxLineLength];
    static char statementStorage[kMaxLineLength];
    const std::string_view comment = buildCommentLine(commentStorage, interfaceName, filterCount);
    StatementLine statement(statementStorage, interfaceName);

    printLineWithEnd(comment, kCommentLinePlaces);
    for (int index = 0; index < filterCount; ++index, statement.countUp())
        printLineWithEnd(statement.withLineEnd(), kStatementLinePlaces);
}
