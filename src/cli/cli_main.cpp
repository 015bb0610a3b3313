// SPDX-License-Identifier: MIT
// optswitch-cli: the profiles of an optswitch folder from scripts: list them, show their options,
// switch options in one profile or in all of them, with a dry run that shows the change as a diff.
#include "cli/cli_arguments.h"
#include "core/config_location.h"
#include "cli/json_text.h"
#include "cli/messages.h"
#include "cli/shown_text.h"
#include "cli/text_output.h"
#include "cli/typed_names.h"
#include "cli/unified_diff.h"
#include "optswitch_version.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/key_index.h"
#include "core/paths.h"
#include "core/program_arguments.h"
#include "core/profile_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace optswitch;
using cli::Arguments;
using cli::Err;
using cli::JsonString;
using cli::Out;
using cli::ShownName;
using cli::ShownText;
using cli::UsageError;

namespace {

std::string BadValueText(const std::string& given, const std::string& key)
{
    return "Bad value \"" + given + "\" for option \"" + key + "\": use on or off";
}

// What a read or a save has to tell (an interrupted save put back, a wait for another save) goes
// to standard error as every other message does.
class NoticesToErr final : public SaveObserver {
public:
    void Notice(const std::string& text) override { cli::ReportNotice(text); }
};

SaveObserver& Notices()
{
    static NoticesToErr notices;
    return notices;
}

const char* const Usage = R"(usage:
  optswitch-cli [--dir FOLDER] list [--json]
  optswitch-cli [--dir FOLDER] show PROFILE [--json]
  optswitch-cli [--dir FOLDER] show --all [--json]
  optswitch-cli [--dir FOLDER] set [--dry-run] PROFILE KEY=on|off...
  optswitch-cli [--dir FOLDER] set [--dry-run] --all KEY=on|off...
  optswitch-cli -h | --help | --version   (the help also as /?)
The command comes first among the words, then its profile, then its KEY=on|off words; the options
may stand before or after the command. A FOLDER that begins with "-" is given as
--dir=FOLDER (--dir=-x), since "--dir -x" reads -x as an option. A "--" ends the options: every
word after it is a profile, command or KEY=on|off, even one that begins with "-" (optswitch-cli
show -- --all shows the profile named "--all"). Options begin with "-" on every system: a word
such as /all is a profile name, never an option.
)";

// Where config.ini is looked for, in the words and places of the system the program runs on.
const char* const HelpPlaces = cli::WindowsSystem ? R"(
optswitch-cli reads "config.ini" as the optswitch window does (which takes --dir FOLDER too), and
works on the profiles under the profile root that it names: from --dir FOLDER alone when it is
given; else from its own folder when that holds a "config.ini" (a portable copy); else from
%APPDATA%\optswitch\. When no folder holds one, standard error names every folder looked in. A
ROOT that is an absolute path (C:\... or \\server\share\...) is used as it stands; anything
else is taken below the folder that holds "config.ini". In cmd, a backslash just before a closing
quote escapes it: write --dir "C:\My folder" or --dir "C:\My folder\\", not --dir "C:\My folder\".
)"
                                                  : R"(
optswitch-cli reads "config.ini" as the optswitch window does, and works on the profiles under
the profile root that it names: from --dir FOLDER alone when it is given; else from its own
folder when that holds a "config.ini" (a portable copy); else from $XDG_CONFIG_HOME/optswitch/
(by default ~/.config/optswitch/). When no folder holds one, standard error names every folder
looked in. A ROOT that is an absolute path (/...) is used as it stands; anything else is taken
below the folder that holds "config.ini".
)";

