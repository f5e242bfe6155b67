// Runs a fuzz target's checks on every input of its checked-in corpus,
// without libFuzzer, so that any compiler's build holds the tool against the
// harness's model; it writes no file.
//
//   fuzz_<target>_corpus CORPUS_FOLDER
//
// Each finding is told once, with the first input that shows it and how
// many more do; the status is 1 when there is any.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

struct Finding {
    std::string headline;  // what differs, and where its expectation stands
    std::string what;      // and below it, the values of the first input
    std::string input;
    int moreInputs = 0;
};

std::vector<Finding>& findings()
{
    static std::vector<Finding> found;
    return found;
}

// Findings are told apart by their first line.
void collect(std::string_view what, std::string_view input)
{
    const std::string_view headline = what.substr(0, what.find('\n'));
    const auto same = std::find_if(findings().begin(), findings().end(),
                                   [headline](const Finding& f) { return f.headline == headline; });
    if (same != findings().end()) {
        ++same->moreInputs;
        return;
    }
    findings().push_back({std::string(headline), std::string(what), fuzz::describe(input)});
}

int runCorpus(const char* folder)
{
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        static_cast<void>(std::fprintf(stderr, "no inputs in %s\n", folder));
        return 1;
    }
    fuzz::findingHandler = collect;
    for (const std::filesystem::path& path : inputs) {
        const auto input = fuzz::contentsOf(path.c_str());
        if (!input) {
            static_cast<void>(std::fprintf(stderr, "cannot read %s\n", path.c_str()));
            return 1;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input->data()), input->size());
    }
    for (const Finding& finding : findings()) {
        std::string told = finding.what + "\n  input: " + finding.input;
        if (finding.moreInputs > 0)
            told += " (and " + std::to_string(finding.moreInputs) + " more inputs)";
        static_cast<void>(std::printf("%s\n", told.c_str()));
    }
    static_cast<void>(
        std::printf("%zu inputs of %s, findings: %zu\n", inputs.size(), folder, findings().size()));
    return findings().empty() && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        static_cast<void>(std::fputs("usage: fuzz_<target>_corpus CORPUS_FOLDER\n", stderr));
        return 2;
    }
    try {
        return runCorpus(argv[1]);
    } catch (const std::exception& failure) {
        static_cast<void>(std::fprintf(stderr, "%s\n", failure.what()));
        return 1;
    }
}
