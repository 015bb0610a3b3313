// SPDX-License-Identifier: MIT
#include "cli/cli_arguments.h"

#include <string_view>

namespace optswitch::cli {

namespace {

bool IsCommand(std::string_view word)
{
    return word == "list" || word == "show" || word == "set";
}

// A word that stands for an option: "-" and a name ("-" alone is a word like any other).
bool LooksLikeOption(std::string_view word)
{
    return word.size() > 1 && word[0] == '-';
}

} // namespace

// Read by hand, in one pass over the words: a run of optswitch-cli is mostly its start-up, and a
// general parser's set-up cost more than the rest of it on files of ordinary size.
Arguments ParseArguments(int argc, char* argv[])
{
    Arguments arguments;
    // "/?" asks for the help as Windows programs take it, anywhere before "--" ("?" is in no
    // folder name). No other word beginning with "/" is an option, on any system: "show /all" names
    // a profile, it never means "show --all".
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
        if (std::string_view(argv[i]) == "/?") {
            arguments.help = true;
            return arguments;
        }
    // The options may stand anywhere before "--", before or after the command. The command is the
    // first word that names one; the words after it are its own, and words before it (or every
    // word, when no command is named) follow them, in order, for the command's own check.
    std::string command;
    std::vector<std::string> commandWords;
    std::vector<std::string> otherWords;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !LooksLikeOption(word)) {
            if (command.empty() && !optionsEnded && IsCommand(word))
                command = word;
            else
                (command.empty() ? otherWords : commandWords).emplace_back(word);
            continue;
        }
        if (TakeDirOption(argc, argv, i, arguments.dir))
            continue;
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        bool* const flag = name == "--json"    ? &arguments.json
            : name == "--all"                  ? &arguments.all
            : name == "--dry-run"              ? &arguments.dryRun
            : name == "-h" || name == "--help" ? &arguments.help
            : name == "--version"              ? &arguments.version
                                               : nullptr;
        if (!flag)
            throw UsageError("unknown option " + std::string(word));
        if (equals != std::string_view::npos)
            throw UsageError(std::string(name) + " takes no value");
        *flag = true;
    }
    // A profile or KEY=on|off before the command is a slip ("Anna set Sound=on"): said as such,
    // rather than read after the command, where it would be taken for something else.
    if (!command.empty() && !otherWords.empty() && !arguments.help && !arguments.version)
        throw UsageError("the command comes first: \"" + otherWords.front() + "\" stands before \"" + command + "\"");
    if (!command.empty())
        arguments.words.push_back(command);
    arguments.words.insert(arguments.words.end(), commandWords.begin(), commandWords.end());
    arguments.words.insert(arguments.words.end(), otherWords.begin(), otherWords.end());
    return arguments;
}

void CheckWords(const Arguments& arguments)
{
    const auto& words = arguments.words;
    if (words.empty())
        throw UsageError("no command: give list, show or set");
    const std::string& command = words[0];
    if (!IsCommand(command))
        throw UsageError("unknown command \"" + command + "\": give list, show or set");
    if (arguments.dryRun && command != "set")
        throw UsageError("--dry-run goes with set, not with " + command);
    if (arguments.json && command == "set")
        throw UsageError("--json goes with list and show, not with set");
    if (arguments.all && command == "list")
        throw UsageError("--all goes with show and set, not with list");
    if (command == "list" && words.size() > 1)
        throw UsageError("list takes no profile or other word: \"" + words[1] + "\"");
    if (command == "show" && arguments.all && words.size() > 1)
        throw UsageError("show --all takes no profile: \"" + words[1] + "\"");
    if (command == "show" && !arguments.all && words.size() != 2)
        throw UsageError(words.size() < 2 ? "show needs a profile, or --all"
                                          : "show takes one profile: \"" + words[2] + "\" is one word too many");
}

} // namespace optswitch::cli
