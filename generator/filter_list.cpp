// The statement list, the tool's product: a comment line saying what follows,
// then filterCount FILTER statements numbered from 1000 up.
#include "generator/filter_list.h"

#include <charconv>

#include "runtime/console_output.h"
#include "runtime/text_limit.h"

namespace {

// Statement i carries the number kPortBase + i.
constexpr int kPortBase = 1000;

constexpr LinePlaces kCommentLinePlaces{1252, 1256};
constexpr LinePlaces kStatementLinePlaces{1332, 1336};

constexpr std::string_view kStatementStart = "FILTER ";
constexpr std::string_view kStatementRule = " PERMIT OUT * * *:";

// Room for the digits of any int, so that forIndex never has to grow.
constexpr std::size_t kNumberRoom = 11;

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
    text_.reserve(kStatementStart.size() + interfaceName.size() + kStatementRule.size() +
                  kNumberRoom);
    text_.append(kStatementStart).append(interfaceName).append(kStatementRule);
    numberStart_ = text_.size();
    text_.resize(numberStart_ + kNumberRoom);
}

std::string_view StatementLine::forIndex(int index)
{
    char* const number = text_.data() + numberStart_;
    char* const end = std::to_chars(number, text_.data() + text_.size(), kPortBase + index).ptr;
    return {text_.data(), static_cast<std::size_t>(end - text_.data())};
}

void writeFilterList(std::string_view interfaceName, std::int16_t filterCount)
{
    const auto comment = commentLine(interfaceName, filterCount);
    if (const auto* error = std::get_if<RuntimeError>(&comment))
        raiseRuntimeError(*error);
    printLine(std::get<std::string>(comment), kCommentLinePlaces);

    StatementLine statement(interfaceName);
    for (int index = 0; index < filterCount; ++index)
        printLine(statement.forIndex(index), kStatementLinePlaces);
}
