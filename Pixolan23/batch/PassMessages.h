// Messages of a pass over many items (frames of a loop, steps of a join, records of a batch): each
// kind of message is kept once, with its first text and the number of items it came up for, so a
// pass shows "Too few objects on image (280 frames)" once instead of 280 boxes.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace pxbatch {

// "text (n many)" for n > 1 items, the text alone for one ("Too few objects on image (280 frames)").
std::string CountedText(const std::string& text, long long n, const std::string& many);

class PassMessages {
public:
    // `many` names the items in the counted texts ("frames", "records").
    explicit PassMessages(std::string many) : many_(std::move(many)) {}

    // A message came up for `item`. Texts of the same `kind` (empty: the text itself) are one
    // message: its first text is kept. A message box (`box`) or an on-image message shown for
    // `seconds`.
    void Add(const std::string& text, long long item, const std::string& kind = {}, bool box = true,
             int seconds = 0);

    struct Message {
        std::string text;   // counted
        bool box = true;
        int seconds = 0;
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
};

}  // namespace pxbatch
