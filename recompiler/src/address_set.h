// A set of guest addresses for one function's emission.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "eegen/code_generator.h"

namespace eegen {

// Addresses as one bit per word of the function, and a hash set for any other: labels are looked up at every
// instruction, where hashing each address cost more than the rest of the label handling.
class AddressSet {
public:
    explicit AddressSet(const Function& function)
        : start_(function.start), words_(function.end > function.start ? (function.end - function.start) / 4 : 0) {}

    template <typename Addresses>
    void insert(const Addresses& addresses) {
        for (uint32_t address : addresses) {
            insert(address);
        }
    }
    void insert(uint32_t address) {
        if (const auto word = wordOf(address)) {
            words_[*word] = true;
        } else {
            others_.insert(address);
        }
    }
    bool contains(uint32_t address) const {
        const auto word = wordOf(address);
        return word ? words_[*word] : others_.contains(address);
    }

private:
    std::optional<std::size_t> wordOf(uint32_t address) const {
        const uint32_t offset = address - start_;  // wraps far out of range below the start
        if (offset % 4 != 0 || offset / 4 >= words_.size()) {
            return std::nullopt;
        }
        return offset / 4;
    }

    uint32_t start_;
    std::vector<bool> words_;
    std::unordered_set<uint32_t> others_;
};

}  // namespace eegen
