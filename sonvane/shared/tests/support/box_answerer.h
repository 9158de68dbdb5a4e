// Message boxes in the product tests: a box as the test saw it, and an answerer that records
// and answers every box an action opens, from inside the box's own modal loop.
#pragma once

#include <ce/types.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sonvanetest {

struct BoxSeen {
    std::u16string caption;
    std::u16string text;
    UINT type;
    bool operator==(const BoxSeen&) const = default;
};
void PrintTo(const BoxSeen& box, std::ostream* out);

// Runs action on the calling thread and answers each box it opens: Yes/No boxes with the next
// answer of yesNo (No when they run out), every other box with OK. Returns the boxes in order.
std::vector<BoxSeen> AnswerBoxesDuring(const std::function<void()>& action,
                                       std::deque<int> yesNo = {});

}  // namespace sonvanetest
