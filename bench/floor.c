/* The floor: the least work the default run of korvelix needs, to measure
 * the tool against. One statement line kept in a buffer, only its four
 * digits changed from line to line, and the same 1,001 writes: the comment
 * line, then 1000 statements, each with its CR LF in the same write.
 * No formatting, no parsing, no allocation. */
#include <unistd.h>

static const char comment[] = "; Creating 1000 filters for interface LAN\r\n";
static char statement[] = "FILTER LAN PERMIT OUT * * *:1000\r\n";

/* Writes all of a buffer; 0 when the system refused it. */
static int writeAll(const char *bytes, size_t length)
{
    while (length > 0) {
        const ssize_t accepted = write(STDOUT_FILENO, bytes, length);
        if (accepted <= 0)
            return 0;
        bytes += accepted;
        length -= (size_t)accepted;
    }
    return 1;
}

int main(void)
{
    enum { statementLength = sizeof statement - 1, lastDigit = statementLength - 3 };

    if (!writeAll(comment, sizeof comment - 1))
        return 1;
    for (int line = 0; line < 1000; ++line) {
        if (!writeAll(statement, statementLength))
            return 1;
        /* The next number, 1000 to 1999: carry through the three low digits. */
        for (int digit = lastDigit; statement[digit]++ == '9'; --digit)
            statement[digit] = '0';
    }
    return 0;
}
