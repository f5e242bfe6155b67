// The statement list, the tool's product: a comment line saying what follows,
// then filterCount FILTER statements numbered from 1000 up.
#include "generator/filter_list.h"

#include "runtime/console_output.h"
#include "runtime/text_limit.h"

namespace {

// Statement i carries the number kPortBase + i.
constexpr int kPortBase = 1000;

constexpr LinePlaces kCommentLinePlaces{1252, 1256};
constexpr LinePlaces kStatementLinePlaces{1332, 1336};

constexpr std::string_view kStatementStart = "FILTER ";
constexpr std::string_view kStatementRule = " PERMIT OUT * * *:";

}  // namespace

std::variant<std::string, RuntimeError> commentLine(std::string_view interfaceName,
                                                    std::int16_t filterCount)
{
    std::string line = "; Creating " + std::to_string(filterCount) + " filters for interface ";
    if (line.size() + interfaceName.size() > kMaxTextLength)
        return RuntimeError{kTextTooLongError, kCommentLinePlaces.text};
    line += interfaceName;
    return line;
}

StatementLine::StatementLine(std::string_view interfaceName)
{
    line_.append(kStatementStart).append(interfaceName).append(kStatementRule);
    line_ += std::to_string(kPortBase);
    numberEnd_ = line_.size();
    line_ += kLineEnd;
}

void StatementLine::countUp()
{
    // Decimal counting on the number's digits: 1009 becomes 1010.
    for (char* digit = line_.data() + numberEnd_ - 1; ++*digit > '9'; --digit)
        *digit = '0';
}

void writeFilterList(std::string_view interfaceName, std::int16_t filterCount)
{
    const auto comment = commentLine(interfaceName, filterCount);
    if (const auto* error = std::get_if<RuntimeError>(&comment))
        raiseRuntimeError(*error);
    printLine(std::get<std::string>(comment), kCommentLinePlaces);

    StatementLine statement(interfaceName);
    for (int index = 0; index < filterCount; ++index, statement.countUp())
        printLineWithEnd(statement.withLineEnd(), kStatementLinePlaces);
}
