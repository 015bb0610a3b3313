// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace optswitch {

// The declared options, in the order of their OPTION lines.
struct OptionTable {
    static constexpr int Capacity = 101;
    std::array<std::string, Capacity> OptionKeys;
    std::array<std::string, Capacity> OptionCaptions; // each OPTION line's caption alone
    int OptionCount = 0;
};

// The on/off state of every slot, held by whoever shows it (the window's radio buttons).
// A slot starts with no state; set on and set off give it one.
class OptionStates {
public:
    virtual ~OptionStates() = default;
    virtual void SetOn(int slot) = 0;
    virtual void SetOff(int slot) = 0;
    virtual bool IsOn(int slot) const = 0;

    // What a read found for each slot: Keep leaves its state, On and Off give it one.
    enum class Found : unsigned char { Keep,
        On,
        Off };
    using FoundStates = std::array<Found, OptionTable::Capacity>;
    // The states of slots 0 to count - 1 at once, as SetOn and SetOff would give them slot by slot;
    // a holder of many states can take them for less.
    virtual void SetFound(const FoundStates& found, int count)
    {
        for (int slot = 0; slot < count; ++slot) {
            if (found[static_cast<std::size_t>(slot)] == Found::On)
                SetOn(slot);
            else if (found[static_cast<std::size_t>(slot)] == Found::Off)
                SetOff(slot);
        }
    }
};

// Builds the row that shows a slot, while the configuration is read.
class OptionRowFactory {
public:
    virtual ~OptionRowFactory() = default;
    virtual void CreateRow(int slot, const std::string& caption) = 0;
};

// Option states held in memory, for programs without a window. Two bits a slot, in the object
// itself: a run over ten thousand profiles keeps a list for each, with no allocation of its own.
class OptionStateList : public OptionStates {
public:
    enum class State : unsigned char { None,
        On,
        Off };

    explicit OptionStateList(int count = OptionTable::Capacity)
        : count_(count)
    {
        if (count < 0 || count > OptionTable::Capacity)
            throw std::length_error("OptionStateList: more slots than options");
    }
    void SetOn(int slot) override { Put(slot, State::On); }
    void SetOff(int slot) override { Put(slot, State::Off); }
    void SetFound(const FoundStates& found, int count) override
    {
        static_assert(static_cast<int>(Found::On) == static_cast<int>(State::On) && static_cast<int>(Found::Off) == static_cast<int>(State::Off));
        if (count > count_)
            throw std::out_of_range("OptionStateList: no such slot");
        for (std::size_t at = 0; at < static_cast<std::size_t>(count); ++at)
            if (found[at] != Found::Keep)
                PutAt(at, static_cast<State>(found[at]));
    }
    bool IsOn(int slot) const override { return StateOf(slot) == State::On; }
    State StateOf(int slot) const
    {
        const std::size_t at = Place(slot);
        return static_cast<State>(bits_[at / 4] >> (at % 4 * 2) & 3u);
    }

private:
    std::size_t Place(int slot) const
    {
        if (slot < 0 || slot >= count_)
            throw std::out_of_range("OptionStateList: no such slot");
        return static_cast<std::size_t>(slot);
    }
    void Put(int slot, State state) { PutAt(Place(slot), state); }
    void PutAt(std::size_t at, State state)
    {
        const unsigned shift = at % 4 * 2;
        bits_[at / 4] = static_cast<std::uint8_t>((bits_[at / 4] & ~(3u << shift)) | static_cast<unsigned>(state) << shift);
    }

    std::array<std::uint8_t, (OptionTable::Capacity + 3) / 4> bits_ {};
    int count_;
};

} // namespace optswitch
