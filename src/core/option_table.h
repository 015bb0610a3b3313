// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <vector>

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
};

// Builds the row that shows a slot, while the configuration is read.
class OptionRowFactory {
public:
    virtual ~OptionRowFactory() = default;
    virtual void CreateRow(int slot, const std::string& caption) = 0;
};

// Option states held in memory, for programs without a window.
class OptionStateList : public OptionStates {
public:
    enum class State { None,
        On,
        Off };

    explicit OptionStateList(int count = OptionTable::Capacity)
        : states_(count, State::None)
    {
    }
    void SetOn(int slot) override { states_.at(slot) = State::On; }
    void SetOff(int slot) override { states_.at(slot) = State::Off; }
    bool IsOn(int slot) const override { return states_.at(slot) == State::On; }
    State StateOf(int slot) const { return states_.at(slot); }

private:
    std::vector<State> states_;
};

} // namespace optswitch
