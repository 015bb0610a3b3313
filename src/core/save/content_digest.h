// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace optswitch {

// The length and a checksum (64-bit FNV-1a) of a content fed to it piece by piece: what a rollback
// journal records of the old and the new content of its save, to tell them and a torn mix of them
// from anything else.
class ContentDigest {
public:
    void Add(const char* data, std::size_t size)
    {
        unsigned long long hash = checksum_;
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<unsigned char>(data[i]);
            hash *= 1099511628211ULL;
        }
        checksum_ = hash;
        length_ += size;
    }
    unsigned long long Length() const { return length_; }
    unsigned long long Checksum() const { return checksum_; }
    bool operator==(const ContentDigest& other) const = default;

    static ContentDigest Of(unsigned long long length, unsigned long long checksum)
    {
        ContentDigest digest;
        digest.length_ = length;
        digest.checksum_ = checksum;
        return digest;
    }

private:
    unsigned long long length_ = 0;
    unsigned long long checksum_ = 14695981039346656037ULL;
};

} // namespace optswitch
