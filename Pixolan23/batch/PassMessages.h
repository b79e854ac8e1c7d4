// Messages of a pass over many items (frames of a loop, steps of a join, records of a batch): each
// kind of message is kept once, with its first text and the number of items it came up for, so a
// pass shows "Too few objects on image (280 frames)" once instead of 280 boxes. Items may have names
// (the records of a batch): a message then names the items it came up for.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pxbatch {

// "text (n many)" for n > 1 items, the text alone for one ("Too few objects on image (280 frames)").
std::string CountedText(const std::string& text, long long n, const std::string& many);

// The items a message came up for, by name: the names joined by ", " up to three of them, beyond
// that the first three and "and n more" ("a.pxv, b.pxv, c.pxv and 2 more"); empty for none.
std::string NamedItems(const std::vector<std::string>& names);

class PassMessages {
public:
    // `many` names the items in the counted texts ("frames", "records").
    explicit PassMessages(std::string many) : many_(std::move(many)) {}

    // A message came up for `item`. Texts of the same `kind` (empty: the text itself) are one
    // message: its first text is kept. A message box (`box`) or an on-image message shown for
    // `seconds`.
    void Add(const std::string& text, long long item, const std::string& kind = {}, bool box = true, int seconds = 0);
    // The name of `item` (a record's path); the last name given counts.
    void Name(long long item, const std::string& name) { names_[item] = name; }

    struct Message {
        std::string text;   // counted
        bool box = true;
        int seconds = 0;
        std::string about;   // NamedItems of the named items it came up for, each name once, in item order
    };
    // One message per kind, in the order the kinds first came up.
    std::vector<Message> Messages() const;
    bool Empty() const { return kinds_.empty(); }

private:
    struct Kind {
        std::string key, text;
        bool box = true;
        int seconds = 0;
        std::set<long long> items;
    };
    std::string many_;
    std::vector<Kind> kinds_;
    std::map<long long, std::string> names_;
};

}   // namespace pxbatch
