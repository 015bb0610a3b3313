// SPDX-License-Identifier: MIT
// Writes a benchmark program folder: "config.ini" declaring 101 options and, under Profiles\,
// profile folders whose ".PLR" files hold the options spread among ordinary KEY="value" lines,
// comments, blank lines and lines of odd shape.
// Usage: bench_generate FOLDER LINES [PROFILES [SHAPE]]    (PROFILES folders named P0000..., default 1)
// Shape a (the default): ordinary keys never start like an option key, CR LF breaks.
// Shape b: ordinary keys look like option keys ("Op1234", "Opt517": same first letters and length),
// spaces around "=", trailing comments, comment and blank lines, one break in five a lone LF.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int Options = 101;

std::string OptionKey(int i)
{
    char key[16];
    std::snprintf(key, sizeof key, "Opt%03d", i);
    return key;
}

// A line of shape a that is not an option line, with its break.
std::string OrdinaryLine(long i)
{
    switch (i % 10) {
    case 0: return "; a comment line number " + std::to_string(i) + "\r\n";
    case 1: return "\r\n";
    case 2: return "  Spaced Key  =  \"" + std::to_string(i) + "\" ; trailing\r\n";
    case 3: return "no equals sign on this line\r\n";
    default: return "Setting" + std::to_string(i) + "=\"value of line " + std::to_string(i) + "\"\r\n";
    }
}

// A line of shape b that is not an option line, with its break.
std::string LookalikeLine(long i)
{
    char line[96];
    const char* const lineBreak = i % 5 == 4 ? "\n" : "\r\n";
    switch (i % 10) {
    case 0: std::snprintf(line, sizeof line, "; comment %ld%s", i, lineBreak); break;
    case 1: std::snprintf(line, sizeof line, "%s", lineBreak); break;
    case 2:
    case 3:
    case 4:
    case 5: std::snprintf(line, sizeof line, "Op%04ld = \"value %ld\" ; note%s", i % 10000, i, lineBreak); break;
    default: std::snprintf(line, sizeof line, "Opt%03ld=\"%ld\"%s", 101 + i % 899, i % 2, lineBreak); break;
    }
    return line;
}

void WriteProfile(const std::string& path, long lines, char shape)
{
    std::ofstream out(path, std::ios::binary);
    std::string buffer;
    const long spacing = lines / Options > 0 ? lines / Options : 1;
    int option = 0;
    for (long i = 0; i < lines; ++i) {
        if (option < Options && i % spacing == spacing / 2) {
            buffer += OptionKey(option) + (shape == 'b' ? " = \"" : "=\"") + (option % 2 ? "1" : "0") + "\"\r\n";
            ++option;
            continue;
        }
        buffer += shape == 'b' ? LookalikeLine(i) : OrdinaryLine(i);
        if (buffer.size() > (1 << 20)) {
            out << buffer;
            buffer.clear();
        }
    }
    out << buffer;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_generate FOLDER LINES [PROFILES [a|b]]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const long lines = std::atol(argv[2]);
    const int profiles = argc > 3 ? std::atoi(argv[3]) : 1;
    const char shape = argc > 4 ? argv[4][0] : 'a';
    std::filesystem::create_directories(folder + "/Profiles");
    std::ofstream config(folder + "/config.ini", std::ios::binary);
    config << "ROOT=\"Profiles\\\"\r\n";
    for (int i = 0; i < Options; ++i)
        config << "OPTION=\"" << OptionKey(i) << ",Option number " << i << "\"\r\n";
    for (int p = 0; p < profiles; ++p) {
        char name[16];
        std::snprintf(name, sizeof name, "P%04d", p);
        std::filesystem::create_directories(folder + "/Profiles/" + name);
        WriteProfile(folder + "/Profiles/" + name + "/" + name + ".PLR", lines, shape);
    }
    return 0;
}
