// A track table with its per-frame arrays, as the tracking window holds it, for the linking and
// tracking-pass tests.
#pragma once

#include <vector>

#include "linking/TrackPasses.h"
#include "linking/TrackRecords.h"

struct LinkTestTable {
    int frames;
    std::vector<SPOT> slot;
    std::vector<float> block;   // spInt, cX, cY, redInt of every slot
    int mSpotNum = 0, numOfClosed = 0;
    pxlink::PassState st;

    LinkTestTable(int slots, int frames_)
        : frames(frames_),
          slot(static_cast<std::size_t>(slots)),
          block(static_cast<std::size_t>(slots) * frames_ * 4, 0.0f) {
        for (int i = 0; i < slots; ++i) {
            float* b = block.data() + static_cast<std::size_t>(i) * frames * 4;
            slot[i].num = i;
            slot[i].spInt = b;
            slot[i].cX = b + frames;
            slot[i].cY = b + 2 * frames;
            slot[i].redInt = b + 3 * frames;
        }
        st.written.Reset(slots, frames, true);
    }
    pxlink::TrackTable<SPOT> View() {
        return {slot.data(), static_cast<int>(slot.size()), frames, mSpotNum, numOfClosed};
    }
    std::vector<int> Closed() const {
        std::vector<int> c;
        for (int i = 0; i < mSpotNum; ++i)
            if (slot[i].closed) c.push_back(i);
        return c;
    }
};
