// The benchmarks: apply and save of a profile file against the floors set by standard tools, and
// start-up to first paint against a bare window. Every candidate is a process of its own, started
// the same way; the candidates of one comparison run interleaved, round after round, and the
// medians are compared as ratios, so a noisy shared machine affects them alike.
// Usage: optswitch_bench DATA_FOLDER [ROUNDS]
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
#include <map>
#include <string>
#include <vector>

namespace {

std::string toolFolder;

struct Run {
    double milliseconds = 0;
    long peakKilobytes = 0;
    std::string output;
};

long long Now()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Runs a command, timing it from fork to exit; its standard output is captured.
Run Execute(const std::vector<std::string>& command)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::exit(3);
    const long long start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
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
};

double Median(std::vector<double> values)
{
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
        Execute(c->command);
    }
    for (int round = 0; round < rounds; ++round)
        for (auto* c : candidates) {
            if (c->before)
                c->before();
            c->runs.push_back(Execute(c->command));
        }
}

std::string Tool(const char* name)
{
    return toolFolder + "/" + name;
}

void Copy(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

struct SizeResult {
    long lines;
    double megabytes;
    std::map<std::string, double> ms;
    std::map<std::string, long> peakKb;
};

SizeResult BenchSize(const std::string& data, long lines, int rounds)
{
    const std::string folder = data + "/L" + std::to_string(lines);
    const std::string original = folder + "/Profiles/P0000/P0000.PLR";
    if (!std::filesystem::exists(original))
        Execute({Tool("bench_generate"), folder, std::to_string(lines)});
    const std::string work = folder + "/work";
    std::filesystem::create_directories(work);
    const std::string oursFile = work + "/ours.PLR", sedFile = work + "/sed.PLR", ddFile = work + "/dd.PLR",
                      literalFile = work + "/literal.PLR";

    Candidate save {"save", {Tool("bench_profile_op"), "save", oursFile}, [&] { Copy(original, oursFile); }, {}};
    Candidate durableCopy {"durable copy", {"dd", "if=" + original, "of=" + ddFile, "bs=1M", "conv=fsync", "status=none"}, {}, {}};
    Candidate sed {"sed -i", {"sed", "-i", "-E", "s/^(Opt(0[0-9][0-9]|100))=.*/\\1=\"1\"/", sedFile}, [&] { Copy(original, sedFile); }, {}};
    Candidate apply {"apply", {Tool("bench_profile_op"), "apply", original}, {}, {}};
    Candidate wc {"wc -l", {"wc", "-l", original}, {}, {}};
    Measure({&save, &durableCopy, &sed, &apply, &wc}, rounds);

    SizeResult result {lines, static_cast<double>(std::filesystem::file_size(original)) / 1e6, {}, {}};
    for (auto* c : {&save, &durableCopy, &sed, &apply, &wc}) {
        result.ms[c->name] = MedianTime(*c);
        result.peakKb[c->name] = PeakKilobytes(*c);
    }

    // The literal nested loops, where they finish in reasonable time.
    if (lines <= 1000000) {
        Candidate literalApply {"literal apply", {Tool("bench_profile_op"), "literal-apply", original}, {}, {}};
        Candidate literalSave {"literal save", {Tool("bench_profile_op"), "literal-save", literalFile},
            [&] { Copy(original, literalFile); }, {}};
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
    for (long lines : {10000L, 100000L, 1000000L})
        results.push_back(BenchSize(data, lines, rounds));

    std::printf("Medians of %d interleaved rounds (milliseconds, process start to exit).\n\n", rounds);
    std::printf("| lines | MB | save | durable copy | save / copy | apply | wc -l | apply / wc | sed -i | ours / sed | literal apply | literal save | literal / ours (apply, save) |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& r : results) {
        auto ms = r.ms;
        std::printf("| %ld | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.1f | %.2f | %.1f | %.1f | %.1f, %.1f |\n", r.lines,
            r.megabytes, ms["save"], ms["durable copy"], ms["save"] / ms["durable copy"], ms["apply"], ms["wc -l"],
            ms["apply"] / ms["wc -l"], ms["sed -i"], ms["save"] / ms["sed -i"], ms["literal apply"], ms["literal save"],
            ms["literal apply"] / ms["apply"], ms["literal save"] / ms["save"]);
    }
    std::printf("\nPeak resident memory (KB): apply %ld at 10,000 lines, %ld at 1,000,000 (difference %ld KB); "
                "save %ld and %ld (difference %ld KB); file sizes %.1f MB and %.1f MB.\n",
        results.front().peakKb["apply"], results.back().peakKb["apply"], results.back().peakKb["apply"] - results.front().peakKb["apply"],
        results.front().peakKb["save"], results.back().peakKb["save"], results.back().peakKb["save"] - results.front().peakKb["save"],
        results.front().megabytes, results.back().megabytes);

    const StartupResult startup = BenchStartup(data, 3 * rounds);
    std::printf("\nStart-up to first paint, medians of %d interleaved rounds (101 options, 1,000 profile folders): "
                "window %.1f ms, bare window %.1f ms, ratio %.2f; the bare window with one line of text %.1f ms "
                "(%.2f of bare; the window is %.2f of it); the bare window with only an editable combo box %.1f ms "
                "(%.2f of bare).\n",
        3 * rounds, startup.window, startup.bare, startup.window / startup.bare, startup.text, startup.text / startup.bare,
        startup.window / startup.text, startup.combo, startup.combo / startup.bare);
    return 0;
}
