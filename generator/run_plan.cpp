// The whole decision of a run, in the order the run is told: the command
// text, the request for help, the words, and the list's comment line.
#include "generator/run_plan.h"

#include <type_traits>

#include "generator/filter_list.h"
#include "generator/help_screen.h"
#include "runtime/text_limit.h"

RunPlan planRun(std::optional<std::span<char>> commandLine)
{
    if (!commandLine)
        return RuntimeError{kTextTooLongError, kCommandTextPlace};
    const std::string_view commandText = formCommandText(*commandLine);
    if (helpRequested(commandText))
        return HelpScreen{};
    return std::visit(
        [](const auto& interpreted) -> RunPlan {
            if constexpr (std::is_same_v<std::decay_t<decltype(interpreted)>, FilterSettings>) {
                // The comment line is the list's longest: where it does not
                // fit, nothing of the list is written.
                if (commentLineLength(interpreted.interfaceName, interpreted.filterCount) >
                    kMaxTextLength)
                    return RuntimeError{kTextTooLongError, kCommentLinePlaces.text};
            }
            return interpreted;
        },
        interpretCommandText(commandText));
}
