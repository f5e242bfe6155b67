// The lines of a list as the unit tests expect them, written apart from the
// code that builds them: stated once, in filter_list_test.cpp, for every test
// that needs a line or a length that follows from one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The comment line's text, without its line end, for a list of `count`
// statements for the interface `name`.
std::string expectedCommentLine(int count, std::string_view name);

// The text of a statement line, without its line end, for the interface
// `name` and the port number `number` (its digits).
std::string expectedStatementLine(std::string_view name, std::string_view number);

// The length of the longest interface name whose list of `count` statements
// can be written: its comment line is as long as a text may be.
std::size_t longestNameFor(int count);

// The lengths of the texts of the lines in `output`, each ended by CR LF.
inline std::vector<std::size_t> textLengths(std::string_view output)
{
    std::vector<std::size_t> lengths;
    for (std::size_t end; (end = output.find("\r\n")) != std::string_view::npos;
         output.remove_prefix(end + 2))
        lengths.push_back(end);
    return lengths;
}
