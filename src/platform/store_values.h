#pragma once
// The in-memory side of every player store: text keys mapped to an integer or a
// text. A key holds one kind at a time; writing the other kind replaces it.
// Reading a key as the kind it does not hold gives the reader's default.

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tav {

using StoreValue = std::variant<int32_t, std::string>;

class StoreValues {
public:
    int32_t GetInt(const std::string& key, int32_t def) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        const auto* v = std::get_if<int32_t>(&it->second);
        return v ? *v : def;
    }

    std::string GetString(const std::string& key) const {
        auto it = values_.find(key);
        if (it == values_.end()) return {};
        const auto* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string();
    }

    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }

    // Each setter says whether the stored value changed.
    bool SetInt(const std::string& key, int32_t value) {
        auto [it, inserted] = values_.try_emplace(key, value);
        if (inserted) return true;
        if (const auto* v = std::get_if<int32_t>(&it->second); v && *v == value) return false;
        it->second = value;
        return true;
    }

    bool SetString(const std::string& key, const std::string& value) {
        auto it = values_.find(key);
        if (it == values_.end()) {
            values_.emplace(key, value);
            return true;
        }
        if (const auto* v = std::get_if<std::string>(&it->second); v && *v == value) return false;
        it->second = value;
        return true;
    }

    bool DeleteKey(const std::string& key) { return values_.erase(key) != 0; }

    // The value under `key`, or null when absent.
    const StoreValue* Find(const std::string& key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

    size_t size() const { return values_.size(); }

    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(values_.size());
        for (const auto& entry : values_) keys.push_back(entry.first);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    bool HoldsText(const std::string& key) const {
        const StoreValue* v = Find(key);
        return v && std::holds_alternative<std::string>(*v);
    }

private:
    std::unordered_map<std::string, StoreValue> values_;
};

}  // namespace tav