const char* const Help = R"(
  list              the profile names, one a line, in the window's order.
                      optswitch-cli list
  show PROFILE      one line per declared option: key, state and caption, separated by tabs.
                    The state is "on", "off", or "-" where the profile has no line for the option
                    (the window shows such an option greyed out, with neither button checked).
                      optswitch-cli show Anna
  show --all        a table of the options (rows) in every profile (columns): a header line
                    "KEY", the profile names and "CAPTION", then one line per option. A profile
                    whose file cannot be read has "?" in every row (standard error says why, and
                    the exit status is 1).
                      optswitch-cli show --all
  set PROFILE KEY=on|off...
                    switches the named options and writes the profile file exactly as the window's
                    "Mentés" does: only the named options' lines that do not already read as
                    wanted are rewritten (as KEY="1" or KEY="0", each keeping its line break),
                    every other byte stays, and the file is replaced atomically; a set that
                    changes no line writes nothing. Options not named keep their lines. An option
                    without a line in the file is not added: naming one is an error (exit status 1,
                    naming the option and the profile) and the file is left as it is.
                      optswitch-cli set Anna Sound=off Music=on
  set --all KEY=on|off...
                    the same for every profile; a profile that fails, or that has no line for a
                    named option, is reported and left as it is, the others still go ahead, and
                    the exit status is then 1.
                      optswitch-cli set --all Telemetry=off

  --dry-run         with set: writes nothing and prints a unified diff of each file that would change,
                    with the same errors as set. The diff is exact, line breaks included (a CR is
                    part of its line, a last line without LF is marked "\ No newline at end of
                    file"): patch or git apply turns a copy of the file into the bytes set writes.
                      optswitch-cli set --dry-run --all Telemetry=off
  --json            with list and show: JSON for programs. States are "on", "off", null (the
                    profile has no line for the option) or, with show --all, "unreadable" (the
                    profile's file cannot be read: standard error says why, exit status 1).
                    Names, keys and captions are the files' bytes: valid UTF-8 as it is, and each
                    byte that is not part of valid UTF-8 as \udcXX (XX its value: a lone low
                    surrogate, never a real character; Python's "surrogateescape", so
                    os.fsencode(name) gives the folder name's bytes back).
                      optswitch-cli show --all --json
  --dir FOLDER      read "config.ini" from FOLDER; no other place is looked in.
  --version         print the version and exit.

Exit status: 0 done; 1 an error (one line on standard error, "optswitch-cli: " and the window's
texts, such as "Cannot open file ..."; a warning is "optswitch-cli: warning: ..."); 2 a usage error.
Unknown option keys, a key given twice, values other than on and off (in any letter case: ON and
Off are taken too), and profile names that are not one folder name are refused before any file is
touched. A profile
root that does not exist (a mistyped ROOT) is the open error for list, show --all and set --all.

Names and captions are shown as UTF-8 when they are valid UTF-8, and otherwise read in the legacy
Windows code page of your language (Windows-1250 for Hungarian, Czech, Polish ..., Windows-1252
for most others), as files made on Windows hold them. PROFILE is taken as bytes, as the folder
name is written; use --json for names exactly as they are stored. In the output for people, a
control character in a name, key or caption is written as an escape, as "ls -b" does (\n, \t,
\033 ...), the other characters that some programs take for a line break as \u0085, \u2028 and
\u2029 (and the C1 controls as \u0080 to \u009f), and a backslash as \\, so that each name
stays on its line; --json keeps them exact.
)";

// Standard output could not take what was written (a full disk, a closed pipe, the file size limit).
struct OutputError : Error {
    OutputError()
        : Error(Text())
    {
    }
    static std::string Text()
    {
        const int error = errno;
        return std::string("Cannot write standard output") + (error != 0 ? std::string(". ") + std::strerror(error) : std::string());
    }
};

// Every byte written to standard output, flushed and closed, as tools that are piped must: a
// failed write or close is an error, not a success.
void FinishOutput()
{
    if (!Out().Good())
        throw OutputError(); // errno still tells why the write failed
    errno = 0;
    if (!Out().Flush())
        throw OutputError();
    errno = 0;
    if (std::fclose(stdout) != 0)
        throw OutputError();
}

struct NoRows : OptionRowFactory {
    void CreateRow(int, const std::string&) override {}
};

// Reads the config.ini of --dir FOLDER, else of the program's folder, else of the per-user folder.
Configuration LoadFrom(const std::optional<std::string>& dir)
{
    const ConfigSearch search = DefaultConfigSearch(dir);
    const ConfigLocation location = LocateConfig(search);
    if (const std::string notFound = NotFoundText(location); !notFound.empty())
        cli::ReportError(notFound);
    if (!location.found && !dir)
        Err() << ShownText(FirstRunAdvice(search, "optswitch-cli")) << "\n";
    Configuration config;
    LoadConfiguration(config, location.folder);
    NoRows rows;
    for (const auto& warning : ScanConfiguration(config, rows))
        cli::ReportWarning(warning);
    return config;
}

void ReportError(const std::exception& error)
{
    cli::ReportError(Describe(error));
}

// The profiles under the profile root. A root that does not exist is an error, as in the window,
// rather than an empty list.
std::vector<std::string> ListExistingProfiles(const Configuration& config)
{
    const std::string pattern = NativePath(ProfileRoot(config) + "*");
    const auto separator = pattern.find_last_of(files::PathSeparators);
    const std::string folder = separator == std::string::npos ? std::string("./") : pattern.substr(0, separator + 1);
    std::error_code error;
    if (!std::filesystem::is_directory(FileSystemPath(folder), error))
        throw Error("Cannot open file \"" + folder + "\". " + (error ? error.message() : std::string("Not a directory")));
    // A root that cannot be read would list as empty: an error, not an empty list.
    std::filesystem::directory_iterator entries(FileSystemPath(folder), error);
    if (error)
        throw Error("Cannot open file \"" + folder + "\". " + error.message());
    return ListProfiles(config, Notices());
}

// The names of the folders in `root`, as bytes (on Windows in UTF-8); none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& root)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(FileSystemPath(NativePath(root)), error), end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_directory(error))
            continue;
        // The bytes as they are on POSIX; on Windows the wide name in UTF-8.
        const auto utf8 = entry->path().filename().u8string();
        names.emplace_back(utf8.begin(), utf8.end());
    }
    return names;
}

