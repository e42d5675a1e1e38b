// SPDX-License-Identifier: MIT
#include "game/progression/SaveFileCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "game/progression/DateTicks.h"
#include "game/progression/TextEncoding.h"

using Models::SaveData;
using Models::SelectedIngredient;
using SharedLibrary::IngredientType;
using SharedLibrary::SkinType;

namespace {

// Stream header (root object 1, no header object, version 1.0), then the string object record
// that holds the text, up to its length.
constexpr std::uint8_t PREFIX[] = {
    0x00,                    // record: stream header
    0x01, 0x00, 0x00, 0x00,  // root object id
    0xFF, 0xFF, 0xFF, 0xFF,  // header object id: none
    0x01, 0x00, 0x00, 0x00,  // major version
    0x00, 0x00, 0x00, 0x00,  // minor version
    0x06,                    // record: string object
    0x01, 0x00, 0x00, 0x00,  // its object id (the root)
};
constexpr std::uint8_t END_OF_STREAM = 0x0B;

template <class T>
std::optional<T> ReadInteger(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(number);
    }
    auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(number);
}

std::optional<SelectedIngredient> ReadPair(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto type = entry.find("Type");
    auto skin = entry.find("Skin");
    if (type == entry.end() || skin == entry.end()) return std::nullopt;
    auto typeValue = ReadInteger<std::int32_t>(*type);
    auto skinValue = ReadInteger<std::int32_t>(*skin);
    if (!typeValue || *typeValue < 0 ||
        *typeValue >= static_cast<int>(SharedLibrary::ALL_INGREDIENT_TYPES.size()))
        return std::nullopt;
    if (!skinValue || *skinValue < 0 || *skinValue >= static_cast<int>(SharedLibrary::ALL_SKIN_TYPES.size()))
        return std::nullopt;
    return SelectedIngredient{static_cast<IngredientType>(*typeValue), static_cast<SkinType>(*skinValue)};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape at `at`, or -1.
int EscapedUnit(std::string_view text, size_t at) {
    if (at > text.size() || text.size() - at < 6 || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (size_t k = 2; k < 6; ++k) {
        int digit = HexValue(text[at + k]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Whether the body of a string literal (between its quotes) is one the JSON parser takes: known
// escapes, surrogates in pairs, no raw control character, valid UTF-8.
bool UsableStringBody(std::string_view body) {
    for (size_t i = 0; i < body.size(); ++i) {
        auto c = static_cast<unsigned char>(body[i]);
        if (c < 0x20) return false;
        if (c != '\\') continue;
        if (i + 1 >= body.size()) return false;
        char kind = body[i + 1];
        if (kind != 'u') {
            if (std::string_view("\"\\/bfnrt").find(kind) == std::string_view::npos) return false;
            ++i;
            continue;
        }
        int unit = EscapedUnit(body, i);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            int low = EscapedUnit(body, i + 6);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            i += 6;
        }
        i += 5;
    }
    return TextEncoding::Utf8ToUtf16(body).has_value();
}

// The parser gives up on the whole text at one bad string (a lone surrogate escape in a hand-edited
// name); that must cost only the field it is in. Every string literal it would refuse becomes null
// as a value (its field then reads as unusable) or a key no field has. A text whose strings do not
// even end is left as it is, for the parser to refuse.
std::string WithBadStringsCleared(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    size_t i = 0;
    while (i < json.size()) {
        if (json[i] != '"') {
            out.push_back(json[i++]);
            continue;
        }
        size_t end = i + 1;
        while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
        if (end >= json.size()) return std::string(json);
        std::string_view body = json.substr(i + 1, end - i - 1);
        if (UsableStringBody(body)) {
            out.append(json.substr(i, end - i + 1));
        } else {
            size_t next = json.find_first_not_of(" \t\r\n", end + 1);
            bool isKey = next != std::string_view::npos && json[next] == ':';
            out.append(isKey ? "\"\\u0000\"" : "null");
        }
        i = end + 1;
    }
    return out;
}

// Reads the fields of a parsed object into `save`, which holds new-profile values to start with;
// names what it could not read in `unread`; counts what it could in `readable`.
class FieldReader {
public:
    FieldReader(const nlohmann::json& object, SaveData& save) : _object(object), _save(save) {}

    void ReadAll() {
        Text("Name", _save.Name);
        Integer("Keys", _save.Keys);
        Integer("KeysGained", _save.KeysGained);
        Integer("IngredientsUntilNextKey", _save.IngredientsUntilNextKey);
        Integer("WinStreak", _save.WinStreak);
        Integer("DailyDayUnlocked", _save.DailyDayUnlocked);
        Integer("LastDailyPrize", _save.LastDailyPrize);
        Flag("AutoLogin", _save.AutoLogin);
        Flag("IsFirstRun", _save.IsFirstRun);
        SelectedList();
        UnlockedList();
        OwnDefaults();
        DailyInRange();
    }

    int readable = 0;
    std::vector<std::string> unread;

private:
    const nlohmann::json* Find(const char* key) {
        auto found = _object.find(key);
        return found == _object.end() ? nullptr : &*found;
    }
    void Text(const char* key, std::string& field) {
        const auto* value = Find(key);
        if (value && value->is_string()) {
            field = value->get<std::string>();
            ++readable;
        } else {
            unread.emplace_back(key);
        }
    }
    template <class T>
    void Integer(const char* key, T& field) {
        const auto* value = Find(key);
        std::optional<T> number = value ? ReadInteger<T>(*value) : std::nullopt;
        if (number) {
            field = *number;
            ++readable;
        } else {
            unread.emplace_back(key);
        }
    }
    void Flag(const char* key, bool& field) {
        const auto* value = Find(key);
        if (value && value->is_boolean()) {
            field = value->get<bool>();
            ++readable;
        } else {
            unread.emplace_back(key);
        }
    }
    // The usable pairs of an array, and whether every entry was usable; nullopt if no array.
    std::optional<std::vector<SelectedIngredient>> Pairs(const char* key, bool& complete) {
        const auto* value = Find(key);
        if (!value || !value->is_array()) return std::nullopt;
        std::vector<SelectedIngredient> pairs;
        complete = true;
        for (const auto& entry : *value) {
            if (auto pair = ReadPair(entry)) {
                pairs.push_back(*pair);
            } else {
                complete = false;
            }
        }
        return pairs;
    }
    void SelectedList() {
        bool complete = false;
        auto pairs = Pairs("SelectedIngredients", complete);
        if (!pairs) {
            unread.emplace_back("SelectedIngredients");
            return;
        }
        ++readable;
        // Exactly one entry per type: the first one for a type wins, as it does when equipping.
        std::vector<SelectedIngredient> selected;
        for (const auto& pair : *pairs) {
            bool seen = false;
            for (const auto& kept : selected) seen = seen || kept.Type == pair.Type;
            if (!seen) selected.push_back(pair);
        }
        complete = complete && selected.size() == pairs->size();
        for (IngredientType type : SharedLibrary::ALL_INGREDIENT_TYPES) {
            bool present = false;
            for (const auto& kept : selected) present = present || kept.Type == type;
            if (!present) {
                selected.push_back({type, SkinType::Default});
                complete = false;
            }
        }
        _save.SelectedIngredients = std::move(selected);
        if (!complete) unread.emplace_back("SelectedIngredients (some entries)");
    }
    void UnlockedList() {
        bool complete = false;
        auto pairs = Pairs("UnlockedIngredients", complete);
        if (!pairs) {
            unread.emplace_back("UnlockedIngredients");
            return;
        }
        ++readable;
        _save.UnlockedIngredients = std::move(*pairs);
        if (!complete) unread.emplace_back("UnlockedIngredients (some entries)");
    }
    // Every player owns the default skins; an edited or damaged list may have lost some, and the
    // game would then dress ingredients in skins nobody owns. The lost ones go back first, where
    // every profile starts.
    void OwnDefaults() {
        std::vector<SelectedIngredient> lost;
        for (IngredientType type : SharedLibrary::ALL_INGREDIENT_TYPES) {
            SelectedIngredient pair{type, SkinType::Default};
            bool owned = false;
            for (const auto& unlocked : _save.UnlockedIngredients) owned = owned || unlocked == pair;
            if (!owned) lost.push_back(pair);
        }
        if (lost.empty()) return;
        _save.UnlockedIngredients.insert(_save.UnlockedIngredients.begin(), lost.begin(), lost.end());
        unread.emplace_back("UnlockedIngredients (default skins)");
    }

    // The calendar counts days claimed and keeps a date: a negative count would never let a day
    // be claimed, and a date outside the calendar's years would overflow the sum that tells when
    // the next prize is due. An edited value goes to the nearest one that means something.
    void DailyInRange() {
        if (_save.DailyDayUnlocked < 0) {
            _save.DailyDayUnlocked = 0;
            unread.emplace_back("DailyDayUnlocked (below 0)");
        }
        if (_save.LastDailyPrize < 0 || _save.LastDailyPrize > DateTicks::MAX_TICKS) {
            _save.LastDailyPrize = std::clamp<std::int64_t>(_save.LastDailyPrize, 0, DateTicks::MAX_TICKS);
            unread.emplace_back("LastDailyPrize (outside years 1 to 9999)");
        }
    }

    const nlohmann::json& _object;
    SaveData& _save;
};

SaveFileCodec::Decoded CorruptResult(std::string problem) {
    return {SaveFileCodec::Outcome::Corrupt, SaveFileCodec::NewProfile(), std::move(problem)};
}

}  // namespace

SaveData SaveFileCodec::NewProfile() {
    SaveData save;
    save.Name = "Player";
    save.IsFirstRun = true;
    save.IngredientsUntilNextKey = 2;
    for (IngredientType type : SharedLibrary::ALL_INGREDIENT_TYPES) {
        save.SelectedIngredients.push_back({type, SkinType::Default});
        save.UnlockedIngredients.push_back({type, SkinType::Default});
    }
    return save;
}

std::u16string SaveFileCodec::EncryptDecrypt(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& unit : out) unit = static_cast<char16_t>(unit ^ SCRAMBLE_MASK);
    return out;
}

std::optional<std::string> SaveFileCodec::EncryptDecryptUtf8(std::string_view utf8) {
    auto units = TextEncoding::Utf8ToUtf16(utf8);
    if (!units) return std::nullopt;
    // Cannot fail: scrambling keeps surrogate pairs intact (see the header).
    return TextEncoding::Utf16ToUtf8(EncryptDecrypt(*units));
}

std::string SaveFileCodec::ToJson(const SaveData& save) {
    auto pairs = [](const std::vector<SelectedIngredient>& list) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& pair : list) {
            nlohmann::ordered_json entry;
            entry["Type"] = static_cast<std::int32_t>(pair.Type);
            entry["Skin"] = static_cast<std::int32_t>(pair.Skin);
            array.push_back(std::move(entry));
        }
        return array;
    };
    nlohmann::ordered_json document;
    document["Name"] = save.Name;
    document["Keys"] = save.Keys;
    document["KeysGained"] = save.KeysGained;
    document["IngredientsUntilNextKey"] = save.IngredientsUntilNextKey;
    document["WinStreak"] = save.WinStreak;
    document["DailyDayUnlocked"] = save.DailyDayUnlocked;
    document["LastDailyPrize"] = save.LastDailyPrize;
    document["AutoLogin"] = save.AutoLogin;
    document["IsFirstRun"] = save.IsFirstRun;
    document["SelectedIngredients"] = pairs(save.SelectedIngredients);
    document["UnlockedIngredients"] = pairs(save.UnlockedIngredients);
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string SaveFileCodec::WriteRecordStream(std::string_view text) {
    std::string out(reinterpret_cast<const char*>(PREFIX), sizeof PREFIX);
    for (std::uint64_t n = text.size();;) {
        auto group = static_cast<std::uint8_t>(n & 0x7F);
        n >>= 7;
        if (n == 0) {
            out.push_back(static_cast<char>(group));
            break;
        }
        out.push_back(static_cast<char>(group | 0x80));
    }
    out.append(text);
    out.push_back(static_cast<char>(END_OF_STREAM));
    return out;
}

std::optional<std::string> SaveFileCodec::ReadRecordStream(std::string_view bytes, std::string* error) {
    auto fail = [error](const char* why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < sizeof PREFIX) return fail("too short for the stream header");
    if (std::memcmp(bytes.data(), PREFIX, sizeof PREFIX) != 0) return fail("not a string record stream");
    size_t pos = sizeof PREFIX;
    std::uint32_t length = 0;
    for (int group = 0;; ++group) {
        if (pos >= bytes.size()) return fail("cut off in the text length");
        auto byte = static_cast<std::uint8_t>(bytes[pos++]);
        // Five groups carry 35 bits; a length must fit in 31.
        if (group == 4 && (byte & 0xF8) != 0) return fail("text length out of range");
        length |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * group);
        if ((byte & 0x80) == 0) break;
    }
    if (bytes.size() - pos < static_cast<size_t>(length) + 1) return fail("cut off in the text");
    std::string text(bytes.substr(pos, length));
    pos += length;
    if (static_cast<std::uint8_t>(bytes[pos]) != END_OF_STREAM)
        return fail("no end of stream after the text");
    if (pos + 1 != bytes.size()) return fail("bytes after the end of stream");
    return text;
}

