// optswitch-cli: the profiles of an optswitch folder from scripts: list them, show their options,
// switch options in one profile or in all of them, with a dry run that shows the change as a diff.
#include "json_text.h"
#include "unified_diff.h"
#include "config.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/program_arguments.h"
#include "profiles.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace optswitch;
using cli::JsonString;

namespace {

const char* const Usage = R"(usage:
  optswitch-cli [--dir FOLDER] list [--json]
  optswitch-cli [--dir FOLDER] show PROFILE [--json]
  optswitch-cli [--dir FOLDER] show --all [--json]
  optswitch-cli [--dir FOLDER] set [--dry-run] PROFILE KEY=on|off...
  optswitch-cli [--dir FOLDER] set [--dry-run] --all KEY=on|off...
  optswitch-cli --help
)";

const char* const Help = R"(
optswitch-cli reads "config.ini" from its own folder (or from --dir FOLDER), like the optswitch
window, and works on the profiles under the profile root that it names.

  list              the profile names, one a line, in the window's order.
                      optswitch-cli list
  show PROFILE      one line per declared option: key, state and caption, separated by tabs.
                    The state is "on", "off", or "-" where the profile has no line for the option.
                      optswitch-cli show Anna
  show --all        a table of the options (rows) in every profile (columns): a header line
                    "KEY", the profile names and "CAPTION", then one line per option.
                      optswitch-cli show --all
  set PROFILE KEY=on|off...
                    switches the named options and writes the profile file exactly as the window's
                    "Mentés" does: only the declared option lines are rewritten (as KEY="1" or
                    KEY="0"), every line ends in CR LF, and the file is replaced atomically. Options
                    not named keep the state the file gives them; an option without a line in the
                    file is not added.
                      optswitch-cli set Anna Sound=off Music=on
  set --all KEY=on|off...
                    the same for every profile; a profile that fails is reported and the others
                    still go ahead.
                      optswitch-cli set --all Telemetry=off

  --dry-run         with set: writes nothing and prints a unified diff of each file that would change.
                      optswitch-cli set --dry-run --all Telemetry=off
  --json            with list and show: JSON for programs. States are "on", "off" or null.
                      optswitch-cli show --all --json
  --dir FOLDER      the folder that holds "config.ini".

Exit status: 0 done; 1 an error (one line on standard error, with the window's texts, such as
"Cannot open file ..."); 2 a usage error. Unknown option keys, values other than on and off, and
profile names that are not one folder name are refused before any file is touched.
)";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::string dir;
    bool json = false;
    bool all = false;
    bool dryRun = false;
    bool help = false;
    std::vector<std::string> words;
};

Arguments Parse(int argc, char* argv[])
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--dir") {
            if (++i == argc)
                throw UsageError("--dir needs a folder");
            arguments.dir = argv[i];
        } else if (word == "--json") {
            arguments.json = true;
        } else if (word == "--all") {
            arguments.all = true;
        } else if (word == "--dry-run") {
            arguments.dryRun = true;
        } else if (word == "--help" || word == "-h") {
            arguments.help = true;
        } else if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
            throw UsageError("unknown flag " + word);
        } else {
            arguments.words.push_back(word);
        }
    }
    return arguments;
}

struct NoRows : OptionRowFactory {
    void CreateRow(int, const std::string&) override {}
};

Configuration LoadFrom(const std::string& dir)
{
    std::string folder = dir.empty() ? ProgramFolder() : dir;
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    Configuration config;
    LoadConfiguration(config, folder);
    NoRows rows;
    ScanConfiguration(config, rows);
    return config;
}

void ReportError(const std::exception& error)
{
    std::cerr << Describe(error) << "\n";
}

const char* StateText(const OptionStateList& states, int slot)
{
    switch (states.StateOf(slot)) {
    case OptionStateList::State::On: return "on";
    case OptionStateList::State::Off: return "off";
    default: return "-";
    }
}

