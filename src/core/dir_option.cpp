// SPDX-License-Identifier: MIT
#include "core/dir_option.h"

#include <CLI/CLI.hpp>

namespace optswitch {

DirOption::DirOption(CLI::App& parser)
    : option_(parser.add_option("--dir", folder_)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll))
{
}

void DirOption::Parse(CLI::App& parser, int argc, char* argv[]) const
{
    try {
        parser.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch&) { // the one option that takes a value went without one
        throw UsageError("--dir needs a folder");
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }
}

std::optional<std::string> DirOption::Folder() const
{
    if (option_->count() > 1)
        throw UsageError("--dir is given twice");
    if (option_->count() == 0)
        return std::nullopt;
    if (folder_.empty())
        throw UsageError("--dir needs a folder");
    return folder_;
}

} // namespace optswitch
