// SPDX-License-Identifier: MIT
#include "cli/cli_arguments.h"

#include <CLI/CLI.hpp>

#include <string_view>

namespace optswitch::cli {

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
    CLI::App parser("", "optswitch-cli");
    parser.allow_windows_style_options(false); // set before the commands: they take it over
    // The help is ours (--help prints the usage and the description of every command).
    parser.set_help_flag();
    const DirOption dir(parser);
    parser.add_flag("--json", arguments.json);
    parser.add_flag("--all", arguments.all);
    parser.add_flag("--dry-run", arguments.dryRun);
    parser.add_flag("-h,--help", arguments.help);
    parser.add_flag("--version", arguments.version);

    // Each command takes the words after it; its options fall through to the program's, so they
    // may stand anywhere. Words that no command took ("--" before the command, or words after a
    // command that takes none) are kept, in order, for the command's own check.
    std::vector<std::string> commandWords;
    std::vector<std::string> otherWords;
    parser.add_option("words", otherWords);
    for (const char* name : {"list", "show", "set"}) {
        CLI::App* command = parser.add_subcommand(name);
        command->fallthrough();
        command->add_option("words", commandWords);
    }
    parser.require_subcommand(0, 1);

    dir.Parse(parser, argc, argv);
    arguments.dir = dir.Folder();
    for (const CLI::App* command : parser.get_subcommands())
        arguments.words.push_back(command->get_name());
    arguments.words.insert(arguments.words.end(), commandWords.begin(), commandWords.end());
    arguments.words.insert(arguments.words.end(), otherWords.begin(), otherWords.end());
    return arguments;
}

} // namespace optswitch::cli
