// Writes a benchmark program folder: "config.ini" declaring 101 options and, under Profiles\,
// profile folders whose ".PLR" files hold the options spread among ordinary KEY="value" lines,
// comments, blank lines and lines of odd shape.
// Usage: bench_generate FOLDER LINES [PROFILES]    (PROFILES folders named P0000..., default 1)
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

void WriteProfile(const std::string& path, long lines)
{
    std::ofstream out(path, std::ios::binary);
    std::string buffer;
    const long spacing = lines / Options > 0 ? lines / Options : 1;
    int option = 0;
    for (long i = 0; i < lines; ++i) {
        if (option < Options && i % spacing == spacing / 2) {
            buffer += OptionKey(option) + "=\"" + (option % 2 ? "1" : "0") + "\"\r\n";
            ++option;
            continue;
        }
        switch (i % 10) {
        case 0: buffer += "; a comment line number " + std::to_string(i) + "\r\n"; break;
        case 1: buffer += "\r\n"; break;
        case 2: buffer += "  Spaced Key  =  \"" + std::to_string(i) + "\" ; trailing\r\n"; break;
        case 3: buffer += "no equals sign on this line\r\n"; break;
        default: buffer += "Setting" + std::to_string(i) + "=\"value of line " + std::to_string(i) + "\"\r\n"; break;
        }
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
        std::fprintf(stderr, "usage: bench_generate FOLDER LINES [PROFILES]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const long lines = std::atol(argv[2]);
    const int profiles = argc > 3 ? std::atoi(argv[3]) : 1;
    std::filesystem::create_directories(folder + "/Profiles");
    std::ofstream config(folder + "/config.ini", std::ios::binary);
    config << "ROOT=\"Profiles\\\"\r\n";
    for (int i = 0; i < Options; ++i)
        config << "OPTION=\"" << OptionKey(i) << ",Option number " << i << "\"\r\n";
    for (int p = 0; p < profiles; ++p) {
        char name[16];
        std::snprintf(name, sizeof name, "P%04d", p);
        std::filesystem::create_directories(folder + "/Profiles/" + name);
        WriteProfile(folder + "/Profiles/" + name + "/" + name + ".PLR", lines);
    }
    return 0;
}
