// SPDX-License-Identifier: MIT
#include "core/system/extended_attributes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <sys/xattr.h>
#include <vector>

namespace optswitch::files {

namespace {

// The attribute names of a file (following symlinks) or of an open file; empty when it has none
// or its file system holds none. False with errno set on any other failure.
template <typename ListCall>
bool AttributeNames(ListCall list, std::vector<std::string>& names)
{
    names.clear();
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size <= 0)
            return size == 0 || errno == ENOTSUP;
        std::string buffer(static_cast<std::size_t>(size), '\0');
        const ssize_t got = list(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE)
            continue; // an attribute was added meanwhile
        if (got < 0)
            return errno == ENOTSUP;
        for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
            const std::size_t end = buffer.find('\0', start);
            names.push_back(buffer.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }
}

// The value of one attribute; false with errno set when it cannot be read.
template <typename GetCall>
bool AttributeValue(GetCall get, std::string& value)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return false;
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = get(value.data(), value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        value.resize(static_cast<std::size_t>(got));
        return true;
    }
}

std::string Refusal(const std::string& name, int error)
{
    return "Cannot keep its extended attribute " + name + ": " + std::strerror(error);
}

} // namespace

bool GiveExtendedAttributes(int descriptor, const std::string& replaced, std::string& reason)
{
    const char* from = replaced.c_str();
    std::vector<std::string> oldNames;
    if (!AttributeNames([&](char* list, std::size_t size) { return ::listxattr(from, list, size); }, oldNames)) {
        reason = std::string("Cannot read its extended attributes: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> newNames;
    AttributeNames([&](char* list, std::size_t size) { return ::flistxattr(descriptor, list, size); }, newNames);

    // What the new file got at its creation but the old one did not have goes; where that fails
    // (a security label the system insists on) the new file keeps it.
    for (const std::string& name : newNames) {
        if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end())
            ::fremovexattr(descriptor, name.c_str());
    }
    for (const std::string& name : oldNames) {
        std::string value;
        if (!AttributeValue([&](char* data, std::size_t size) { return ::getxattr(from, name.c_str(), data, size); }, value)) {
            if (errno == ENODATA)
                continue; // removed since it was listed
            reason = Refusal(name, errno);
            return false;
        }
        // An attribute the new file has already, with the same value (a security label given by
        // the system), needs no setting, which the process might not even be allowed.
        std::string present;
        if (AttributeValue([&](char* data, std::size_t size) { return ::fgetxattr(descriptor, name.c_str(), data, size); }, present)
            && present == value)
            continue;
        if (::fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0) != 0) {
            reason = Refusal(name, errno);
            return false;
        }
    }
    return true;
}

} // namespace optswitch::files