std::string SaveFileCodec::Encode(const SaveData& save) {
    // ToJson always yields valid UTF-8, so scrambling cannot fail.
    std::string json = ToJson(save);
    return WriteRecordStream(EncryptDecryptUtf8(json).value_or(std::string()));
}

SaveFileCodec::Decoded SaveFileCodec::Decode(std::string_view fileBytes) {
    if (fileBytes.size() > MAX_FILE_BYTES) return CorruptResult("file is too large to be a profile");
    std::string error;
    auto text = ReadRecordStream(fileBytes, &error);
    if (!text) return CorruptResult(error);
    auto json = EncryptDecryptUtf8(*text);
    if (!json) return CorruptResult("text is not valid UTF-8");
    return FromJson(*json);
}

SaveFileCodec::Decoded SaveFileCodec::FromJson(std::string_view json) {
    // The parser would stop at a NUL as if the text ended there; JSON never holds one raw.
    if (json.find('\0') != std::string_view::npos) return CorruptResult("text is not JSON");
    try {
        auto document = nlohmann::json::parse(WithBadStringsCleared(json), nullptr, false);
        if (document.is_discarded()) return CorruptResult("text is not JSON");
        if (!document.is_object()) return CorruptResult("text is not a JSON object");
        Decoded decoded{Outcome::Ok, NewProfile(), {}};
        FieldReader reader(document, decoded.save);
        reader.ReadAll();
        if (reader.readable == 0) return CorruptResult("no profile field could be read");
        if (!reader.unread.empty()) {
            decoded.outcome = Outcome::Repaired;
            decoded.problem = "unreadable, set to new-profile values: ";
            for (size_t i = 0; i < reader.unread.size(); ++i) {
                decoded.problem += (i ? ", " : "") + reader.unread[i];
            }
        }
        return decoded;
    } catch (const std::exception& e) {
        // Only memory exhaustion can get here; still not worth a crash.
        return CorruptResult(std::string("text could not be read: ") + e.what());
    }
}