// The profile as its folder is named on disk. A name whose folder does not exist may be one that
// list printed for people: a folder name in the legacy code page typed as the text it shows as
// (see MatchTyped). On Windows a name typed in another letter case opens the same folder, but a
// save would give the replacement file the name as typed ("ANNA.PLR" where "Anna.PLR" was), and a
// case-sensitive place would then no longer find it: a name that is not listed as typed is looked
// up among the listed ones that are the same folder. When nothing matches, the name stays as
// typed (its errors say what is wrong).
std::string ProfileOnDisk(const Configuration& config, const std::string& typed)
{
    ProfileFilePath(config, typed); // refuses a name that is not one folder name ("..\\Other", "NUL")
    const std::string root = ProfileRoot(config);
    std::error_code error;
    const std::filesystem::path typedFolder = FileSystemPath(NativePath(root + typed));
    if (!std::filesystem::is_directory(typedFolder, error))
        return cli::MatchTyped(typed, FolderNames(root), "profile").value_or(typed);
    if (!cli::WindowsSystem)
        return typed;
    const auto names = FolderNames(root);
    if (std::find(names.begin(), names.end(), typed) != names.end())
        return typed;
    for (const auto& name : names)
        if (std::filesystem::equivalent(typedFolder, FileSystemPath(NativePath(root + name)), error))
            return name;
    return typed;
}

std::string_view StateText(const OptionStateList& states, int slot)
{
    switch (states.StateOf(slot)) {
    case OptionStateList::State::On: return "on";
    case OptionStateList::State::Off: return "off";
    default: return "-";
    }
}

// The cells of `show --all`'s table by OptionStateList::State, and one for a profile that could
// not be read: a tab and StateText's word, padded to CellRoom bytes.
constexpr std::size_t CellRoom = 4;
struct TableCell {
    char bytes[CellRoom + 1];
    std::size_t length;
};
constexpr TableCell TableCells[] = {{"\t-  ", 2}, {"\ton ", 3}, {"\toff", 4}, {"\t?  ", 2}};
constexpr std::size_t UnreadCell = 3;
static_assert(static_cast<std::size_t>(OptionStateList::State::None) == 0 && static_cast<std::size_t>(OptionStateList::State::On) == 1
    && static_cast<std::size_t>(OptionStateList::State::Off) == 2);

std::string StateJson(const OptionStateList& states, int slot)
{
    const std::string text(StateText(states, slot));
    return text == "-" ? "null" : "\"" + text + "\"";
}

OptionStateList ReadStates(const Configuration& config, const std::string& profile)
{
    OptionStateList states(config.Options.OptionCount);
    ApplyProfile(config, profile, states, Notices());
    return states;
}

