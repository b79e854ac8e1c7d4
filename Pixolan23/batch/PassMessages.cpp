/*
 * Gathers a pass's messages by kind. Add files each message under its kind key, together with the
 * set of items it came up for, and Name records item names. Messages turns each kind into one
 * counted text with the names of its items, through CountedText and NamedItems.
 */
#include "batch/PassMessages.h"

#include <algorithm>

namespace pxbatch {

std::string CountedText(const std::string& text, long long n, const std::string& many) {
    // Zero or negative counts also give the bare text.
    if (n <= 1) return text;
    return text + " (" + std::to_string(n) + " " + many + ")";
}

std::string NamedItems(const std::vector<std::string>& names) {
    constexpr std::size_t kListed = 3;
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < kListed; ++i) out += (i ? ", " : "") + names[i];
    if (names.size() > kListed) out += " and " + std::to_string(names.size() - kListed) + " more";
    return out;
}

void PassMessages::Add(const std::string& text, long long item, const std::string& kind, bool box, int seconds) {
    // Two texts of one kind share a key, so the later one only adds its item; the first text, box
    // and seconds stay as they were.
    const std::string& key = kind.empty() ? text : kind;
    auto it = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.key == key; });
    if (it == kinds_.end()) {
        kinds_.push_back(Kind{key, text, box, seconds, {item}});
        return;
    }
    // Items are kept in a set, so an item reported twice is counted once.
    it->items.insert(item);
}

std::vector<PassMessages::Message> PassMessages::Messages() const {
    std::vector<Message> out;
    out.reserve(kinds_.size());
    for (const Kind& k : kinds_) {
        std::vector<std::string> named;
        // Items come in ascending order; an item with no name, or an empty one, is counted but not
        // named.
        for (long long item : k.items) {
            const auto n = names_.find(item);
            if (n != names_.end() && !n->second.empty() &&
                std::find(named.begin(), named.end(), n->second) == named.end())
                named.push_back(n->second);
        }
        out.push_back({CountedText(k.text, (long long)k.items.size(), many_), k.box, k.seconds, NamedItems(named)});
    }
    return out;
}

}   // namespace pxbatch
