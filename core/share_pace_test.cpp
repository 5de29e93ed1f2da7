#include "core/share_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A step of 8 units between 1 and 64: what each step took, in
// milliseconds, and the size of the next step.
struct PaceCase {
    const char* what;
    std::vector<DWORD> took;
    std::vector<DWORD> steps;
};

const PaceCase kPaceCases[] = {
    {"quick steps double up to the most", {0, 1, 0, 0}, {16, 32, 64, 64}},
    {"slow steps halve down to the least", {5, 9, 100, 50}, {4, 2, 1, 1}},
    {"steps between quick and slow keep their size", {2, 3, 4}, {8, 8, 8}},
    {"a slow step after quick ones halves the step again", {0, 0, 5}, {16, 32, 16}},
};

TEST(SharePace, StepFollowsWhatStepsTook) {
    for (const PaceCase& c : kPaceCases) {
        SharePace pace(8, 1, 64);
        std::vector<DWORD> steps;
        for (const DWORD ms : c.took) {
            pace.took(ms);
            steps.push_back(pace.step());
        }
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

}  // namespace