std::string StateJson(const OptionStateList& states, int slot)
{
    const std::string text = StateText(states, slot);
    return text == "-" ? "null" : "\"" + text + "\"";
}

OptionStateList ReadStates(const Configuration& config, const std::string& profile)
{
    OptionStateList states(config.Options.OptionCount);
    ApplyProfile(config, profile, states);
    return states;
}

int List(const Configuration& config, const Arguments& arguments)
{
    const auto names = ListProfiles(config);
    if (arguments.json) {
        std::string json = "[";
        for (std::size_t i = 0; i < names.size(); ++i)
            json += std::string(i ? "," : "") + JsonString(names[i]);
        std::cout << json << "]\n";
    } else {
        for (const auto& name : names)
            std::cout << name << "\n";
    }
    return 0;
}

int ShowOne(const Configuration& config, const Arguments& arguments, const std::string& profile)
{
    const OptionTable& table = config.Options;
    const OptionStateList states = ReadStates(config, profile);
    if (arguments.json) {
        std::string json = "{\"profile\":" + JsonString(profile) + ",\"options\":[";
        for (int i = 0; i < table.OptionCount; ++i)
            json += std::string(i ? "," : "") + "{\"key\":" + JsonString(table.OptionKeys[i]) + ",\"state\":" + StateJson(states, i)
                + ",\"caption\":" + JsonString(table.OptionCaptions[i]) + "}";
        std::cout << json << "]}\n";
    } else {
        for (int i = 0; i < table.OptionCount; ++i)
            std::cout << table.OptionKeys[i] << "\t" << StateText(states, i) << "\t" << table.OptionCaptions[i] << "\n";
    }
    return 0;
}

int ShowAll(const Configuration& config, const Arguments& arguments)
{
    const OptionTable& table = config.Options;
    const auto names = ListProfiles(config);
    std::vector<OptionStateList> states;
    std::vector<bool> read;
    int status = 0;
    for (const auto& name : names) {
        try {
            states.push_back(ReadStates(config, name));
            read.push_back(true);
        } catch (const std::exception& error) {
            ReportError(error);
            states.emplace_back(table.OptionCount);
            read.push_back(false);
            status = 1;
        }
    }
    if (arguments.json) {
        std::string json = "{\"profiles\":[";
        for (std::size_t p = 0; p < names.size(); ++p)
            json += std::string(p ? "," : "") + JsonString(names[p]);
        json += "],\"options\":[";
        for (int i = 0; i < table.OptionCount; ++i) {
            json += std::string(i ? "," : "") + "{\"key\":" + JsonString(table.OptionKeys[i]) + ",\"caption\":"
                + JsonString(table.OptionCaptions[i]) + ",\"states\":[";
            for (std::size_t p = 0; p < names.size(); ++p)
                json += std::string(p ? "," : "") + (read[p] ? StateJson(states[p], i) : "null");
            json += "]}";
        }
        std::cout << json << "]}\n";
    } else {
        std::cout << "KEY";
        for (const auto& name : names)
            std::cout << "\t" << name;
        std::cout << "\tCAPTION\n";
        for (int i = 0; i < table.OptionCount; ++i) {
            std::cout << table.OptionKeys[i];
            for (std::size_t p = 0; p < names.size(); ++p)
                std::cout << "\t" << (read[p] ? StateText(states[p], i) : "?");
            std::cout << "\t" << table.OptionCaptions[i] << "\n";
        }
    }
    return status;
}

struct Assignment {
    std::string key;
    bool on;
};

