/*
 * Runs one of the tool's commands. Each command adds itself to a function-local list through a
 * Registrar, and main picks the one named by the first argument, passing it the remaining
 * arguments wrapped in Args. The Take calls remove what they match from Args, so whatever a
 * command has not taken is reported by RejectLeftovers as an error. A std::exception thrown by a
 * command becomes a message and kFailed.
 */
#include "Command.h"

#include "settings/Registory.h"

#include "util/Profile.h"
#include "util/Sjis.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace pendlar::tool {
namespace {

// A function-local static, so Registrar constructors running during the static initialization of
// other files always find the list already built, whatever order the files initialize in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

// Matches both "--name" and "--name=value"; rfind at position 0 is a prefix test.
bool IsOption(const std::string& arg, const std::string& name) {
    return arg == "--" + name || arg.rfind("--" + name + "=", 0) == 0;
}

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: pendlar-tool COMMAND [--profile DIR] ...\n\ncommands:\n");
    // Sorts a copy, so the list prints alphabetically without reordering the registry.
    std::vector<Command> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::string(a.Name) < b.Name; });
    for (const auto& c : sorted)
        std::fprintf(to, "  %s %s\n", c.Name, c.Usage);
}

} // namespace

Registrar::Registrar(const Command& command) {
    Registry().push_back(command);
}

const std::vector<Command>& Commands() {
    return Registry();
}

// Takes every occurrence, erasing each one, so the last value wins. For example,
// ["--out","a","--out=b"] gives "b" and leaves nothing. A bare "--name" as the final argument sets
// missingValue_ and is dropped.
std::optional<std::string> Args::TakeOption(const std::string& name) {
    std::optional<std::string> value;
    for (std::size_t i = 0; i < items_.size();) {
        const std::string& arg = items_[i];
        if (arg == "--" + name) {
            if (i + 1 >= items_.size()) {
                missingValue_ = true;
                items_.erase(items_.begin() + static_cast<long>(i));
                // After the erase, i equals the size, so the loop ends.
                continue;
            }
            value = items_[i + 1];
            items_.erase(items_.begin() + static_cast<long>(i),
                         items_.begin() + static_cast<long>(i) + 2);
        } else if (IsOption(arg, name)) {
            // Skips "--", the name and "="; for name "out", "--out=x" is read from index 6, giving
            // "x".
            value = arg.substr(name.size() + 3);
            items_.erase(items_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return value;
}

// Works like TakeOption but keeps every value in argument order.
std::vector<std::string> Args::TakeAll(const std::string& name) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < items_.size();) {
        const std::string& arg = items_[i];
        if (arg == "--" + name) {
            if (i + 1 >= items_.size()) {
                missingValue_ = true;
                items_.erase(items_.begin() + static_cast<long>(i));
                continue;
            }
            values.push_back(items_[i + 1]);
            items_.erase(items_.begin() + static_cast<long>(i),
                         items_.begin() + static_cast<long>(i) + 2);
        } else if (IsOption(arg, name)) {
            values.push_back(arg.substr(name.size() + 3));
            items_.erase(items_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return values;
}

// Matches only the bare form and removes only its first occurrence; "--name=..." stays and is
// later reported by UnknownOption.
bool Args::TakeFlag(const std::string& name) {
    auto it = std::find(items_.begin(), items_.end(), "--" + name);
    if (it == items_.end())
        return false;
    items_.erase(it);
    return true;
}

// A lone "--" is not counted here; it is reported instead as an unexpected argument by
// RejectLeftovers.
std::optional<std::string> Args::UnknownOption() const {
    for (const auto& arg : items_)
        if (arg.size() > 2 && arg.rfind("--", 0) == 0)
            return arg;
    return std::nullopt;
}

// The text is accepted only if stol consumes all of it and the result lies within [lo, hi]. For
// example, "12x" or "" gives nullopt, and so do stol's exceptions.
std::optional<int> ParseInt(const std::string& text, long lo, long hi) {
    if (text.empty())
        return std::nullopt;
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (used != text.size() || value < lo || value > hi)
        return std::nullopt;
    return static_cast<int>(value);
}

int Fail(const std::string& utf8Text) {
    std::fprintf(stderr, "pendlar-tool: %s\n", utf8Text.c_str());
    return kFailed;
}

int FailSjis(const std::string& sjisText) {
    return Fail(SjisToUtf8(sjisText));
}

void Warn(const std::string& utf8Text) {
    std::fprintf(stderr, "pendlar-tool: warning: %s\n", utf8Text.c_str());
}

// An empty warning means the settings loaded without complaint.
void LoadToolSettings(TRegistory& settings) {
    if (const std::string warning = settings.LoadSettings(); !warning.empty())
        Warn(SjisToUtf8(warning));
}

// Checks run in order: a missing value, then an unknown option, then a stray argument. nullopt
// means the command may proceed.
std::optional<int> RejectLeftovers(const Args& args, const char* commandName) {
    if (args.MissingValue())
        return UsageError(commandName, "an option lacks its value");
    if (std::optional<std::string> unknown = args.UnknownOption())
        return UsageError(commandName, "unknown option " + *unknown);
    if (!args.Rest().empty())
        return UsageError(commandName, "unexpected argument " + args.Rest().front());
    return std::nullopt;
}

int UsageError(const char* commandName, const std::string& why) {
    if (!why.empty())
        std::fprintf(stderr, "pendlar-tool %s: %s\n", commandName, why.c_str());
    for (const auto& c : Commands())
        if (std::string(c.Name) == commandName)
            std::fprintf(stderr, "usage: pendlar-tool %s %s\n", c.Name, c.Usage);
    return kUsage;
}

} // namespace pendlar::tool

int main(int argc, char** argv) {
    using namespace pendlar::tool;
    // With no command, usage goes to stderr and returns kUsage; an explicit help request goes to
    // stdout and returns kOk.
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? kUsage : kOk;
    }
    std::string name = argv[1];
    Args args(std::vector<std::string>(argv + 2, argv + argc));
    // Taken before dispatch, so no command sees --profile, and the profile folder is set before
    // any command's Run.
    if (std::optional<std::string> profile = args.TakeOption("profile"))
        pendlar::SetProfileDir(*profile);
    // Only --profile has been taken so far, so a missing value here can only be its own.
    if (args.MissingValue())
        return UsageError(name.c_str(), "--profile needs a folder");
    for (const auto& c : Commands()) {
        if (name == c.Name) {
            try {
                return c.Run(args);
            } catch (const std::exception& e) {
                return Fail(e.what());
            }
        }
    }
    std::fprintf(stderr, "pendlar-tool: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return kUsage;
}