// The same for one of many profiles, with the keys made ready once for all of them.
OptionStateList ReadStates(const Configuration& config, const KeyIndex& keys, const std::string& profile)
{
    OptionStateList states(config.Options.OptionCount);
    ApplyProfileFile(ProfileFilePath(config, profile), config.Options, keys, states, Notices());
    return states;
}

OptionStateList ReadStates(const Configuration& config, ProfileFilesReader& reader, const std::string& profile)
{
    OptionStateList states(config.Options.OptionCount);
    reader.Apply(ProfileFilePath(config, profile), states, Notices());
    return states;
}

int List(const Configuration& config, const Arguments& arguments)
{
    const auto names = ListExistingProfiles(config);
    if (arguments.json) {
        std::string json = "[";
        for (std::size_t i = 0; i < names.size(); ++i)
            json += std::string(i ? "," : "") + JsonString(names[i]);
        Out() << json << "]\n";
    } else {
        for (const auto& name : names)
            Out() << ShownName(name) << "\n";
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
        Out() << json << "]}\n";
    } else {
        for (int i = 0; i < table.OptionCount; ++i)
            Out() << ShownName(table.OptionKeys[i]) << "\t" << StateText(states, i) << "\t" << ShownName(table.OptionCaptions[i])
                  << "\n";
    }
    return 0;
}