// KEY=on|off words, each checked against the declared options before any file is touched.
std::vector<Assignment> ParseAssignments(const Configuration& config, const std::vector<std::string>& words)
{
    std::vector<Assignment> assignments;
    for (const auto& word : words) {
        const auto equals = word.rfind('=');
        if (equals == std::string::npos)
            throw UsageError("expected KEY=on or KEY=off, not \"" + word + "\"");
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        bool declared = false;
        for (int i = 0; i < config.Options.OptionCount; ++i)
            declared = declared || config.Options.OptionKeys[i] == key;
        if (!declared)
            throw Error("Unknown option \"" + key + "\"");
        if (value != "on" && value != "off")
            throw Error("Bad value \"" + value + "\" for option \"" + key + "\": use on or off");
        assignments.push_back({key, value == "on"});
    }
    return assignments;
}

void SetOne(const Configuration& config, const std::string& profile, const std::vector<Assignment>& assignments, bool dryRun)
{
    const std::string path = ProfileFilePath(config, profile);
    const OptionTable& table = config.Options;
    OptionStateList states = ReadStates(config, profile);
    for (const auto& assignment : assignments)
        for (int i = 0; i < table.OptionCount; ++i)
            if (table.OptionKeys[i] == assignment.key) {
                if (assignment.on)
                    states.SetOn(i);
                else
                    states.SetOff(i);
            }
    if (!dryRun) {
        SaveProfile(config, profile, states);
        return;
    }
    const LineList before = LoadLineList(path);
    const LineList after = RewrittenProfile(path, table, states);
    const std::string diff = cli::UnifiedDiff(before, after, path);
    std::cout << diff;
    if (diff.empty()) {
        std::string bytes;
        for (const auto& line : after)
            bytes += line + "\r\n";
        std::ifstream file(path, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (old != bytes)
            std::cout << "# " << path << ": only the line breaks would change (to CR LF)\n";
    }
}

int Set(const Configuration& config, const Arguments& arguments)
{
    const std::size_t firstAssignment = arguments.all ? 1 : 2;
    if (arguments.words.size() <= firstAssignment)
        throw UsageError(arguments.all ? "set --all needs KEY=on|off" : "set needs a profile and KEY=on|off");
    const auto assignments = ParseAssignments(
        config, std::vector<std::string>(arguments.words.begin() + static_cast<long>(firstAssignment), arguments.words.end()));
    if (!arguments.all) {
        const std::string& profile = arguments.words[1];
        ProfileFilePath(config, profile); // refuses a bad name before anything is read
        SetOne(config, profile, assignments, arguments.dryRun);
        return 0;
    }
    int status = 0;
    for (const auto& profile : ListProfiles(config)) {
        try {
            SetOne(config, profile, assignments, arguments.dryRun);
        } catch (const std::exception& error) {
            ReportError(error);
            status = 1;
        }
    }
    return status;
}

int Run(const Arguments& arguments)
{
    if (arguments.help) {
        std::cout << Usage << Help;
        return 0;
    }
    if (arguments.words.empty())
        throw UsageError("no command");
    const std::string& command = arguments.words[0];
    if (command != "list" && command != "show" && command != "set")
        throw UsageError("unknown command " + command);
    if (command == "list" && (arguments.words.size() != 1 || arguments.all || arguments.dryRun))
        throw UsageError("list takes no arguments");
    if (command == "show" && (arguments.words.size() != (arguments.all ? 1u : 2u) || arguments.dryRun))
        throw UsageError("show takes one profile, or --all");
    if (command == "set" && arguments.json)
        throw UsageError("--json goes with list and show");

    const Configuration config = LoadFrom(arguments.dir);
    if (command == "list")
        return List(config, arguments);
    if (command == "show")
        return arguments.all ? ShowAll(config, arguments) : ShowOne(config, arguments, arguments.words[1]);
    return Set(config, arguments);
}

} // namespace

int main(int argc, char* argv[])
{
    ProgramArguments utf8Arguments(argc, argv);
    try {
        return Run(Parse(utf8Arguments.Count(), utf8Arguments.Values()));
    } catch (const UsageError& error) {
        std::cerr << "optswitch-cli: " << error.what() << "\n" << Usage;
        return 2;
    } catch (const std::exception& error) {
        ReportError(error);
        return 1;
    }
}
