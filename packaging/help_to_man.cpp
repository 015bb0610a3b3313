// SPDX-License-Identifier: MIT
// Turns a program's --help text into its manual page (roff, man macros), so that the page says
// exactly what --help says and cannot fall out of step with it.
//
// The help text is read in this shape:
//   "usage:" and the indented lines after it         -> SYNOPSIS (up to a blank line or the margin)
//   a line at the margin ending in ":"                -> a section heading
//   "  TERM   description" (two or more spaces apart) -> a tagged paragraph for TERM
//   "  TERM" alone, with its description below it    -> the same
//   lines indented as far as the description          -> more of that description
//   lines indented further than the description       -> an example, shown as typed
//   other lines                                       -> running text; a blank line ends a paragraph
//
// Usage: help_to_man HELP_FILE NAME SECTION VERSION "SUMMARY" > PAGE
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::size_t IndentOf(const std::string& line)
{
    const auto first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

std::string Trimmed(const std::string& line)
{
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// Text as roff shows it literally: backslashes and hyphens escaped, no line taken as a request.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

class PageWriter {
public:
    PageWriter(std::ostream& out, std::string name)
        : out_(out)
        , name_(std::move(name))
    {
    }

    void Heading(const std::string& title)
    {
        EndBlock();
        out_ << ".SH \"" << Upper(title) << "\"\n";
        sectionOpen_ = true;
        paragraphOpen_ = true;
        itemColumn_ = 0;
    }

    void SynopsisLine(const std::string& line)
    {
        if (!synopsisOpen_) {
            out_ << ".SH SYNOPSIS\n.nf\n";
            synopsisOpen_ = true;
        }
        std::string text = Trimmed(line);
        if (text.compare(0, name_.size(), name_) == 0)
            text = "\\fB" + Escaped(name_) + "\\fR" + Escaped(text.substr(name_.size()));
        else
            text = Escaped(text);
        out_ << text << "\n";
    }

    void Text(const std::string& line)
    {
        EndExample();
        if (!sectionOpen_)
            Heading("DESCRIPTION");
        if (!paragraphOpen_ || itemColumn_ != 0) {
            out_ << ".PP\n";
            paragraphOpen_ = true;
        }
        itemColumn_ = 0;
        out_ << Escaped(Trimmed(line)) << "\n";
    }

    void Item(const std::string& term, const std::string& description, std::size_t column)
    {
        EndExample();
        out_ << ".TP\n\\fB" << Escaped(term) << "\\fR\n";
        if (!description.empty())
            out_ << Escaped(description) << "\n";
        itemColumn_ = column;
        paragraphOpen_ = true;
    }

    // A line below an item: more of its description, or an example when indented further.
    bool ItemLine(const std::string& line)
    {
        if (itemColumn_ == 0)
            return false;
        if (IndentOf(line) > itemColumn_) {
            if (!exampleOpen_) {
                out_ << ".RS\n.RS 2\n.nf\n"; // two columns right of the description
                exampleOpen_ = true;
            }
        } else {
            EndExample();
        }
        out_ << Escaped(Trimmed(line)) << "\n";
        return true;
    }

    void Blank()
    {
        EndBlock();
        paragraphOpen_ = false;
    }

    std::size_t ItemColumn() const { return itemColumn_; }
    void Finish() { EndBlock(); }

private:
    void EndExample()
    {
        if (exampleOpen_) {
            out_ << ".fi\n.RE\n.RE\n";
            exampleOpen_ = false;
        }
    }
    void EndBlock()
    {
        EndExample();
        if (synopsisOpen_) {
            out_ << ".fi\n";
            synopsisOpen_ = false;
        }
    }

    std::ostream& out_;
    std::string name_;
    bool synopsisOpen_ = false;
    bool exampleOpen_ = false;
    bool paragraphOpen_ = false;
    bool sectionOpen_ = false;
    std::size_t itemColumn_ = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 6) {
        std::cerr << "usage: help_to_man HELP_FILE NAME SECTION VERSION SUMMARY\n";
        return 2;
    }
    std::ifstream help(argv[1]);
    if (!help) {
        std::cerr << "help_to_man: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(help, line);)
        lines.push_back(line);

    const std::string name = argv[2];
    std::cout << ".TH \"" << Upper(name) << "\" \"" << argv[3] << "\" \"\" \"" << name << " " << argv[4]
              << "\" \"User Commands\"\n"
              << ".SH NAME\n" << Escaped(name) << " \\- " << Escaped(argv[5]) << "\n"
              << ".nh\n"; // no hyphens inserted: paths, keys and command lines are read as typed

    PageWriter page(std::cout, name);
    bool inUsage = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t indent = IndentOf(line);
        if (Trimmed(line).empty()) {
            inUsage = false;
            page.Blank();
            continue;
        }
        if (line == "usage:") {
            inUsage = true;
            continue;
        }
        if (inUsage && indent > 0) {
            page.SynopsisLine(line);
            continue;
        }
        if (inUsage) { // text at the margin ends the synopsis
            inUsage = false;
            page.Blank();
        }
        if (indent == 0) {
            if (line.back() == ':') {
                page.Heading(line.substr(0, line.size() - 1));
            } else {
                page.Text(line);
            }
            continue;
        }
        if (page.ItemColumn() != 0 && indent > 2 && page.ItemLine(line))
            continue;
        const std::string text = Trimmed(line);
        const auto gap = text.find("  ");
        if (gap != std::string::npos) {
            const auto description = text.find_first_not_of(' ', gap);
            page.Item(text.substr(0, gap), text.substr(description), indent + description);
            continue;
        }
        const bool describedBelow = i + 1 < lines.size() && IndentOf(lines[i + 1]) > indent
            && !Trimmed(lines[i + 1]).empty();
        if (describedBelow) {
            page.Item(text, "", IndentOf(lines[i + 1]));
            continue;
        }
        page.Text(line);
    }
    page.Finish();
    return 0;
}
