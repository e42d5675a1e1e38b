// SPDX-License-Identifier: MIT
#include "platform/flags/FlagTable.h"

#include <cstdio>
#include <utility>

namespace flags {

std::string FlagTable::Error::Message() const {
    switch (kind) {
        case Kind::Unknown:
            return "unknown option " + flag;
        case Kind::MissingValue:
            return flag + " needs a value";
        case Kind::BadValue:
            return "bad value for " + flag + ": " + value;
        case Kind::Refused:
            return reason;
    }
    return reason;
}

FlagTable& FlagTable::Value(std::string name, std::string meta, std::string help, Apply apply) {
    return Values(std::move(name), std::move(meta), std::move(help),
                  [apply = std::move(apply)](FlagValues& v) {
                      const std::string* value = v.Next();
                      return value && apply(*value);
                  });
}

FlagTable& FlagTable::Values(std::string name, std::string meta, std::string help, Reader read) {
    flags_.push_back({std::move(name), std::move(meta), std::move(help), std::move(read)});
    return *this;
}

FlagTable& FlagTable::Switch(std::string name, std::string help, std::function<void()> on) {
    return Values(std::move(name), "", std::move(help), [on = std::move(on)](FlagValues&) {
        on();
        return true;
    });
}

FlagTable& FlagTable::Stop(std::string name, std::string help) {
    Values(std::move(name), "", std::move(help), [](FlagValues&) { return true; });
    flags_.back().stops = true;
    return *this;
}

FlagTable& FlagTable::Alias(std::string alias) {
    if (!flags_.empty()) flags_.back().alias = std::move(alias);
    return *this;
}

FlagTable& FlagTable::Note(std::string left, std::string help) {
    // No name: no argument ever matches it.
    flags_.push_back({"", "", std::move(help), nullptr, false, {}, std::move(left)});
    return *this;
}

FlagTable& FlagTable::ShownAs(std::string left) {
    if (!flags_.empty()) flags_.back().left = std::move(left);
    return *this;
}

FlagTable::Apply FlagTable::Text(std::string& out) {
    return [&out](const std::string& v) {
        out = v;
        return !v.empty();
    };
}

const FlagTable::Flag* FlagTable::Find(const std::string& arg) const {
    for (const auto& f : flags_)
        if (!f.name.empty() && (arg == f.name || (!f.alias.empty() && arg == f.alias))) return &f;
    return nullptr;
}

std::optional<FlagTable::Error> FlagTable::ReadOne(const Flag& flag, const std::vector<std::string>& args,
                                                   std::size_t& i) const {
    const std::string& given = args[i];
    FlagValues values(args, i);
    if (flag.read(values)) return std::nullopt;
    Error e;
    e.flag = given;
    if (!values.refusal().empty()) {
        e.kind = Error::Kind::Refused;
        e.reason = values.refusal();
    } else if (values.ranOut()) {
        e.kind = Error::Kind::MissingValue;
    } else {
        e.kind = Error::Kind::BadValue;
        if (values.last()) e.value = *values.last();
    }
    return e;
}

FlagTable::Result FlagTable::Parse(const std::vector<std::string>& args) const {
    Result r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Flag* flag = Find(args[i]);
        if (!flag) {
            r.error = Error{.kind = Error::Kind::Unknown, .flag = args[i], .value = {}, .reason = {}};
            return r;
        }
        if (flag->stops) {
            r.stoppedAt = flag;
            return r;
        }
        if ((r.error = ReadOne(*flag, args, i))) return r;
    }
    return r;
}

FlagTable::Result FlagTable::Extract(std::vector<std::string>& args) const {
    Result r;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Flag* flag = Find(args[i]);
        if (!flag || flag->stops) {
            rest.push_back(args[i]);
            continue;
        }
        if ((r.error = ReadOne(*flag, args, i))) return r;
    }
    args = std::move(rest);
    return r;
}

std::optional<int> FlagTable::ParseTool(int argc, char** argv, const std::string& program,
                                        const std::string& usage) const {
    const Result r = Parse({argv + 1, argv + argc});
    if (r.stoppedAt) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (r.error) {
        std::fprintf(stderr, "%s: bad argument %s\n%s", program.c_str(), r.error->flag.c_str(),
                     usage.c_str());
        return 2;
    }
    return std::nullopt;
}

std::string FlagTable::Help(HelpLayout layout) const {
    std::string h;
    const std::string under(layout.column + 1, ' ');
    for (const auto& f : flags_) {
        if (f.help.empty()) continue;
        std::string left = "  " + (!f.left.empty() ? f.left : f.name + (f.meta.empty() ? "" : " " + f.meta));
        if (left.size() < layout.column)
            left.resize(layout.column, ' ');
        else if (layout.wrapLong)
            left += "\n" + std::string(layout.column, ' ');
        else
            left += " ";
        std::string help;
        for (char c : f.help) {
            help += c;
            if (c == '\n') help += under;
        }
        h += left + " " + help + "\n";
    }
    return h;
}

}  // namespace flags