int ShowAll(const Configuration& config, const Arguments& arguments)
{
    const OptionTable& table = config.Options;
    const auto names = ListExistingProfiles(config);
    const KeyIndex keys(table);
    std::vector<OptionStateList> states;
    std::vector<char> read; // whether each profile was read (bytes: every cell of the table asks)
    states.reserve(names.size());
    read.reserve(names.size());
    int status = 0;
    ProfileFilesReader reader(table, keys, NativePath(ProfileRoot(config)));
    reader.ReserveFor(names.size());
    for (const auto& name : names) {
        try {
            states.push_back(ReadStates(config, reader, name));
            read.push_back(true);
        } catch (const std::exception& error) {
            ReportError(error);
            states.emplace_back(table.OptionCount);
            read.push_back(false);
            status = 1;
        }
    }
    // A save in place that began during the reads (its journal came after the state folder was
    // listed): those profiles are read again, each as one profile is, after that save.
    for (const std::size_t index : reader.ToReadAgain()) {
        try {
            states[index] = ReadStates(config, keys, names[index]);
        } catch (const std::exception& error) {
            ReportError(error);
            states[index] = OptionStateList(table.OptionCount);
            read[index] = false;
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
                json += std::string(p ? "," : "") + (read[p] ? StateJson(states[p], i) : "\"unreadable\"");
            json += "]}";
        }
        Out() << json << "]}\n";
    } else {
        // Each row is put together first and written in one piece: a row holds a cell for every
        // profile, ten thousand of them in a large set.
        std::string row = "KEY";
        for (const auto& name : names)
            row.append("\t").append(ShownName(name));
        Out() << row << "\tCAPTION\n";
        for (int i = 0; i < table.OptionCount; ++i) {
            row = ShownName(table.OptionKeys[i]);
            // The cells are written straight into room made for the longest ("\toff"), four bytes
            // at a time: a million of them in a large set, where appending each on its own shows.
            const std::size_t cellsStart = row.size();
            row.resize(cellsStart + names.size() * CellRoom);
            char* cell = row.data() + cellsStart;
            for (std::size_t p = 0; p < names.size(); ++p) {
                const std::size_t kind = read[p] ? static_cast<std::size_t>(states[p].StateOf(i)) : UnreadCell;
                std::memcpy(cell, TableCells[kind].bytes, CellRoom);
                cell += TableCells[kind].length;
            }
            row.resize(static_cast<std::size_t>(cell - row.data()));
            row.append("\t").append(ShownName(table.OptionCaptions[i])).append("\n");
            Out() << row;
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
        const std::string typedKey = word.substr(0, equals);
        // on and off in any letter case: ON, On and OFF as well.
        const std::string given = word.substr(equals + 1);
        std::string value = given;
        for (char& c : value)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        // A key as typed, or as show prints it (a key of an ANSI config.ini typed as text).
        const auto declared = cli::MatchTyped(typedKey,
            std::vector<std::string>(config.Options.OptionKeys.begin(), config.Options.OptionKeys.begin() + config.Options.OptionCount),
            "option");
        if (!declared)
            throw Error(UnknownOptionText(config, typedKey));
        const std::string& key = *declared;
        if (value != "on" && value != "off")
            throw Error(BadValueText(given, key));
        // The same key twice is a slip whichever value was meant: refused, not settled by order.
        for (const auto& earlier : assignments)
            if (earlier.key == key)
                throw UsageError("option \"" + key + "\" is given twice");
        assignments.push_back({key, value == "on"});
    }
    return assignments;
}

void SetOne(const Configuration& config, const std::string& profile, const PreparedKeyChanges& changes, bool dryRun)
{
    const std::string path = ProfileFilePath(config, profile);
    // A save adds no line, so an option the file has no line for cannot be set: say so rather than
    // report a change that was not made.
    const auto refuseMissing = [&](const std::vector<std::string>& missing) {
        if (missing.empty())
            return;
        std::string keys;
        for (const auto& key : missing)
            keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
        throw Error("Profile \"" + profile + "\" has no line for option" + (missing.size() > 1 ? "s " : " ") + keys);
    };
    if (!dryRun) {
        // One read and one write of the file, under its save lock; nothing is written when a key
        // has no line.
        refuseMissing(changes.SetIn(path, Notices()));
        return;
    }
    // The same pass over the file as set, into a diff instead of a new file: the same errors,
    // and the diff shows exactly the bytes set would write.
    cli::UnifiedDiffSink diff(path);
    refuseMissing(changes.PreviewIn(path, diff, Notices()));
    if (!diff.WriteTo(Out()))
        throw OutputError();
}

int Set(const Configuration& config, const Arguments& arguments)
{
    const std::size_t firstAssignment = arguments.all ? 1 : 2;
    if (arguments.words.size() <= firstAssignment)
        throw UsageError(arguments.all ? "set --all needs KEY=on|off" : "set needs a profile and KEY=on|off");
    const auto assignments = ParseAssignments(
        config, std::vector<std::string>(arguments.words.begin() + static_cast<long>(firstAssignment), arguments.words.end()));
    std::vector<KeyChange> keyChanges;
    keyChanges.reserve(assignments.size());
    for (const auto& assignment : assignments)
        keyChanges.push_back({assignment.key, assignment.on});
    // Made ready once for every profile the set goes over.
    const PreparedKeyChanges changes(config.Options, keyChanges);
    if (!arguments.all) {
        const std::string profile = ProfileOnDisk(config, arguments.words[1]);
        ProfileFilePath(config, profile); // refuses a bad name before anything is read
        SetOne(config, profile, changes, arguments.dryRun);
        return 0;
    }
    int status = 0;
    for (const auto& profile : ListExistingProfiles(config)) {
        try {
            SetOne(config, profile, changes, arguments.dryRun);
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
        Out() << Usage << HelpPlaces << Help;
        return 0;
    }
    if (arguments.version) {
        Out() << "optswitch-cli " << OPTSWITCH_VERSION << "\n";
        return 0;
    }
    cli::CheckWords(arguments);
    const std::string& command = arguments.words[0];

    const Configuration config = LoadFrom(arguments.dir);
    if (command == "set")
        return Set(config, arguments);
    if (arguments.json)
        return command == "list" ? List(config, arguments) : arguments.all ? ShowAll(config, arguments)
                                                                           : ShowOne(config, arguments, ProfileOnDisk(config, arguments.words[1]));
    // Text for people, in the code page a script on Windows reads it in; a name that the code
    // page cannot hold makes the exit status 1, once everything was written.
    Out().BeginTextForPeople();
    const int status = command == "list" ? List(config, arguments)
        : arguments.all                  ? ShowAll(config, arguments)
                                         : ShowOne(config, arguments, ProfileOnDisk(config, arguments.words[1]));
    return Out().EndTextForPeople() ? status : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    optswitch::files::KeepRunningPastFileSizeLimit(); // a write past the limit fails instead of ending us
    ProgramArguments utf8Arguments(argc, argv);
    try {
        const int status = Run(cli::ParseArguments(utf8Arguments.Count(), utf8Arguments.Values()));
        FinishOutput();
        return status;
    } catch (const UsageError& error) {
        cli::ReportError(error.what());
        Err() << Usage;
        return 2;
    } catch (const std::exception& error) {
        ReportError(error);
        return 1;
    }
}
