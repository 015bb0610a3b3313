// SPDX-License-Identifier: MIT
// The benchmarks: optswitch's reading and saving of profile files against floors written in plain
// C (bench/floor.c) and the tools a user would reach for, many profiles at once, and the window's
// start-up seen from outside against a bare Qt window. Every candidate is a process of its own,
// started the same way; the candidates of one comparison run interleaved, round after round, in an
// order that rotates every round, and the medians are compared as ratios, so a noisy shared machine
// affects them alike. For every candidate that writes, the table says what it did to the file's
// other bytes and which syncs it made, as strace shows them.
// Usage: optswitch_bench DATA_FOLDER [ROUNDS]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string toolFolder;

struct Run {
    double milliseconds = 0;
    double cpuMilliseconds = 0; // user and system time: what a busy machine's waiting leaves out
    long peakKilobytes = 0;
    std::string output;
    bool failed = false;
};

long long Now()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Where a command's output lands while it runs: a mapping that a fork leaves out of the child. The
// benchmark reads what a command prints while the command runs (show --all prints 3.6 MB); into
// memory that the fork of that very command had made copy-on-write, or into a string that asks the
// system for fresh pages as it grows, each page written faults, the command waits on the pipe
// meanwhile, and its time is partly ours. Made once in each process that runs commands.
class OutputBuffer {
public:
    static constexpr std::size_t Capacity = std::size_t {256} << 20;
    static char* Get()
    {
        static pid_t owner = 0;
        static char* data = nullptr;
        if (owner != getpid()) { // the first call, or a forked helper, which has no such mapping
            void* const mapped = mmap(nullptr, Capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (mapped == MAP_FAILED || madvise(mapped, Capacity, MADV_DONTFORK) != 0)
                std::exit(3);
            data = static_cast<char*>(mapped);
            owner = getpid();
        }
        return data;
    }
};

// Runs a command, timing it from fork to exit; its standard output is captured. A command that
// fails ends the benchmark, unless `mayFail` (a peer that may refuse a file).
Run Execute(const std::vector<std::string>& command, bool mayFail = false)
{
    char* const received = OutputBuffer::Get();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::exit(3);
    const long long start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        if (mayFail) { // a peer's complaint about a file it refuses is in the table already
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
        }
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> args;
        for (const auto& part : command)
            args.push_back(const_cast<char*>(part.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    Run run;
    // Read in pieces as large as the pipe holds: with small ones, the command waits on us more often.
    constexpr std::size_t piece = std::size_t {64} * 1024;
    std::size_t used = 0;
    ssize_t count;
    while ((count = read(pipeEnds[0], received + used, std::min(piece, OutputBuffer::Capacity - used))) > 0)
        used += static_cast<std::size_t>(count);
    if (used == OutputBuffer::Capacity) {
        std::fprintf(stderr, "%s printed more than the benchmark holds\n", command.front().c_str());
        std::exit(1);
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.milliseconds = static_cast<double>(Now() - start) / 1e6;
    run.output.assign(received, used);
    run.peakKilobytes = usage.ru_maxrss;
    run.cpuMilliseconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (run.failed && !mayFail) {
        std::string line;
        for (const auto& part : command)
            line += part + " ";
        std::fprintf(stderr, "failed: %s\n", line.c_str());
        std::exit(1);
    }
    return run;
}

struct Candidate {
    Candidate(std::string name_, std::vector<std::string> command_, std::function<void()> before_ = {}, bool mayFail_ = false)
        : name(std::move(name_))
        , command(std::move(command_))
        , before(std::move(before_))
        , mayFail(mayFail_)
    {
    }
    std::string name;
    std::vector<std::string> command;
    std::function<void()> before; // restores what the previous round changed
    bool mayFail = false;
    std::vector<Run> runs;
    // Checks what a run left (its output, the files it wrote): empty when right, else what is wrong.
    // A wrong result ends the benchmark: a fast wrong answer is no figure.
    std::function<std::string(const Run&)> check;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianTime(const Candidate& c)
{
    std::vector<double> times;
    for (const auto& run : c.runs)
        times.push_back(run.milliseconds);
    return Median(times);
}

double MedianCpuTime(const Candidate& c)
{
    std::vector<double> times;
    for (const auto& run : c.runs)
        times.push_back(run.cpuMilliseconds);
    return Median(times);
}

long PeakKilobytes(const Candidate& c)
{
    long peak = 0;
    for (const auto& run : c.runs)
        peak = std::max(peak, run.peakKilobytes);
    return peak;
}

// One warm-up each (the file in the page cache for everybody), then `rounds` rounds; round r starts
// with candidate r (modulo their number), so that no candidate always runs right after the same one.
void CheckRun(const Candidate& c, const Run& run)
{
    if (!c.check)
        return;
    const std::string wrong = c.check(run);
    if (!wrong.empty()) {
        std::fprintf(stderr, "wrong result: %s: %s\n", c.name.c_str(), wrong.c_str());
        std::exit(1);
    }
}

// A save reads a file only once it has been quiet for 200 ms (another program may be writing it);
// a file restored right before a run would make every save wait that long, which is no part of the
// work measured. Every restored file, for ours and for the floors and peers alike, is left that
// long before the run, outside the time measured.
void Settle(const Candidate& c)
{
    if (!c.before)
        return;
    c.before();
    const timespec settle {0, 250 * 1000 * 1000};
    nanosleep(&settle, nullptr);
}

void Measure(const std::vector<Candidate*>& candidates, int rounds)
{
    for (auto* c : candidates) {
        Settle(*c);
        CheckRun(*c, Execute(c->command, c->mayFail));
    }
    const std::size_t n = candidates.size();
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < n; ++k) {
            Candidate* const c = candidates[(static_cast<std::size_t>(round) + k) % n];
            Settle(*c);
            c->runs.push_back(Execute(c->command, c->mayFail));
            CheckRun(*c, c->runs.back());
            // Only the last run's output is looked at later: the others would make the benchmark
            // large, and every fork of it slower (show --all prints 3.6 MB a run).
            if (c->runs.size() > 1)
                std::string().swap(c->runs[c->runs.size() - 2].output);
        }
}

std::string Tool(const char* name)
{
    return toolFolder + "/" + name;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Flushes a file (or a folder) to disk: a prepared copy is on disk before anything is timed, as a
// user's file long has been when they save it.
void SyncPath(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Puts a synced copy of `from` at `to`.
void Restore(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    SyncPath(to);
    SyncPath(std::filesystem::path(to).parent_path().string());
}

// What a one-key change of Opt000 to "1" should leave: the original with that one line replaced,
// its break kept.
std::string OneLineChange(const std::string& original)
{
    std::size_t start = original.find("\nOpt000");
    start = start == std::string::npos ? 0 : start + 1;
    const std::size_t end = original.find_first_of("\r\n", start);
    return original.substr(0, start) + "Opt000=\"1\"" + original.substr(end);
}

std::vector<std::string> SplitAtLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// How a candidate's result differs from the one-line change.
std::string Verdict(bool failed, const std::string& original, const std::string& result)
{
    if (failed)
        return "refuses the file (exit status not 0)";
    if (result == original)
        return "changes nothing";
    const std::string expected = OneLineChange(original);
    if (result == expected)
        return "changes only the one line";
    const auto want = SplitAtLf(expected);
    const auto got = SplitAtLf(result);
    char text[240];
    if (want.size() == got.size()) {
        long breaks = 0, rewritten = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (want[i] == got[i])
                continue;
            const std::string& w = want[i];
            if (w.size() >= 1 && w.back() == '\n' && (w.size() < 2 || w[w.size() - 2] != '\r')
                && got[i] == w.substr(0, w.size() - 1) + "\r\n")
                ++breaks;
            else
                ++rewritten;
        }
        std::snprintf(text, sizeof text, "changes %ld other lines of %zu (%.1f%%): %ld lone LF made CR LF, %ld lines rewritten; %+ld bytes",
            breaks + rewritten, want.size(), 100.0 * static_cast<double>(breaks + rewritten) / static_cast<double>(want.size()), breaks,
            rewritten, static_cast<long>(result.size()) - static_cast<long>(original.size()));
        return text;
    }
    std::size_t first = 0;
    while (first < result.size() && first < expected.size() && result[first] == expected[first])
        ++first;
    const long line = std::count(expected.begin(), expected.begin() + static_cast<long>(first), '\n') + 1;
    std::snprintf(text, sizeof text, "changes other bytes too, and the number of lines (first at line %ld; %+ld bytes)", line,
        static_cast<long>(result.size()) - static_cast<long>(original.size()));
    return text;
}

// Runs the command once under strace and tells which syncs and renames it made: whether what it
// writes is on disk when it returns, the file's content and, where it renames, the folder entry.
std::string Durability(const std::vector<std::string>& command, const std::string& traceFile)
{
    std::vector<std::string> traced {"strace", "-f", "-qq", "-y", "-o", traceFile, "-e",
        "trace=fsync,fdatasync,sync_file_range,sync,syncfs,rename,renameat,renameat2"};
    traced.insert(traced.end(), command.begin(), command.end());
    Execute(traced, true);
    std::ifstream in(traceFile);
    std::string line;
    int fileSyncs = 0, folderSyncs = 0, ranges = 0, renames = 0, wholeSyncs = 0;
    bool folderSyncAfterRename = false;
    while (std::getline(in, line)) {
        std::size_t at = line.find_first_not_of("0123456789 ");
        if (at == std::string::npos)
            continue;
        const std::string call = line.substr(at, line.find('(', at) - at);
        if (line.find(") = -1") != std::string::npos)
            continue; // failed calls sync nothing
        if (call == "fsync" || call == "fdatasync") {
            const std::size_t open = line.find('<'), close = line.find('>');
            const std::string path = open == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
            if (std::filesystem::is_directory(path)) {
                ++folderSyncs;
                folderSyncAfterRename = folderSyncAfterRename || renames > 0;
            } else {
                ++fileSyncs;
            }
        } else if (call == "sync_file_range") {
            ++ranges;
        } else if (call == "sync" || call == "syncfs") {
            ++wholeSyncs;
        } else if (call.rfind("rename", 0) == 0) {
            ++renames;
        }
    }
    std::filesystem::remove(traceFile);
    std::string summary;
    if (wholeSyncs > 0)
        summary = "durable (whole file system synced)";
    else if (fileSyncs > 0 && (renames == 0 || folderSyncAfterRename))
        summary = renames > 0 ? "durable (file synced, renamed, folder synced)" : "durable (file synced in place)";
    else if (fileSyncs > 0)
        summary = "file synced, folder not: the rename may be lost";
    else
        summary = "not durable (nothing synced)";
    char counts[160];
    std::snprintf(counts, sizeof counts, " [fsync file %d, folder %d; sync_file_range %d; rename %d]", fileSyncs, folderSyncs, ranges,
        renames);
    return summary + counts;
}

// Runs `work` in a forked process and returns its lines "NAME\tTEXT" as a map: a child's peak memory
// counts what its parent held when it was forked, so the parent stays small.
std::map<std::string, std::string> InChild(const std::function<std::string()>& work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::exit(3);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        const std::string text = work();
        if (write(pipeEnds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char chunk[256];
    ssize_t count;
    while ((count = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(count));
    close(pipeEnds[0]);
    waitpid(pid, nullptr, 0);
    std::map<std::string, std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        lines[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
        start = end + 1;
    }
    return lines;
}

struct SizeResult {
    char shape;
    long lines;
    double megabytes;
    std::map<std::string, double> ms;
    std::map<std::string, double> cpuMs;
    std::map<std::string, long> peakKb;
    std::map<std::string, std::string> verdict;    // what it did to the other bytes
    std::map<std::string, std::string> durability; // which syncs it made
};

// Peers run where one run takes at most about two seconds; beyond, the table says so.
constexpr long CrudiniLines = 100000;
constexpr long AugtoolLines = 10000;

const char* const SedExpression = "s/^[[:space:]]*Opt000[[:space:]]*=[^\r]*/Opt000=\"1\"/";

SizeResult BenchSize(const std::string& data, char shape, long lines, int rounds)
{
    const std::string folder = data + "/" + shape + std::to_string(lines);
    const std::string original = folder + "/Profiles/P0000/P0000.PLR";
    if (!std::filesystem::exists(original))
        Execute({Tool("bench_generate"), folder, std::to_string(lines), "1", std::string(1, shape)});
    SyncPath(original);
    const std::string work = folder + "/work";
    std::filesystem::remove_all(work);
    const std::string cliFolder = work + "/cli", cliFile = cliFolder + "/Profiles/P0000/P0000.PLR";
    std::filesystem::create_directories(cliFolder + "/Profiles/P0000");
    std::filesystem::copy_file(folder + "/config.ini", cliFolder + "/config.ini");
    const std::string saveFile = work + "/save.PLR", setFile = work + "/set.PLR", ddFile = work + "/dd.PLR",
                      renameFile = work + "/rename.PLR", sedFile = work + "/sed.PLR", durableSedFile = work + "/dsed.PLR",
                      crudiniFile = work + "/crudini.PLR", augFolder = work + "/aug", augFile = augFolder + "/P0000.PLR",
                      literalFile = work + "/literal.PLR";
    std::filesystem::create_directories(augFolder);
    const std::string cli = Tool("../optswitch-cli");

    Candidate apply {"apply", {Tool("bench_profile_op"), "apply", original}, {}};
    Candidate reload {"reload", {Tool("bench_profile_op"), "reload", original}};
    Candidate wc {"wc -l", {"wc", "-l", original}};
    Candidate show {"CLI show", {cli, "--dir", folder, "show", "P0000"}, {}};
    Candidate save {"save", {Tool("bench_profile_op"), "save", saveFile}, [&] { Restore(original, saveFile); }};
    Candidate set {"set", {Tool("bench_profile_op"), "set", setFile}, [&] { Restore(original, setFile); }};
    Candidate cliSet {"CLI set", {cli, "--dir", cliFolder, "set", "P0000", "Opt000=on"}, [&] { Restore(original, cliFile); }};
    Candidate dd {"dd", {"dd", "if=" + original, "of=" + ddFile, "bs=1M", "conv=fsync", "status=none"}, [&] { Restore(original, ddFile); }};
    Candidate copyRename {"C copy+rename", {Tool("bench_floor"), "copy-rename", original, renameFile}, [&] { Restore(original, renameFile); }};
    // The same one-key change as a user would type it; the line's CR, where it has one, is kept.
    Candidate sed {"sed -i", {"sed", "-i", "-E", SedExpression, sedFile}, [&] { Restore(original, sedFile); }, true};
    // The same, made durable as a careful script would: the file and then its folder synced.
    Candidate durableSed {"sed -i + sync", {"sh", "-c", "sed -i -E \"$1\" \"$2\" && sync \"$2\" \"$(dirname \"$2\")\"", "sh", SedExpression, durableSedFile},
        [&] { Restore(original, durableSedFile); }, true};
    Candidate crudini {"crudini", {"crudini", "--set", crudiniFile, "", "Opt000", "\"1\""}, [&] { Restore(original, crudiniFile); }, true};
    Candidate augtool {"augtool", {"augtool", "-r", augFolder, "-I", toolFolder, "--noautoload", "-f", work + "/aug.commands"},
        [&] { Restore(original, augFile); }, true};
    std::ofstream(work + "/aug.commands") << "set /augeas/load/Plr/lens Plr.lns\nset /augeas/load/Plr/incl /P0000.PLR\nload\n"
                                             "set /files/P0000.PLR/Opt000 '\"1\"'\nsave\n";

    std::vector<Candidate*> all {&apply, &reload, &wc, &show, &save, &set, &cliSet, &dd, &copyRename, &sed, &durableSed};
    if (lines <= CrudiniLines)
        all.push_back(&crudini);
    if (lines <= AugtoolLines)
        all.push_back(&augtool);
    Measure(all, rounds);

    SizeResult result {shape, lines, static_cast<double>(std::filesystem::file_size(original)) / 1e6, {}, {}, {}, {}, {}};
    for (auto* c : all) {
        result.ms[c->name] = MedianTime(*c);
        result.cpuMs[c->name] = MedianCpuTime(*c);
        result.peakKb[c->name] = PeakKilobytes(*c);
    }
    // The writers' results are compared in a process of its own (see InChild).
    const std::vector<std::pair<Candidate*, std::string>> writers {{&cliSet, cliFile}, {&sed, sedFile}, {&durableSed, durableSedFile},
        {&crudini, crudiniFile}, {&augtool, augFile}};
    result.verdict = InChild([&] {
        const std::string before = ReadAll(original);
        std::string verdicts;
        for (const auto& [c, file] : writers)
            if (!c->runs.empty())
                verdicts += c->name + "\t" + Verdict(c->runs.back().failed, before, ReadAll(file)) + "\n";
        return verdicts;
    });
    for (auto* c : {&save, &cliSet, &dd, &copyRename, &sed, &durableSed, &crudini, &augtool})
        if (!c->runs.empty()) {
            c->before();
            result.durability[c->name] = Durability(c->command, work + "/trace.txt");
        }

    // The literal nested loops, as the reference the linear code is measured against.
    if (shape == 'a') {
        Candidate literalApply {"literal apply", {Tool("bench_profile_op"), "literal-apply", original}, {}};
        Candidate literalSave {"literal save", {Tool("bench_profile_op"), "literal-save", literalFile},
            [&] { Restore(original, literalFile); }};
        Measure({&literalApply, &literalSave}, lines >= 1000000 ? 3 : rounds);
        result.ms["literal apply"] = MedianTime(literalApply);
        result.ms["literal save"] = MedianTime(literalSave);
    }
    std::filesystem::remove_all(work);
    return result;
}

// The speed targets alone, side by side in one run: `optswitch-cli set` beside the atomic floor in C
// at 10,000 and 1,000,000 lines, `optswitch-cli show` beside `wc -l` at 1,000,000, both shapes. Every
// run's result is checked: the set leaves exactly the one-line change, the floor an exact copy, show
// prints every option's state as the generator wrote it, wc the number of lines. With
// BENCH_BASELINE_CLI=PATH, that build of optswitch-cli runs in the same rounds (before and after).
struct TargetRow {
    std::string what;
    double ours = 0, floor = 0, oursCpu = 0, floorCpu = 0, target = 0, loadBefore = 0, loadAfter = 0;
};

double LoadAverage();
void WriteOneLineChange(const std::string& from, const std::string& to);
bool SameBytes(const std::string& a, const std::string& b);

// What `show P0000` prints for a generated profile: option i is on when i is odd.
std::string ShowIsRight(const Run& run)
{
    std::istringstream lines(run.output);
    std::string line;
    int option = 0;
    for (; std::getline(lines, line); ++option) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "Opt%03d\t%s\t", option, option % 2 ? "on" : "off");
        if (line.rfind(expected, 0) != 0)
            return "line " + std::to_string(option + 1) + " of show reads \"" + line + "\"";
    }
    return option == 101 ? "" : "show printed " + std::to_string(option) + " options, not 101";
}

std::vector<TargetRow> BenchTargets(const std::string& data, int rounds)
{
    const char* const baselineCli = std::getenv("BENCH_BASELINE_CLI");
    std::vector<TargetRow> rows;
    for (const char shape : {'a', 'b'})
        for (const long lines : {10000L, 1000000L}) {
            const std::string folder = data + "/" + shape + std::to_string(lines);
            const std::string original = folder + "/Profiles/P0000/P0000.PLR";
            if (!std::filesystem::exists(original))
                Execute({Tool("bench_generate"), folder, std::to_string(lines), "1", std::string(1, shape)});
            SyncPath(original);
            const std::string work = folder + "/targets", cliFolder = work + "/cli", cliFile = cliFolder + "/Profiles/P0000/P0000.PLR",
                              baseFolder = work + "/baseline", baseFile = baseFolder + "/Profiles/P0000/P0000.PLR",
                              renameFile = work + "/rename.PLR", expected = work + "/expected.PLR";
            std::filesystem::remove_all(work);
            for (const auto& f : {cliFolder, baseFolder}) {
                std::filesystem::create_directories(f + "/Profiles/P0000");
                std::filesystem::copy_file(folder + "/config.ini", f + "/config.ini");
            }
            WriteOneLineChange(original, expected);
            const auto changedOneLine = [&](const std::string& file) {
                return [&, file](const Run&) { return SameBytes(file, expected) ? std::string() : file + " is not the one-line change"; };
            };
            const std::string cli = Tool("../optswitch-cli");
            Candidate set {"CLI set", {cli, "--dir", cliFolder, "set", "P0000", "Opt000=on"}, [&] { Restore(original, cliFile); }};
            set.check = changedOneLine(cliFile);
            Candidate copy {"C copy+rename", {Tool("bench_floor"), "copy-rename", original, renameFile}, [&] { Restore(original, renameFile); }};
            copy.check = [&](const Run&) { return SameBytes(renameFile, original) ? std::string() : "the copy differs"; };
            Candidate show {"CLI show", {cli, "--dir", folder, "show", "P0000"}};
            show.check = ShowIsRight;
            Candidate wc {"wc -l", {"wc", "-l", original}};
            wc.check = [lines](const Run& run) {
                return run.output.rfind(std::to_string(lines) + " ", 0) == 0 ? std::string() : "wc -l printed " + run.output;
            };
            Candidate baseSet {"baseline set", {baselineCli ? baselineCli : "", "--dir", baseFolder, "set", "P0000", "Opt000=on"},
                [&] { Restore(original, baseFile); }};
            baseSet.check = changedOneLine(baseFile);
            Candidate baseShow {"baseline show", {baselineCli ? baselineCli : "", "--dir", folder, "show", "P0000"}};
            baseShow.check = ShowIsRight;
            std::vector<Candidate*> all {&set, &copy};
            if (baselineCli)
                all.push_back(&baseSet);
            if (lines >= 1000000) {
                all.push_back(&show);
                all.push_back(&wc);
                if (baselineCli)
                    all.push_back(&baseShow);
            }
            const double loadBefore = LoadAverage();
            Measure(all, rounds);
            const double loadAfter = LoadAverage();
            const std::string size = lines >= 1000000 ? "1,000,000" : "10,000";
            const std::string where = std::string("shape ") + shape + ", " + size + " lines: ";
            const double setTarget = lines >= 1000000 ? 1.10 : 1.25;
            const auto row = [&](const std::string& what, const Candidate& ours, const Candidate& floor, double target) {
                rows.push_back({where + what, MedianTime(ours), MedianTime(floor), MedianCpuTime(ours), MedianCpuTime(floor), target,
                    loadBefore, loadAfter});
            };
            row("CLI set / C copy+rename", set, copy, setTarget);
            if (baselineCli)
                row("baseline CLI set / C copy+rename", baseSet, copy, setTarget);
            if (lines >= 1000000) {
                row("CLI show / wc -l", show, wc, 1.25);
                if (baselineCli)
                    row("baseline CLI show / wc -l", baseShow, wc, 1.25);
            }
            std::filesystem::remove_all(work);
        }
    return rows;
}

// Writes at `to` what a one-key change of Opt000 to "1" should leave of the file at `from`, line by
// line through a small buffer (the benchmark stays small, see InChild): the first line that starts
// with Opt000 becomes Opt000="1", its break kept; every other byte stays.
void WriteOneLineChange(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    std::string line;
    bool changed = false;
    while (std::getline(in, line)) {
        const bool hadLf = !in.eof();
        if (!changed && line.rfind("Opt000", 0) == 0) {
            line = std::string("Opt000=\"1\"") + (!line.empty() && line.back() == '\r' ? "\r" : "");
            changed = true;
        }
        out << line;
        if (hadLf)
            out << '\n';
    }
}

bool SameBytes(const std::string& a, const std::string& b)
{
    return !Execute({"cmp", "-s", a, b}, true).failed;
}

std::uint64_t InodeOf(const std::string& path)
{
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 ? static_cast<std::uint64_t>(facts.st_ino) : 0;
}

// Peak memory of `optswitch-cli set` and `set --dry-run` from 10,000 to 10,000,000 lines (shape a),
// on a file of one name (the atomic replacement) and on a hard-linked one (written in place). Each
// result is checked: the set leaves exactly the one-line change (in place: through the other name,
// the same inode), the dry run leaves the file as it was and its diff, given to `patch` with a copy
// of the file, gives those same bytes.
struct MemoryRow {
    long lines = 0;
    double megabytes = 0;
    std::map<std::string, long> peakKb;
    std::map<std::string, double> ms;
    std::vector<std::string> wrong; // the checks that failed
};

const char* const MemoryCandidates[] = {"set", "set, in place", "set --dry-run", "set --dry-run, in place"};

MemoryRow BenchMemory(const std::string& data, long lines, int rounds)
{
    const std::string folder = data + "/memory" + std::to_string(lines);
    const std::string original = folder + "/Profiles/P0000/P0000.PLR";
    if (!std::filesystem::exists(original))
        Execute({Tool("bench_generate"), folder, std::to_string(lines), "1", "a"});
    SyncPath(original);
    const std::string work = folder + "/work", expected = work + "/expected.PLR";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    WriteOneLineChange(original, expected);
    // One program folder for each candidate, its profile a synced copy of the original; the in-place
    // ones have a second name for the profile, beside it.
    const auto programFolder = [&](const std::string& name, bool linked) {
        const std::string dir = work + "/" + name, file = dir + "/Profiles/P0000/P0000.PLR";
        std::filesystem::create_directories(dir + "/Profiles/P0000");
        std::filesystem::copy_file(folder + "/config.ini", dir + "/config.ini");
        Restore(original, file);
        if (linked)
            std::filesystem::create_hard_link(file, dir + "/other-name.PLR");
        return dir;
    };
    const std::string cli = Tool("../optswitch-cli");
    std::vector<std::unique_ptr<Candidate>> candidates;
    for (const char* name : MemoryCandidates) {
        const std::string kind = name;
        const bool linked = kind.find("in place") != std::string::npos, dry = kind.find("dry") != std::string::npos;
        const std::string dir = programFolder(dry ? (linked ? "dry-linked" : "dry") : (linked ? "set-linked" : "set"), linked);
        const std::string file = dir + "/Profiles/P0000/P0000.PLR";
        std::vector<std::string> command {cli, "--dir", dir, "set"};
        if (dry)
            command.push_back("--dry-run");
        command.insert(command.end(), {"P0000", "Opt000=on"});
        // A copy over the file keeps its inode, and with it the second name.
        candidates.push_back(std::make_unique<Candidate>(
            name, command, dry ? std::function<void()>() : [=] { Restore(original, file); }));
    }
    std::vector<Candidate*> all;
    for (auto& c : candidates)
        all.push_back(c.get());
    Measure(all, rounds);

    MemoryRow row;
    row.lines = lines;
    row.megabytes = static_cast<double>(std::filesystem::file_size(original)) / 1e6;
    for (auto* c : all) {
        row.peakKb[c->name] = PeakKilobytes(*c);
        row.ms[c->name] = MedianTime(*c);
        const bool linked = c->name.find("in place") != std::string::npos, dry = c->name.find("dry") != std::string::npos;
        const std::string dir = c->command[2], file = dir + "/Profiles/P0000/P0000.PLR";
        const auto wrong = [&](const std::string& what) { row.wrong.push_back(c->name + ": " + what); };
        if (linked && InodeOf(file) != InodeOf(dir + "/other-name.PLR"))
            wrong("the two names no longer share the file");
        if (!dry) {
            if (!SameBytes(linked ? dir + "/other-name.PLR" : file, expected))
                wrong("the result is not the one-line change");
            continue;
        }
        if (!SameBytes(file, original))
            wrong("the dry run changed the file");
        const std::string diff = work + "/diff.txt", patched = work + "/patched.PLR";
        std::ofstream(diff, std::ios::binary) << c->runs.back().output;
        const Run patch = Execute({"patch", "-s", "-o", patched, "-i", diff, file}, true);
        if (patch.failed || !SameBytes(patched, expected))
            wrong("its diff does not give the set's bytes");
        std::filesystem::remove(diff);
        std::filesystem::remove(patched);
    }
    std::filesystem::remove_all(work);
    return row;
}

// Start-up of a program that does nothing: optswitch-cli --help against the same in C.
struct CliStartResult {
    double cli;
    double floor;
    double cliCpu;
    double floorCpu;
};

CliStartResult BenchCliStart(int rounds)
{
    Candidate cli {"CLI --help", {Tool("../optswitch-cli"), "--help"}, {}};
    Candidate floor {"C start", {Tool("bench_floor"), "start"}, {}};
    Measure({&cli, &floor}, rounds);
    return {MedianTime(cli), MedianTime(floor), MedianCpuTime(cli), MedianCpuTime(floor)};
}

// Copies every profile file of `from` over its copy in `to`, then makes the file system hold them.
void RestoreTree(const std::string& from, const std::string& to)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
        const auto target = to / std::filesystem::relative(entry.path(), from);
        if (entry.is_directory())
            std::filesystem::create_directories(target);
        else
            std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
    }
    const int descriptor = open(to.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        syncfs(descriptor);
        close(descriptor);
    }
}

constexpr int ManyProfiles = 10000;
constexpr long ManyProfilesLines = 300;
// set --all syncs every file and its folder: about 30 ms a profile on this kind of disk, so 10,000
// profiles would take five minutes a run; the writing row uses fewer, the per-profile cost is the same.
constexpr int SetAllProfiles = 1000;

struct ManyResult {
    std::map<std::string, double> ms;
    std::map<std::string, std::string> durability;
};

void EnsureProfiles(const std::string& folder, int profiles)
{
    if (!std::filesystem::exists(folder + "/Profiles/P" + std::to_string(profiles - 1)))
        Execute({Tool("bench_generate"), folder, std::to_string(ManyProfilesLines), std::to_string(profiles)});
}

// show --all over 10,000 profiles beside a C program that reads every file; set --all over 1,000
// beside one that replaces every file durably (each folder synced after its rename) and, to tell
// what sharing the folder syncs would save, one that syncs every folder once after the last rename.
ManyResult BenchManyProfiles(const std::string& data, int rounds)
{
    const std::string many = data + "/many", pristine = data + "/set-all", work = data + "/set-all-work";
    EnsureProfiles(many, ManyProfiles);
    EnsureProfiles(pristine, SetAllProfiles);
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(pristine + "/config.ini", work + "/config.ini", std::filesystem::copy_options::overwrite_existing);
    const std::string cli = Tool("../optswitch-cli");
    const auto restore = [&] { RestoreTree(pristine + "/Profiles", work + "/Profiles"); };
    Candidate show {"CLI show --all", {cli, "--dir", many, "show", "--all"}};
    Candidate read {"C read-all", {Tool("bench_floor"), "read-all", many + "/Profiles"}};
    Candidate set {"CLI set --all", {cli, "--dir", work, "set", "--all", "Opt000=on"}, restore};
    Candidate copy {"C copy+rename each", {Tool("bench_floor"), "copy-rename-all", work + "/Profiles"}, restore};
    Candidate batched {"C copy+rename, folders synced last", {Tool("bench_floor"), "copy-rename-all-batched", work + "/Profiles"}, restore};
    // show --all prints a header and one row per option (101), each with a column per profile.
    const auto showAllIsRight = [](const Run& run) {
        const auto rows = std::count(run.output.begin(), run.output.end(), '\n');
        const auto tabs = std::count(run.output.begin(), run.output.end(), '\t');
        return rows == 102 && tabs == 102 * (ManyProfiles + 1) ? std::string() : "show --all printed a table of another size";
    };
    show.check = showAllIsRight;
    // With BENCH_BASELINE_CLI, another build of optswitch-cli in the same rounds.
    const char* const baselineCli = std::getenv("BENCH_BASELINE_CLI");
    Candidate baseShow {"baseline CLI show --all", {baselineCli ? baselineCli : "", "--dir", many, "show", "--all"}};
    baseShow.check = showAllIsRight;
    Candidate baseSet {"baseline CLI set --all", {baselineCli ? baselineCli : "", "--dir", work, "set", "--all", "Opt000=on"}, restore};
    std::vector<Candidate*> reading {&show, &read}, writing {&set, &copy, &batched};
    if (baselineCli) {
        reading.push_back(&baseShow);
        writing.push_back(&baseSet);
    }
    Measure(reading, rounds);
    Measure(writing, rounds);
    ManyResult result;
    for (auto* c : {&show, &read, &set, &copy, &batched})
        result.ms[c->name] = MedianTime(*c);
    if (baselineCli)
        for (auto* c : {&baseShow, &baseSet})
            result.ms[c->name] = MedianTime(*c);
    for (auto* c : {&set, &copy, &batched}) {
        restore();
        result.durability[c->name] = Durability(c->command, work + "/trace.txt");
    }
    return result;
}

// Start-up to the window on the screen, seen from outside through the display's DAMAGE extension
// (bench/damage_probe.c): optswitch with 1 and with 10,000 profiles, and a bare Qt window.
struct WindowStart {
    std::string name;
    std::vector<std::string> command;
    std::vector<double> mapped, first, full;
};

std::vector<WindowStart> BenchWindowStart(const std::string& data, int rounds)
{
    const std::string one = data + "/window-one";
    if (!std::filesystem::exists(one + "/Profiles/P0000"))
        Execute({Tool("bench_generate"), one, std::to_string(ManyProfilesLines), "1"});
    EnsureProfiles(data + "/many", ManyProfiles);
    std::vector<WindowStart> kinds {
        {"bare Qt window", {Tool("bench_bare_window")}, {}, {}, {}},
        {"Qt window with one label", {Tool("bench_bare_window"), "label"}, {}, {}, {}},
        {"optswitch, 1 profile", {Tool("../optswitch"), "--dir", one}, {}, {}, {}},
        {"optswitch, 10,000 profiles", {Tool("../optswitch"), "--dir", data + "/many"}, {}, {}, {}},
    };
    const auto probe = [&](WindowStart& kind, bool keep) {
        std::vector<std::string> command {Tool("bench_damage_probe")};
        command.insert(command.end(), kind.command.begin(), kind.command.end());
        const Run run = Execute(command);
        std::istringstream in(run.output);
        double mapped = -1, first = -1, full = -1;
        in >> mapped >> first >> full;
        if (keep) {
            kind.mapped.push_back(mapped);
            kind.first.push_back(first);
            kind.full.push_back(full);
        }
    };
    for (auto& kind : kinds)
        probe(kind, false);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < kinds.size(); ++k)
            probe(kinds[(static_cast<std::size_t>(round) + k) % kinds.size()], true);
    return kinds;
}

void PrintManyProfiles(const ManyResult& many, int rounds)
{
    auto ms = many.ms;
    std::printf("\nMany profiles of %ld lines (one folder each), medians of %d interleaved rounds: reading %d profiles, "
                "writing %d.\n\n"
                "| command | ms | ratio |\n|---|---:|---:|\n"
                "| CLI show --all | %.1f | %.2f of C read-all |\n| C read-all | %.1f | 1 |\n"
                "| CLI set --all Opt000=on | %.1f | %.2f of C copy+rename each |\n| C copy+rename each | %.1f | 1 |\n"
                "| C copy+rename, folders synced last | %.1f | %.2f of C copy+rename each |\n",
        ManyProfilesLines, rounds, ManyProfiles, SetAllProfiles, ms["CLI show --all"], ms["CLI show --all"] / ms["C read-all"],
        ms["C read-all"], ms["CLI set --all"], ms["CLI set --all"] / ms["C copy+rename each"], ms["C copy+rename each"],
        ms["C copy+rename, folders synced last"], ms["C copy+rename, folders synced last"] / ms["C copy+rename each"]);
    if (std::getenv("BENCH_BASELINE_CLI"))
        std::printf("| baseline CLI show --all | %.1f | %.2f of C read-all |\n| baseline CLI set --all | %.1f | %.2f of C "
                    "copy+rename each |\n",
            ms["baseline CLI show --all"], ms["baseline CLI show --all"] / ms["C read-all"], ms["baseline CLI set --all"],
            ms["baseline CLI set --all"] / ms["C copy+rename each"]);
    std::printf("\n");
    for (const auto& [name, durability] : many.durability)
        std::printf("- %s: %s\n", name.c_str(), durability.c_str());
}

double LoadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: optswitch_bench DATA_FOLDER [ROUNDS]\n");
        return 2;
    }
    toolFolder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    const std::string data = std::filesystem::absolute(argv[1]).string();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    std::filesystem::create_directories(data);
    const double loadBefore = LoadAverage();

    const bool onlyStartup = std::getenv("BENCH_ONLY_STARTUP") != nullptr, onlyMemory = std::getenv("BENCH_ONLY_MEMORY") != nullptr,
               onlyTargets = std::getenv("BENCH_ONLY_TARGETS") != nullptr;
    if (std::getenv("BENCH_ONLY_MANY")) {
        const int manyRounds = std::max(3, rounds / 2);
        std::printf("Load average %.1f at the start.\n", loadBefore);
        PrintManyProfiles(BenchManyProfiles(data, manyRounds), manyRounds);
        std::printf("\nLoad average at the end: %.1f.\n", LoadAverage());
        return 0;
    }
    if (onlyTargets) {
        const auto rows = BenchTargets(data, rounds);
        std::printf("The speed targets, medians of %d interleaved rounds in rotating order (ms, process start to exit); load "
                    "average %.1f at the start, %.1f at the end, on %ld processors.\n\n"
                    "| comparison | ours | floor | ratio | cpu: ours | floor | ratio | target | met | load |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---:|---|---|\n",
            rounds, loadBefore, LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
        for (const auto& r : rows)
            std::printf("| %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | <= %.2f | %s | %.1f -> %.1f |\n", r.what.c_str(), r.ours, r.floor,
                r.ours / r.floor, r.oursCpu, r.floorCpu, r.oursCpu / r.floorCpu, r.target, r.ours / r.floor <= r.target ? "yes" : "no",
                r.loadBefore, r.loadAfter);
        return 0;
    }
    std::vector<SizeResult> results;
    if (!onlyStartup && !onlyMemory)
        for (const char shape : {'a', 'b'})
            for (long lines : {10000L, 100000L, 1000000L})
                results.push_back(BenchSize(data, shape, lines, rounds));

    std::printf("Medians of %d interleaved rounds in rotating order (milliseconds, process start to exit); load average "
                "%.1f at the start on %ld processors. Shape a: ordinary keys never start like an option key, CR LF; shape b: "
                "ordinary keys share first letters and length with the option keys, spaces around \"=\", comments, blank lines, "
                "one break in five a lone LF.\n",
        rounds, loadBefore, sysconf(_SC_NPROCESSORS_ONLN));
    if (!results.empty()) {
        std::printf("\nReading: apply (the core alone) and `optswitch-cli show` beside `wc -l`; wall clock, then processor time "
                    "(user + system), which waiting for a processor does not inflate.\n\n"
                    "| shape | lines | MB | apply | wc -l | CLI show | show / wc | cpu: apply | wc -l | CLI show | show / wc |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (auto& r : results) {
            auto& ms = r.ms;
            auto& cpu = r.cpuMs;
            std::printf("| %c | %ld | %.1f | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f | %.2f |\n", r.shape, r.lines, r.megabytes,
                ms["apply"], ms["wc -l"], ms["CLI show"], ms["CLI show"] / ms["wc -l"], cpu["apply"], cpu["wc -l"], cpu["CLI show"],
                cpu["CLI show"] / cpu["wc -l"]);
        }
        std::printf("\nThe window's reload of a file another program changed (its fingerprint, then the apply) beside "
                    "the apply of the same file:\n\n| shape | lines | apply | reload | reload / apply |\n|---|---:|---:|---:|---:|\n");
        for (auto& r : results)
            std::printf("| %c | %ld | %.1f | %.1f | %.2f |\n", r.shape, r.lines, r.ms["apply"], r.ms["reload"], r.ms["reload"] / r.ms["apply"]);
        std::printf("\nWriting: the save (every option written, as the window saves), the one-pass set of one key (the core "
                    "alone) and `optswitch-cli set P0000 Opt000=on`, beside `dd conv=fsync` (a durable copy in place) and the "
                    "atomic floor in C (bench/floor.c: copy, fsync, rename, fsync of the folder).\n\n"
                    "| shape | lines | save | set | CLI set | dd conv=fsync | C copy+rename | save / C c+r | CLI set / C c+r | CLI set / dd |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (auto& r : results) {
            auto& ms = r.ms;
            const double floor = ms["C copy+rename"];
            std::printf("| %c | %ld | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f | %.2f |\n", r.shape, r.lines, ms["save"], ms["set"],
                ms["CLI set"], ms["dd"], floor, ms["save"] / floor, ms["CLI set"] / floor, ms["CLI set"] / ms["dd"]);
        }
        std::printf("\nThe same one-key change (Opt000 to \"1\") by the tools a user would reach for; ratio = CLI set / the peer "
                    "(below 1: we are faster). sed -i + sync is `sed -i` followed by `sync FILE FOLDER`; augtool runs with a lens "
                    "for KEY=\"value\" lines (bench/plr.aug).\n\n"
                    "| shape | lines | CLI set | sed -i | ratio | sed -i + sync | ratio | crudini | ratio | augtool | ratio |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        const auto peer = [](SizeResult& r, const char* name) {
            if (!r.ms.count(name))
                return std::string("not run (too slow) | -");
            if (r.verdict[name].rfind("refuses", 0) == 0)
                return std::string("refuses | -");
            char text[64];
            std::snprintf(text, sizeof text, "%.1f | %.3f", r.ms[name], r.ms["CLI set"] / r.ms[name]);
            return std::string(text);
        };
        for (auto& r : results)
            std::printf("| %c | %ld | %.1f | %s | %s | %s | %s |\n", r.shape, r.lines, r.ms["CLI set"], peer(r, "sed -i").c_str(),
                peer(r, "sed -i + sync").c_str(), peer(r, "crudini").c_str(), peer(r, "augtool").c_str());
        std::printf("\nWhat each writer did to the file, against the original with only the Opt000 line changed (ours included):\n");
        for (auto& r : results)
            for (const auto& [name, verdict] : r.verdict)
                std::printf("- shape %c, %ld lines, %s: %s\n", r.shape, r.lines, name.c_str(), verdict.c_str());
        // Shape b at 10,000 lines: the smallest file every peer takes (crudini refuses shape a).
        const SizeResult* traced = &results.front();
        for (const auto& r : results)
            if (r.shape == 'b' && r.lines == 10000)
                traced = &r;
        std::printf("\nWhich syncs each writer made (strace -f, one run, shape %c, %ld lines):\n\n| writer | durability |\n|---|---|\n",
            traced->shape, traced->lines);
        for (const auto& [name, durability] : traced->durability)
            std::printf("| %s | %s |\n", name.c_str(), durability.c_str());

        std::printf("\nLiteral nested loops (shape a), as the reference: ");
        for (auto& r : results)
            if (r.shape == 'a')
                std::printf("%ld lines apply %.1f ms (%.1f times ours), save %.1f ms (%.1f times ours); ", r.lines, r.ms["literal apply"],
                    r.ms["literal apply"] / r.ms["apply"], r.ms["literal save"], r.ms["literal save"] / r.ms["save"]);
        std::printf("\n\nPeak resident memory (KB), 10,000 -> 1,000,000 lines:");
        for (const char shape : {'a', 'b'}) {
            SizeResult* small = nullptr;
            SizeResult* large = nullptr;
            for (auto& r : results) {
                if (r.shape == shape && r.lines == 10000)
                    small = &r;
                if (r.shape == shape && r.lines == 1000000)
                    large = &r;
            }
            if (!small || !large)
                continue;
            std::printf(" shape %c:", shape);
            for (const char* name : {"apply", "save", "CLI show", "CLI set"})
                std::printf(" %s %ld -> %ld (%+ld);", name, small->peakKb[name], large->peakKb[name], large->peakKb[name] - small->peakKb[name]);
        }
        std::printf("\n");

        const CliStartResult start = BenchCliStart(3 * rounds);
        std::printf("\nStart-up, medians of %d interleaved rounds: `optswitch-cli --help` %.2f ms (processor %.2f), a C program "
                    "printing one line %.2f ms (processor %.2f); ratio %.2f.\n",
            3 * rounds, start.cli, start.cliCpu, start.floor, start.floorCpu, start.cli / start.floor);

        PrintManyProfiles(BenchManyProfiles(data, std::max(3, rounds / 2)), std::max(3, rounds / 2));
    }

    if (!onlyStartup) {
        // 10,000,000 lines are about 340 MB; the folder is made for this row and removed after it.
        std::vector<MemoryRow> rows;
        for (const long lines : {10000L, 100000L, 1000000L, 10000000L}) {
            rows.push_back(BenchMemory(data, lines, lines >= 10000000 ? 1 : std::min(rounds, 3)));
            if (lines >= 10000000)
                std::filesystem::remove_all(data + "/memory" + std::to_string(lines));
        }
        std::printf("\nPeak memory (resident, KB; the child's maximum from wait4) of `optswitch-cli set P0000 Opt000=on` and "
                    "`set --dry-run`, shape a, on a file of one name (replaced atomically) and on a hard-linked one (written in "
                    "place), with the median time (ms) of %d rounds (1 at 10,000,000 lines). Each result checked: the set leaves "
                    "exactly the one-line change, the dry run leaves the file as it was and its diff, through `patch`, gives the "
                    "set's bytes.\n\n| lines | MB |",
            std::min(rounds, 3));
        for (const char* name : MemoryCandidates)
            std::printf(" %s KB | ms |", name);
        std::printf(" checked |\n|---:|---:|");
        for (std::size_t i = 0; i < std::size(MemoryCandidates); ++i)
            std::printf("---:|---:|");
        std::printf("---|\n");
        for (auto& row : rows) {
            std::printf("| %ld | %.1f |", row.lines, row.megabytes);
            for (const char* name : MemoryCandidates)
                std::printf(" %ld | %.1f |", row.peakKb[name], row.ms[name]);
            std::string verdict = row.wrong.empty() ? "right bytes" : "WRONG:";
            for (const auto& what : row.wrong)
                verdict += " " + what + ";";
            std::printf(" %s |\n", verdict.c_str());
        }
        std::printf("| 10,000,000 / 10,000 | |");
        for (const char* name : MemoryCandidates)
            std::printf(" %.2f | |", static_cast<double>(rows.back().peakKb[name]) / static_cast<double>(rows.front().peakKb[name]));
        std::printf(" |\n");
    }

    if (std::getenv("BENCH_NO_STARTUP") || onlyMemory)
        return 0;
    const int windowRounds = 3 * rounds;
    const auto windows = BenchWindowStart(data, windowRounds);
    std::printf("\nWindow start-up seen from outside (DAMAGE on an Xvfb that never resets), medians of %d interleaved rounds in "
                "rotating order, milliseconds from the fork:\n\n| program | window mapped | first drawing | whole window drawn | "
                "drawn / bare | drawn / with one label |\n|---|---:|---:|---:|---:|---:|\n",
        windowRounds);
    const double bare = Median(windows[0].full);
    const double labelled = Median(windows[1].full);
    for (const auto& w : windows)
        std::printf("| %s | %.1f | %.1f | %.1f | %.2f | %.2f |\n", w.name.c_str(), Median(w.mapped), Median(w.first), Median(w.full),
            Median(w.full) / bare, Median(w.full) / labelled);
    std::printf("\nLoad average at the end: %.1f.\n", LoadAverage());
    return 0;
}
