#pragma once
// What one interface statement class did since start-up, for the program's report: its runs, the runs that gave a
// result other than 0.0, and the last result.

struct gcUIActionTally
{
    int runs = 0;
    int nonZero = 0;
    float last = 0.0f;

    // Counts a run giving result; returns it.
    float Note(float result)
    {
        ++runs;
        nonZero += result != 0.0f ? 1 : 0;
        last = result;
        return result;
    }
};
