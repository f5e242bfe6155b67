// The two ways out of a run: the normal end, and the end by a run-time
// error, which is reported on standard error. Both end the process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A run-time error: its number, and the place number of the generator's
// statement at which it arose.
struct RuntimeError {
    unsigned errorNumber;
    unsigned place;
};

// Run-time error numbers raised by the tool's own logic; a refused write
// takes its number from the system's reason (errorNumberForSystemError).
inline constexpr unsigned kOverflowError = 6;      // a number beyond 16 bits
inline constexpr unsigned kTextTooLongError = 15;  // beyond kMaxTextLength
inline constexpr unsigned kDiskFullError = 61;     // the medium is full

// Exit statuses. A run-time error ends with its own status, so that a caller
// can tell a failed or cut-short list from a complete one.
inline constexpr std::int16_t kExitSuccess = 0;
inline constexpr std::int16_t kExitCommandLineError = 1;
inline constexpr std::int16_t kExitRuntimeError = 2;

// The report as it goes to standard error: a line feed to begin a new line, then
// "Error 6 at pgm-ctr: 1170", with no line end after it. Held in place, so
// that a run that fails for want of memory can still report it.
class RuntimeErrorReport {
public:
    explicit RuntimeErrorReport(RuntimeError error);
    std::string_view text() const { return {bytes_.data(), length_}; }

private:
    // "\nError " and " at pgm-ctr: " around two numbers of ten digits at most.
    std::array<char, 40> bytes_{};
    std::size_t length_ = 0;
};

// Ends the process with the low 8 bits of exitCode as its status.
[[noreturn]] void endProgram(std::int16_t exitCode);

// Writes the report of the error on standard error and ends the process with
// kExitRuntimeError.
[[noreturn]] void raiseRuntimeError(RuntimeError error);
