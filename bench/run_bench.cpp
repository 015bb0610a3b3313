// The benchmarks: apply and save of a profile file against the floors set by standard tools, and
// start-up to first paint against a bare window. Every candidate is a process of its own, started
// the same way; the candidates of one comparison run interleaved, round after round, and the
// medians are compared as ratios, so a noisy shared machine affects them alike.
// Usage: optswitch_bench DATA_FOLDER [ROUNDS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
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

// Runs a command, timing it from fork to exit; its standard output is captured. A command that
// fails ends the benchmark, unless `mayFail` (a peer that may refuse a file).
Run Execute(const std::vector<std::string>& command, bool mayFail = false)
{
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
    char chunk[256];
    ssize_t count;
    while ((count = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        run.output.append(chunk, static_cast<std::size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.milliseconds = static_cast<double>(Now() - start) / 1e6;
    run.peakKilobytes = usage.ru_maxrss;
    run.cpuMilliseconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (run.failed && !mayFail) {
        std::fprintf(stderr, "failed: %s\n", command.front().c_str());
        std::exit(1);
    }
    return run;
}

struct Candidate {
    std::string name;
    std::vector<std::string> command;
    std::function<void()> before; // restores what the previous round changed
    std::vector<Run> runs;
    bool mayFail = false;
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

void Measure(std::vector<Candidate*> candidates, int rounds)
{
    for (auto* c : candidates) { // one warm-up each: the file in the page cache for everybody
        if (c->before)
            c->before();
        Execute(c->command, c->mayFail);
    }
    for (int round = 0; round < rounds; ++round)
        for (auto* c : candidates) {
            if (c->before)
                c->before();
            c->runs.push_back(Execute(c->command, c->mayFail));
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

// How a peer's result differs from the one-line change.
std::string Verdict(const Candidate& peer, const std::string& original, const std::string& result)
{
    if (peer.runs.empty() || peer.runs.back().failed)
        return "refuses the file (exit status not 0)";
    if (result == original)
        return "changes nothing";
    const std::string expected = OneLineChange(original);
    if (result == expected)
        return "changes only the one line";
    std::size_t first = 0;
    while (first < result.size() && first < expected.size() && result[first] == expected[first])
        ++first;
    const long line = std::count(expected.begin(), expected.begin() + static_cast<long>(first), '\n') + 1;
    char text[160];
    std::snprintf(text, sizeof text, "changes other bytes too (first at line %ld; %+ld bytes)", line,
        static_cast<long>(result.size()) - static_cast<long>(original.size()));
    return text;
}

// Runs `work` in a forked process and returns its lines "NAME\tTEXT" as a map.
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
    std::map<std::string, std::string> verdict;
};

// Peers run where one run takes at most this long; beyond, the table says so.
constexpr long CrudiniLines = 100000;
constexpr long AugtoolLines = 10000;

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
                      renameFile = work + "/rename.PLR", sedFile = work + "/sed.PLR", crudiniFile = work + "/crudini.PLR",
                      augFolder = work + "/aug", augFile = augFolder + "/P0000.PLR", literalFile = work + "/literal.PLR";
    std::filesystem::create_directories(augFolder);
    const std::string cli = Tool("../optswitch-cli");

    Candidate apply {"apply", {Tool("bench_profile_op"), "apply", original}, {}, {}};
    Candidate reload {"reload", {Tool("bench_profile_op"), "reload", original}, {}, {}};
    Candidate wc {"wc -l", {"wc", "-l", original}, {}, {}};
    Candidate show {"CLI show", {cli, "--dir", folder, "show", "P0000"}, {}, {}};
    Candidate save {"save", {Tool("bench_profile_op"), "save", saveFile}, [&] { Restore(original, saveFile); }, {}};
    Candidate set {"set", {Tool("bench_profile_op"), "set", setFile}, [&] { Restore(original, setFile); }, {}};
    Candidate cliSet {"CLI set", {cli, "--dir", cliFolder, "set", "P0000", "Opt000=on"}, [&] { Restore(original, cliFile); }, {}};
    Candidate dd {"dd", {"dd", "if=" + original, "of=" + ddFile, "bs=1M", "conv=fsync", "status=none"},
        [&] { Restore(original, ddFile); }, {}};
    Candidate copyRename {"copy+rename", {Tool("bench_profile_op"), "copy-rename", original, renameFile},
        [&] { Restore(original, renameFile); }, {}};
    // The same one-key change as a user would type it; the line's CR, where it has one, is kept.
    Candidate sed {"sed -i", {"sed", "-i", "-E", "s/^[[:space:]]*Opt000[[:space:]]*=[^\r]*/Opt000=\"1\"/", sedFile},
        [&] { Restore(original, sedFile); }, {}, true};
    Candidate crudini {"crudini", {"crudini", "--set", crudiniFile, "", "Opt000", "\"1\""}, [&] { Restore(original, crudiniFile); }, {}, true};
    Candidate augtool {"augtool", {"augtool", "-r", augFolder, "-I", toolFolder, "--noautoload", "-f", work + "/aug.commands"},
        [&] { Restore(original, augFile); }, {}, true};
    std::ofstream(work + "/aug.commands") << "set /augeas/load/Plr/lens Plr.lns\nset /augeas/load/Plr/incl /P0000.PLR\nload\n"
                                             "set /files/P0000.PLR/Opt000 '\"1\"'\nsave\n";

    std::vector<Candidate*> all {&apply, &reload, &wc, &show, &save, &set, &cliSet, &dd, &copyRename, &sed};
    if (lines <= CrudiniLines)
        all.push_back(&crudini);
    if (lines <= AugtoolLines)
        all.push_back(&augtool);
    Measure(all, rounds);

    SizeResult result {shape, lines, static_cast<double>(std::filesystem::file_size(original)) / 1e6, {}, {}, {}, {}};
    for (auto* c : all) {
        result.ms[c->name] = MedianTime(*c);
        result.cpuMs[c->name] = MedianCpuTime(*c);
        result.peakKb[c->name] = PeakKilobytes(*c);
    }
    // The files are read in a process of its own: a child's peak memory counts what its parent
    // held when it was forked, so this one stays small.
    result.verdict = InChild([&] {
        const std::string before = ReadAll(original);
        std::string verdicts = "sed -i\t" + Verdict(sed, before, ReadAll(sedFile)) + "\n";
        if (lines <= CrudiniLines)
            verdicts += "crudini\t" + Verdict(crudini, before, ReadAll(crudiniFile)) + "\n";
        if (lines <= AugtoolLines)
            verdicts += "augtool\t" + Verdict(augtool, before, ReadAll(augFile)) + "\n";
        return verdicts;
    });

    // The literal nested loops, as the reference the linear code is measured against.
    if (shape == 'a') {
        Candidate literalApply {"literal apply", {Tool("bench_profile_op"), "literal-apply", original}, {}, {}};
        Candidate literalSave {"literal save", {Tool("bench_profile_op"), "literal-save", literalFile},
            [&] { Restore(original, literalFile); }, {}};
        Measure({&literalApply, &literalSave}, lines >= 1000000 ? 3 : rounds);
        result.ms["literal apply"] = MedianTime(literalApply);
        result.ms["literal save"] = MedianTime(literalSave);
    }
    std::filesystem::remove_all(work);
    return result;
}

// Process start to first paint: the program's window with 101 options and 1,000 profile folders,
// a bare window of the same size, and that bare window with one line of text.
struct StartupResult {
    double window;
    double bare;
    double text;
    double combo;
};

StartupResult BenchStartup(const std::string& data, int rounds)
{
    const std::string folder = data + "/startup";
    if (!std::filesystem::exists(folder + "/Profiles/P0999"))
        Execute({Tool("bench_generate"), folder, "200", "1000"});
    std::vector<double> window, bare, text, combo;
    const auto firstPaint = [](const std::vector<std::string>& command) {
        const long long start = Now();
        const Run run = Execute(command);
        return static_cast<double>(std::atoll(run.output.c_str()) - start) / 1e6;
    };
    firstPaint({Tool("bench_startup_probe"), "window", folder});
    firstPaint({Tool("bench_startup_probe"), "bare"});
    for (int round = 0; round < rounds; ++round) {
        window.push_back(firstPaint({Tool("bench_startup_probe"), "window", folder}));
        bare.push_back(firstPaint({Tool("bench_startup_probe"), "bare"}));
        text.push_back(firstPaint({Tool("bench_startup_probe"), "text"}));
        combo.push_back(firstPaint({Tool("bench_startup_probe"), "combo"}));
    }
    return {Median(window), Median(bare), Median(text), Median(combo)};
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: optswitch_bench DATA_FOLDER [ROUNDS]\n");
        return 2;
    }
    toolFolder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    const std::string data = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    std::filesystem::create_directories(data);

    std::vector<SizeResult> results;
    for (const char shape : {'a', 'b'})
        for (long lines : {10000L, 100000L, 1000000L})
            results.push_back(BenchSize(data, shape, lines, rounds));

    std::printf("Medians of %d interleaved rounds (milliseconds, process start to exit). Shape a: ordinary keys never "
                "start like an option key, CR LF; shape b: ordinary keys share first letters and length with the option "
                "keys, spaces around \"=\", comments, blank lines, one break in five a lone LF.\n\n", rounds);
    std::printf("| shape | lines | MB | apply | wc -l | apply / wc | CLI show | show / wc | save | dd conv=fsync | save / dd | "
                "copy+rename | save / c+r | set | CLI set | CLI set / dd | CLI set / c+r |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (auto& r : results) {
        auto& ms = r.ms;
        std::printf("| %c | %ld | %.1f | %.1f | %.1f | %.2f | %.1f | %.2f | %.1f | %.1f | %.2f | %.1f | %.2f | %.1f | %.1f | %.2f | %.2f |\n",
            r.shape, r.lines, r.megabytes, ms["apply"], ms["wc -l"], ms["apply"] / ms["wc -l"], ms["CLI show"],
            ms["CLI show"] / ms["wc -l"], ms["save"], ms["dd"], ms["save"] / ms["dd"], ms["copy+rename"], ms["save"] / ms["copy+rename"],
            ms["set"], ms["CLI set"], ms["CLI set"] / ms["dd"], ms["CLI set"] / ms["copy+rename"]);
    }

    std::printf("\nThe reading rows in processor time (user + system, medians; the wall-clock ratios above include "
                "waiting for a processor on a busy machine):\n\n| shape | lines | apply | wc -l | apply / wc | CLI show | show / wc |\n"
                "|---|---:|---:|---:|---:|---:|---:|\n");
    for (auto& r : results) {
        auto& cpu = r.cpuMs;
        std::printf("| %c | %ld | %.1f | %.1f | %.2f | %.1f | %.2f |\n", r.shape, r.lines, cpu["apply"], cpu["wc -l"],
            cpu["apply"] / cpu["wc -l"], cpu["CLI show"], cpu["CLI show"] / cpu["wc -l"]);
    }

    std::printf("\nThe window's reload of a file another program changed (its fingerprint, then the apply) beside "
                "the apply of the same file:\n\n| shape | lines | apply | reload | reload / apply |\n|---|---:|---:|---:|---:|\n");
    for (auto& r : results)
        std::printf("| %c | %ld | %.1f | %.1f | %.2f |\n", r.shape, r.lines, r.ms["apply"], r.ms["reload"], r.ms["reload"] / r.ms["apply"]);

    std::printf("\nThe same one-key change (Opt000 to \"1\") by the tools a user would reach for; ratio = CLI set / the peer "
                "(below 1: we are faster). sed -i and crudini do not sync the file; augtool runs with a lens for KEY=\"value\" "
                "lines (bench/plr.aug).\n\n");
    std::printf("| shape | lines | CLI set | sed -i | ratio | crudini | ratio | augtool | ratio |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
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
        std::printf("| %c | %ld | %.1f | %s | %s | %s |\n", r.shape, r.lines, r.ms["CLI set"], peer(r, "sed -i").c_str(),
            peer(r, "crudini").c_str(), peer(r, "augtool").c_str());
    std::printf("\nWhat each peer did to the file (against the original with only that line changed):\n");
    for (auto& r : results)
        for (const auto& [name, verdict] : r.verdict)
            std::printf("- shape %c, %ld lines, %s: %s\n", r.shape, r.lines, name.c_str(), verdict.c_str());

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

    if (std::getenv("BENCH_NO_STARTUP"))
        return 0;
    const StartupResult startup = BenchStartup(data, 3 * rounds);
    std::printf("\nStart-up to first paint, medians of %d interleaved rounds (101 options, 1,000 profile folders): "
                "window %.1f ms, bare window %.1f ms, ratio %.2f; the bare window with one line of text %.1f ms "
                "(%.2f of bare; the window is %.2f of it); the bare window with only an editable combo box %.1f ms "
                "(%.2f of bare).\n",
        3 * rounds, startup.window, startup.bare, startup.window / startup.bare, startup.text, startup.text / startup.bare,
        startup.window / startup.text, startup.combo, startup.combo / startup.bare);
    return 0;
}
