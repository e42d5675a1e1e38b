// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/ParseNumber.h"
#include "platform/flags/FlagValues.h"

namespace flags {

// One table of a program's flags: what each takes, its line of help, and how its value is read.
// The server and every tool parse their command lines through one, so unknown flags, missing and
// bad values are found the same way everywhere; each program words the refusal as it always has.
class FlagTable {
public:
    // Reads a flag's values; false when one is missing or bad.
    using Reader = std::function<bool(FlagValues&)>;
    // Applies one value; false when it is bad.
    using Apply = std::function<bool(const std::string&)>;

    struct Flag {
        std::string name;
        std::string meta;  // what follows the name in the help; empty for a switch
        std::string help;  // later lines (after '\n') stand under the first; empty: not listed
        Reader read;
        bool stops = false;   // the parse ends at this flag (--help)
        std::string alias{};  // a second name, not listed (-h)
        std::string left{};   // the help's left column when it is not "name meta"
    };

    struct Error {
        enum class Kind { Unknown, MissingValue, BadValue, Refused };
        Kind kind = Kind::Unknown;
        std::string flag;    // the argument that failed, as given
        std::string value;   // the bad value (BadValue)
        std::string reason;  // the flag's own words (Refused)
        // "unknown option X", "X needs a value", "bad value for X: V", or the flag's own words.
        std::string Message() const;
    };

    struct Result {
        std::optional<Error> error;
        const Flag* stoppedAt = nullptr;  // the `stops` flag that ended the parse, if one did
    };

    // A flag with one value.
    FlagTable& Value(std::string name, std::string meta, std::string help, Apply apply);
    // A flag that reads its values itself (none, one, or one that depends on the first).
    FlagTable& Values(std::string name, std::string meta, std::string help, Reader read);
    // A flag without a value.
    FlagTable& Switch(std::string name, std::string help, std::function<void()> on);
    // A flag that ends the parse where it stands, as a tool's --help does.
    FlagTable& Stop(std::string name, std::string help);
    // A second name for the last flag, not listed in the help (-h).
    FlagTable& Alias(std::string alias);
    // A line of help that names no flag of its own (a flag shown two ways, or several at once).
    FlagTable& Note(std::string left, std::string help);
    // The last flag's left column of the help, when it is not "name meta".
    FlagTable& ShownAs(std::string left);

    // Every argument must be a flag of the table; the first failure ends the parse.
    Result Parse(const std::vector<std::string>& args) const;
    // Takes the table's flags and their values out of `args`, leaving the rest in order (a
    // program made of parts, each with flags of its own). `args` is left as it was on failure.
    Result Extract(std::vector<std::string>& args) const;

    struct HelpLayout {
        std::size_t column = 26;  // the left column is padded to this width, then one space
        // A longer left column: the help goes on the next line under the column; otherwise
        // two spaces follow it.
        bool wrapLong = true;
    };
    // One line a flag (and its later lines), in the table's order.
    std::string Help(HelpLayout layout) const;
    std::string Help() const { return Help(HelpLayout{}); }

    const std::vector<Flag>& flags() const { return flags_; }

    // A tool's usual answer to its command line: after --help, `usage` on stdout and 0; after a
    // refusal, "program: bad argument X" and `usage` on stderr and 2; nothing when it runs.
    std::optional<int> ParseTool(int argc, char** argv, const std::string& program,
                                 const std::string& usage) const;

    // Readers for the usual values.
    template <class T>
    static Apply Number(T& out, T min = std::numeric_limits<T>::lowest(),
                        T max = std::numeric_limits<T>::max()) {
        return [&out, min, max](const std::string& v) { return engine::ParseNumber(v, out, min, max); };
    }
    // Any text but an empty one.
    static Apply Text(std::string& out);

private:
    const Flag* Find(const std::string& arg) const;
    // Reads the flag at args[i] and its values; i ends on the last argument taken.
    std::optional<Error> ReadOne(const Flag& flag, const std::vector<std::string>& args,
                                 std::size_t& i) const;

    std::vector<Flag> flags_;
};

}  // namespace flags
